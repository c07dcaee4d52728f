# What `cmake --install` puts where, and the Debian package CPack makes of
# it: the program, the sample installation a sysop copies with
# `scrawl --init`, the README and the manual page.
include(GNUInstallDirs)
# Installing (and CPack) takes what is built and never builds the whole tree
# first, so the package test does not start a build while the tests run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/scrawl)

install(TARGETS scrawl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/scrawl/sample
        USE_SOURCE_PERMISSIONS PATTERN "__pycache__" EXCLUDE)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY doc/pictures DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)  # the README's

# Manual pages go compressed, as Debian's tools expect them.
set(man_gz ${CMAKE_BINARY_DIR}/scrawl.1.gz)
add_custom_command(OUTPUT ${man_gz}
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/doc/scrawl.1 > ${man_gz}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/scrawl.1 VERBATIM)
add_custom_target(manpage ALL DEPENDS ${man_gz})
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrawl)
set(CPACK_PACKAGE_VENDOR "Wall Scrawls")
set(CPACK_PACKAGE_CONTACT "Wall Scrawls <sysop@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wall of ten lines, a door for bulletin-board hosts")
set(CPACK_PACKAGE_DESCRIPTION
    "Wall Scrawls is a door: a bulletin-board host starts it for one caller, who may add one line to a wall of ten lines and read the wall. It reads the host's drop file (ten kinds), talks ANSI or plain text over a serial line, a pseudo-terminal or standard I/O, shows the sysop the session with two status lines, and rewrites four bulletin files with every new line. scrawl --init DIR copies the sample installation to start from.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY scrawl)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links against, found by dpkg-shlibdeps: its
# only dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
