# The include-edge check: every #include of a project header in the product code and its
# tests must go down the layers, never up or across. Run by CTest in every build (the
# test "layers"):
#   cmake -DKELVANE_SOURCE=<project root> -P cmake/CheckLayers.cmake
# Each forbidden include is named with its file, its line and the edge it makes; the check
# then fails. bench/ and fuzz/ may include anything and are not looked at.
cmake_minimum_required(VERSION 3.25)

# The one table of the layers: each room and the rooms it may include besides itself.
set(allowed_platform "")
set(allowed_text platform)
set(allowed_calendar "")
set(allowed_elements text)
set(allowed_output elements text platform)
set(allowed_readers output elements calendar text platform)
set(allowed_driver readers output text platform)
# The test kit that every module's tests share; it names the ELM directory's own files and
# builds element records. No product room includes it.
set(allowed_testkit output elements text platform)
set(rooms platform text calendar elements output readers driver testkit)
# The tests of a room may include what the room may, the room itself, their own tests/
# folder and the test kit.

if(NOT KELVANE_SOURCE)
  set(KELVANE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
cmake_path(ABSOLUTE_PATH KELVANE_SOURCE NORMALIZE)

# The room of a path from the project root: "<room>/tests" for a room's tests, else its
# first folder; "" for one of no room.
function(room_of path out)
  string(REGEX MATCH "^([^/]+)(/(tests)/)?" prefix "${path}")
  set(room "${CMAKE_MATCH_1}")
  if(NOT room IN_LIST rooms)
    set(room "")
  elseif(CMAKE_MATCH_3 STREQUAL "tests")
    set(room "${room}/tests")
  endif()
  set(${out} "${room}" PARENT_SCOPE)
endfunction()

set(faults 0)
foreach(room IN LISTS rooms)
  file(GLOB_RECURSE files RELATIVE ${KELVANE_SOURCE}
       ${KELVANE_SOURCE}/${room}/*.h ${KELVANE_SOURCE}/${room}/*.cpp)
  foreach(file IN LISTS files)
    room_of(${file} from)
    cmake_path(GET file PARENT_PATH folder)
    if(from MATCHES "^(.+)/tests$")
      set(module ${CMAKE_MATCH_1})
      set(may ${module} ${module}/tests testkit ${allowed_${module}})
    else()
      set(may ${from} ${allowed_${from}})
    endif()

    # One list element a line: the characters that CMake lists give a meaning go first.
    file(READ ${KELVANE_SOURCE}/${file} text)
    string(REGEX REPLACE "[][;\\]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
        continue()
      endif()
      set(included ${CMAKE_MATCH_1})
      # A quoted include is looked for beside the file first: "../driver/x.h" is in driver.
      set(beside ${KELVANE_SOURCE}/${folder}/${included})
      if(line MATCHES "include[ \t]*\"" AND EXISTS ${beside})
        cmake_path(NORMAL_PATH beside)
        cmake_path(RELATIVE_PATH beside BASE_DIRECTORY ${KELVANE_SOURCE} OUTPUT_VARIABLE target)
      else()
        set(target ${included})
      endif()
      room_of(${target} to)
      if(to STREQUAL "" OR to IN_LIST may)
        continue()
      endif()
      set(others ${may})
      list(REMOVE_ITEM others ${from})
      list(JOIN others ", " others)
      if(others STREQUAL "")
        set(others "nothing else")
      endif()
      message(NOTICE "${file}:${number}: #include \"${included}\": ${from} -> ${to} is not a "
                     "layer edge (${from} may include ${others})")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) climb or skip a layer")
endif()
