# The Windows package (cpack -G ZIP: kelvane-<version>-win64.zip): kelvane.exe at its top,
# beside the README, the manual page rendered as plain text and the LICENSE.
find_program(GROFF_PROGRAM groff REQUIRED)
add_custom_command(OUTPUT kelvane.txt
  COMMAND ${GROFF_PROGRAM} -man -Tutf8 -P-cbou -ww ${PROJECT_SOURCE_DIR}/man/kelvane.1 > kelvane.txt
  DEPENDS man/kelvane.1 VERBATIM)
add_custom_target(package_docs ALL DEPENDS kelvane.txt)

install(FILES ${PROJECT_BINARY_DIR}/kelvane.txt README.md LICENSE DESTINATION .)

set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "the Kelvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert MPC orbital elements into one-line ELM files")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
