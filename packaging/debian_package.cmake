# The Debian package (make deb): what `cmake --install` puts into /usr, with
# the documentation Debian asks of every package, made by CPack's DEB
# generator. Its Depends are the run-time libraries the programs link,
# found by dpkg-shlibdeps, and the fonts the figure is drawn with.

# Debian's documentation of the package: the copyright, the changelog and
# a manual page per program, compressed as Debian wants them (gzip -9n: no
# name, no time stamp).
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(_pages lumvex lumvex-render lumvex-render-qt)
set(_compressed ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9n -c changelog > changelog.gz
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
                   WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
foreach(_page ${_pages})
  set(_gz ${CMAKE_CURRENT_BINARY_DIR}/${_page}.1.gz)
  add_custom_command(OUTPUT ${_gz}
                     COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/man/${_page}.1 > ${_gz}
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/${_page}.1)
  list(APPEND _compressed ${_gz})
  install(FILES ${_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(lumvex_package_docs ALL DEPENDS ${_compressed})
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumvex)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${LUMVEX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LUMVEX_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# The Wayland plugin for a native Wayland session (XWayland does without
# it), the SVG plugin for the window icon, Qt's German texts in its dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libqt6svg6, qt6-translations-l10n")
# The synopsis, then the long description; CPack indents its lines and
# marks the empty one as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "teaching program about the radiation of black bodies
Lumvex draws the spectral radiance of black bodies at up to five
temperatures from 0 to 10000 K, over wavelength or over frequency, following
the Lumvex radiation law, with the locus of the maxima (Wien's displacement
law), the band of visible light and a cross-hair that reads values off both
axes. The program speaks German.

lumvex-render draws the same figures into PNG files without a screen, for
worksheets.")
include(CPack)
