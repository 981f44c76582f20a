# The manual page as plain text for Windows users: cmake -DMANUAL=kelvane.1 -DGROFF=groff
# -DOUTPUT=kelvane.txt -P RenderManual.cmake
#
# The parts between the lines '.\" Unix only' and '.\" Unix only ends' (signals, FIFOs,
# the shell's examples) are left out, and those between '.\" Windows only' and
# '.\" Windows only ends' (the examples for cmd), which man on Unix ignores as an .ig
# block, are taken in; words are not hyphenated, so that a search finds
# every one; no overstrike for bold or underline; the characters that groff draws beyond
# ASCII for a hyphen, a minus or a quote are written as the ASCII ones a user types, and
# the lines end in CR LF.
cmake_minimum_required(VERSION 3.25)
file(READ ${MANUAL} page)
set(opening "\n.\\\" Unix only\n")
set(closing "\n.\\\" Unix only ends\n")
while(TRUE)
  string(FIND "${page}" "${opening}" from)
  if(from EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${page}" ${from} -1 rest)
  string(FIND "${rest}" "${closing}" length)
  if(length EQUAL -1)
    message(FATAL_ERROR "${MANUAL}: a Unix only part without its end")
  endif()
  string(LENGTH "${closing}" closing_length)
  math(EXPR after "${from} + ${length} + ${closing_length}")
  string(SUBSTRING "${page}" 0 ${from} before)
  string(SUBSTRING "${page}" ${after} -1 rest)
  set(page "${before}\n${rest}")
endwhile()
set(opening "\n.\\\" Windows only\n.ig\n")
set(closing "\n..\n.\\\" Windows only ends\n")
string(REPLACE "${opening}" "\n" page "${page}")
string(REPLACE "${closing}" "\n" page "${page}")
if(page MATCHES "\n\\.\\\\\" Windows only")
  message(FATAL_ERROR "${MANUAL}: a Windows only part not of the form .ig ... ..")
endif()
get_filename_component(work ${OUTPUT} DIRECTORY)
file(WRITE ${work}/kelvane-windows.1 "${page}")
execute_process(
  COMMAND ${GROFF} -man -Tutf8 -rHY=0 -P-cbou -ww ${work}/kelvane-windows.1
  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR warnings)
  message(FATAL_ERROR "groff on ${MANUAL}: ${status} ${warnings}")
endif()
# U+2010 hyphen, U+2212 minus, U+2018/U+2019 and U+201C/U+201D quotes, U+00D7 times.
foreach(pair "‐;-" "−;-" "‘;'" "’;'" "“;\"" "”;\"" "×;x")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REPLACE "${from}" "${to}" text "${text}")
endforeach()
# cmd's code pages show every other byte beyond ASCII as noise.
string(REGEX MATCH "[^\t\n -~][^\n]*" beyond "${text}")
if(beyond)
  message(FATAL_ERROR "${MANUAL}: a character beyond ASCII in the plain text: ${beyond}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
