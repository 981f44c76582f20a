# The Windows package (cpack -G ZIP: kelvane-<version>-win64.zip), written for Windows
# users: kelvane.exe at its top with its version information and manifest, beside
# README.txt, the manual page as plain text (kelvane.txt), LICENSE.txt, all with CR LF line
# ends, and the samples that README.txt's examples convert.
set(windows_files ${PROJECT_SOURCE_DIR}/packaging/windows)

# Version information and manifest, compiled by the resource compiler of the toolchain.
enable_language(RC)
set(KELVANE_VERSION_PATCH 0)
if(PROJECT_VERSION_PATCH)
  set(KELVANE_VERSION_PATCH ${PROJECT_VERSION_PATCH})
endif()
set(KELVANE_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${KELVANE_VERSION_PATCH},0")
set(KELVANE_VERSION_QUAD
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${KELVANE_VERSION_PATCH}.0")
set(KELVANE_MANIFEST ${PROJECT_BINARY_DIR}/kelvane.exe.manifest)
configure_file(${windows_files}/kelvane.exe.manifest ${KELVANE_MANIFEST} @ONLY)
configure_file(${windows_files}/kelvane.rc.in ${PROJECT_BINARY_DIR}/kelvane.rc @ONLY)
target_sources(kelvane PRIVATE ${PROJECT_BINARY_DIR}/kelvane.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/kelvane.rc PROPERTIES
  OBJECT_DEPENDS ${KELVANE_MANIFEST})

# The documents, each with CR LF line ends, so that Notepad of every Windows version shows
# them as written.
configure_file(${windows_files}/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
  NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt COPYONLY)
file(READ ${PROJECT_BINARY_DIR}/LICENSE.txt license)
string(REPLACE "\n" "\r\n" license "${license}")
file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${license}")
find_program(GROFF_PROGRAM groff REQUIRED)
add_custom_command(OUTPUT kelvane.txt
  COMMAND ${CMAKE_COMMAND} -DMANUAL=${PROJECT_SOURCE_DIR}/man/kelvane.1 -DGROFF=${GROFF_PROGRAM}
          -DOUTPUT=${PROJECT_BINARY_DIR}/kelvane.txt -P ${windows_files}/RenderManual.cmake
  DEPENDS man/kelvane.1 ${windows_files}/RenderManual.cmake VERBATIM)
add_custom_target(package_docs ALL DEPENDS kelvane.txt)

install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/kelvane.txt
        ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
configure_file(${windows_files}/watch.txt ${PROJECT_BINARY_DIR}/watch.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${windows_files}/answers.txt ${PROJECT_BINARY_DIR}/answers.txt @ONLY
  NEWLINE_STYLE CRLF)
install(FILES samples/MPCORB.DAT samples/CometEls.txt samples/comets.txt
        ${PROJECT_BINARY_DIR}/watch.txt ${PROJECT_BINARY_DIR}/answers.txt DESTINATION samples)

set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "the Kelvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert MPC orbital elements into one-line ELM files")
set(CPACK_GENERATOR ZIP)
# No folder of its own at the top: "Extract All" into the folder that README.txt names
# puts kelvane.exe there, where every example of README.txt looks for it.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
