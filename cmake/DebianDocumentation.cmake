# CPack runs this after installing into its staging tree and before making
# each package. For the Debian package it puts the documentation in the form
# Debian expects (what dh_installchangelogs, dh_compress and a copyright file
# do for a package built from a debian/ directory); other packages keep the
# installed tree as it is.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docDir "${root}/${CPACK_TAGMIX_DOCDIR}")
set(manual "${root}/${CPACK_TAGMIX_MANDIR}/man1/tagmix.1")

function(compress_in_place file)
  # -n keeps the name and time out of the header, so the same input gives
  # the same package.
  execute_process(COMMAND gzip -9 -n -f "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endfunction()

# The changelog's latest entry must be the release being packaged.
file(STRINGS "${docDir}/changelog" firstLine LIMIT_COUNT 1)
if(NOT firstLine MATCHES "^${CPACK_PACKAGE_NAME} \\(([^)]+)\\) ")
  message(FATAL_ERROR "docs/changelog does not begin with a Debian changelog entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "docs/changelog's latest entry is ${CMAKE_MATCH_1}, "
                      "the package is ${CPACK_PACKAGE_VERSION}: add an entry")
endif()

compress_in_place("${manual}")
compress_in_place("${docDir}/changelog")

# The MIT licence as a machine-readable copyright file, in place of LICENSE:
# the copyright line goes to the Copyright field, and the licence text, one
# space in front of each line and "." for an empty one, to the License field.
file(READ "${docDir}/LICENSE" licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line before its text")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" licenceText "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " licenceText "${licenceText}")
file(WRITE "${docDir}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     " ${licenceText}\n")
file(REMOVE "${docDir}/LICENSE")
