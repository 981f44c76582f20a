# kelvane_headers(TARGET SCOPE FOLDER [HEADERS name...] [EXCLUDE name...]): the headers
# directly in FOLDER (or only the named ones, or all but the excluded ones) become
# includable as "FOLDER/name.h" by TARGET and, with SCOPE PUBLIC or INTERFACE, by every
# target that links it; nothing else of the source tree is. TARGET's include path is a
# directory of its own in the build tree holding a symbolic link to each such header, so
# a header of a library that is not linked is not found and the build fails.
# 1. A header added to FOLDER later is linked when CMake reruns, which the build does on
#    its own (the folder is globbed with CONFIGURE_DEPENDS).
function(kelvane_headers target scope folder)
  cmake_parse_arguments(ARG "" "" "HEADERS;EXCLUDE" ${ARGN})
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  if(ARG_HEADERS)
    set(names ${ARG_HEADERS})
  else()
    file(GLOB names CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
  endif()
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM names ${ARG_EXCLUDE})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root}/${folder})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(name IN LISTS names)
    file(CREATE_LINK ${source}/${name} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
