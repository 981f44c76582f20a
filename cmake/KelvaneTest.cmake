# kelvane_add_test(NAME SOURCES... LIBS libs...): one GoogleTest executable per module,
# run by CTest with the repository's test data at hand.
if(KELVANE_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(kelvane_add_test name)
  if(NOT KELVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KELVANE_TESTDATA="${PROJECT_SOURCE_DIR}/testdata"
    KELVANE_EXE="$<TARGET_FILE:kelvane>")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    target_compile_definitions(${name} PRIVATE KELVANE_EMULATOR="${emulator}")
  endif()
  add_dependencies(${name} kelvane)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
