# Install rules and packages.
#
# `cmake --install <build dir> [--prefix P]` lays out the installed tree:
#   bin/tagmix                      stripped
#   share/man/man1/tagmix.1
#   share/bash-completion/completions/tagmix
#   share/doc/tagmix/               README.md, LICENSE, changelog, examples/
# CPack turns that tree into a Debian package and a .tar.gz (scripts/package).
# The version of the manual and of both packages is the project's version; the
# program's banner keeps its own fixed text.

include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The installed program is stripped even without --strip; an unstripped copy
# is still had with `cmake -DCMAKE_INSTALL_DO_STRIP=0 -P cmake_install.cmake`.
install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP 1)\nendif()")
install(TARGETS tagmix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The committed page names no version, so that it reads as it is with
# `man ./docs/tagmix.1`; the installed one carries the project's version in
# its title line.
set(TAGMIX_MANUAL_SOURCE ${PROJECT_SOURCE_DIR}/docs/tagmix.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAGMIX_MANUAL_SOURCE})
file(READ ${TAGMIX_MANUAL_SOURCE} tagmixManual)
string(REGEX REPLACE "^(\\.TH TAGMIX 1 [^ \n]+ \"tagmix)\"" "\\1 ${PROJECT_VERSION}\""
       tagmixVersionedManual "${tagmixManual}")
if(tagmixVersionedManual STREQUAL tagmixManual)
  message(FATAL_ERROR "docs/tagmix.1 must begin with .TH TAGMIX 1 <date> \"tagmix\" ...")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/tagmix.1 "${tagmixVersionedManual}")
install(FILES ${PROJECT_BINARY_DIR}/tagmix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# bash-completion loads a command's script from here, by the command's name,
# the first time the command is completed.
install(FILES ${PROJECT_SOURCE_DIR}/completion/tagmix.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tagmix)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Both packages.
set(CPACK_PACKAGE_NAME tagmix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the tagmix authors")
set(CPACK_PACKAGE_CONTACT "the tagmix authors <tagmix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "brings a bulletin board's control file in step with its echomail areas")
set(CPACK_PACKAGE_DESCRIPTION
    "tagmix reads the echomail processor's area list (AREAS.BBS) and a DOS
bulletin board's control file (BBS.CTL) and writes a new control file,
$BBS$.CTL, in the current directory: every echomail area that is also in
the area list gets its SCAN lines from the list, four nodes to a line, and
every area of the list that the control file lacks is appended as a new area
block. The area list and the control file are never changed.
.
The exit status tells a batch file or a cron job whether $BBS$.CTL is
complete and, if not, which failure ended the run.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME tagmix-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)

# The Debian package. Its documentation takes Debian's form in the staging
# tree, after the install and before the package is made: the manual page and
# the changelog compressed, the licence as the copyright file.
#
# lintian reports no error and no warning. Tags of the informational level
# (lintian -I) that are kept:
#   binary-has-unneeded-section .comment: strip leaves the compiler's version
#     note in the program; it costs a few bytes and nothing else.
#   spelling-error-in-binary, at times: bytes of machine code that happen to
#     read as a misspelt word ("wTH"), which come and go as the code changes;
#     no text of the program is misspelt.
# The package carries no lintian override: scripts/check-package fails on one
# that lintian no longer needs (unused-override).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Where the installed tree keeps the documentation, for that script.
set(CPACK_TAGMIX_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_TAGMIX_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianDocumentation.cmake)

include(CPack)
