# Checks that every C++ file of src/, tests/ and bench/ is formatted as the
# root .clang-format says, with clang-format --dry-run -Werror; the files are
# found when the test runs, so a new file is checked without reconfiguring.
# With -DFIX=ON it formats them instead (make format).
#
#   cmake -DSOURCE_DIR=<tree> -DCLANG_FORMAT=<program> [-DFIX=ON] -P check_format.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format is not installed (scripts/install-deps installs it); "
                      "the format of the sources cannot be checked")
endif()
set(files "")
foreach(folder src tests bench)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER found EXCLUDE REGEX "/node_modules/")
  list(APPEND files ${found})
endforeach()
list(SORT files)
if(FIX)
  execute_process(COMMAND ${CLANG_FORMAT} -i ${files} WORKING_DIRECTORY ${SOURCE_DIR}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "clang-format could not format the files above")
  endif()
  list(LENGTH files count)
  message("clang-format: ${count} files formatted")
  return()
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "files above differ from clang-format; run clang-format -i on them")
endif()
list(LENGTH files count)
message("clang-format: ${count} files as formatted")
