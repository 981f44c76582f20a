# What is installed besides the executable, and the Debian package (cpack -G DEB).
find_program(GZIP_PROGRAM gzip REQUIRED)

# The manual page and the changelog, compressed as Debian installs them.
add_custom_command(OUTPUT kelvane.1.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/man/kelvane.1 > kelvane.1.gz
  DEPENDS man/kelvane.1 VERBATIM)
add_custom_command(OUTPUT changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > changelog.gz
  DEPENDS cmake/debian/changelog VERBATIM)
add_custom_target(package_docs ALL DEPENDS kelvane.1.gz changelog.gz)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE cmake/debian/changelog)

# The changelog's latest entry (Debian's format for a native package) names this version.
file(STRINGS cmake/debian/changelog latest LIMIT_COUNT 1)
string(FIND "${latest}" "kelvane (${PROJECT_VERSION}) " at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "cmake/debian/changelog: the latest entry is not for version ${PROJECT_VERSION}")
endif()

# The Debian copyright file (machine-readable format) from LICENSE: its copyright holders
# and its license text, indented one blank, empty lines written as " .".
file(READ LICENSE license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) <year> <holders>\" before the license text")
endif()
set(KELVANE_COPYRIGHT "${CMAKE_MATCH_1}")
string(REPLACE "\n" "\n " text " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" KELVANE_LICENSE_TEXT "${text}")
configure_file(cmake/debian/copyright.in copyright @ONLY)

install(FILES ${PROJECT_BINARY_DIR}/kelvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The README beside them: the manual page's SEE ALSO points to it.
install(FILES LICENSE README.md ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "the Kelvane developers")
set(CPACK_PACKAGE_CONTACT "Kelvane developers <kelvane-developers@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert MPC orbital elements into one-line ELM files")
# The long description: lines of at most 79 characters with the blank CPack puts first.
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvane converts heliocentric orbital elements of comets and minor planets,
as the Minor Planet Center publishes them, into ELM files of one line each for
an ephemeris program. It reads the MPC orbit database MPCORB.DAT, plain or
gzip-compressed, the MPC one-line comet file CometEls.txt, and text files of
MPC element blocks, which it converts with a short console dialogue.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
