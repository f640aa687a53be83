# Runs at install time: installs the desktop entry with the full path of the
# installed program in Exec, so that the menu starts it even where bin/ is not
# on the session's search path (~/.local/bin until the next login, say).
#
# Expects LUMVEX_DESKTOP_ENTRY (the entry with "Exec=lumvex"), LUMVEX_STAGING
# (a folder for the rewritten copy), LUMVEX_BINDIR and LUMVEX_APPLICATIONSDIR
# (relative to the prefix or absolute).

function(lumvex_full_path dir result)
  if(IS_ABSOLUTE "${dir}")
    set(${result} "${dir}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

lumvex_full_path("${LUMVEX_BINDIR}" bindir)
lumvex_full_path("${LUMVEX_APPLICATIONSDIR}" applicationsdir)
set(program "${bindir}/lumvex")

# Exec takes a blank-containing path in double quotes; the characters that
# would need escapes there are left to the search path instead.
if(program MATCHES "[\"`$\\\\%]")
  message(STATUS "Desktop entry: ${program} has characters Exec cannot take, using \"lumvex\"")
  set(exec "lumvex")
elseif(program MATCHES " ")
  set(exec "\"${program}\"")
else()
  set(exec "${program}")
endif()

file(READ "${LUMVEX_DESKTOP_ENTRY}" entry)
string(REPLACE "\nExec=lumvex\n" "\nExec=${exec}\n" entry "${entry}")
file(WRITE "${LUMVEX_STAGING}/lumvex.desktop" "${entry}")
file(INSTALL DESTINATION "${applicationsdir}" TYPE FILE FILES "${LUMVEX_STAGING}/lumvex.desktop")
