# What `cmake --install` puts where, and the Debian package CPack makes of
# it: the program, the sample installation a sysop copies with
# `scrawl --init`, the sysop's guide, the manual page, the licence and the
# changelog.
include(GNUInstallDirs)
# Installing (and CPack) takes what is built and never builds the whole tree
# first, so the package test does not start a build while the tests run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/scrawl)

# The package's maintainer, as Debian wants it: a name and a mail address.
set(SCRAWL_MAINTAINER "Wall Scrawls <wall-scrawls@example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")

install(TARGETS scrawl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/scrawl/sample
        USE_SOURCE_PERMISSIONS PATTERN "__pycache__" EXCLUDE)
# The sysop's guide; the repository's README (developers' sections, the
# tools/ scripts) stays with the source.
install(FILES doc/guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The sysop's routine: the systemd service and timer of the inter-board
# wall (templates on an installation's folder), the logrotate entry that
# `scrawl --init` fills in, beside the sample, and the shell completion.
# The service names the program where this prefix installs it.
set(SCRAWL_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING
    "Where the systemd units go, relative to the prefix or absolute")
install(CODE "
  set(SCRAWL_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/scrawl\")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/dist/scrawl-sync@.service.in
                 ${CMAKE_BINARY_DIR}/scrawl-sync@.service @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/scrawl-sync@.service dist/scrawl-sync@.timer
        DESTINATION ${SCRAWL_SYSTEMD_UNIT_DIR})
install(FILES dist/logrotate DESTINATION ${CMAKE_INSTALL_DATADIR}/scrawl)
# Where bash-completion loads completions from, under this prefix.
set(completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(found_completions bash-completion completionsdir)
  if(found_completions MATCHES "^/usr/(.+)$")
    set(completions ${CMAKE_MATCH_1})
  endif()
endif()
set(SCRAWL_BASH_COMPLETION_DIR ${completions} CACHE STRING
    "Where the bash completion goes, relative to the prefix or absolute")
install(FILES dist/scrawl.bash-completion DESTINATION ${SCRAWL_BASH_COMPLETION_DIR}
        RENAME scrawl)

# The manual page and the changelog go compressed, as Debian's tools expect
# them. The door's target builds them, so that a tree where only the door
# was built can be installed and packaged.
set(man_gz ${CMAKE_BINARY_DIR}/scrawl.1.gz)
add_custom_command(OUTPUT ${man_gz}
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/doc/scrawl.1 > ${man_gz}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/scrawl.1 VERBATIM)
configure_file(doc/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/changelog > ${changelog_gz}
  DEPENDS ${CMAKE_BINARY_DIR}/changelog VERBATIM)
add_custom_target(package_docs DEPENDS ${man_gz} ${changelog_gz})
add_dependencies(scrawl package_docs)
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrawl)
set(CPACK_PACKAGE_VENDOR "Wall Scrawls")
set(CPACK_PACKAGE_CONTACT "${SCRAWL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wall of ten lines, a door for bulletin-board hosts")
# Lines of at most 80 columns; CPack indents them as the control file wants.
set(CPACK_PACKAGE_DESCRIPTION
    "Wall Scrawls is a door: a bulletin-board host starts it for one caller,
who may add one line to a wall of ten lines and read the wall. It reads
the host's drop file (eleven kinds), talks ANSI or plain text over a
serial line, a pseudo-terminal, standard I/O or a telnet socket, shows the
sysop the session with two status lines, and rewrites four bulletin files
with every new line.

scrawl --init DIR copies the sample installation to start from; the
sysop's guide is in /usr/share/doc/scrawl.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY scrawl)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links against, found by dpkg-shlibdeps: its
# only dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
