# kelvane_add_test(NAME SOURCES... LIBS libs...): one GoogleTest executable per module,
# run by CTest with the repository's test data at hand.
if(KELVANE_TESTS)
  enable_testing()
  set(KELVANE_GTEST_SOURCE "" CACHE PATH "Build GoogleTest from this source tree (cross builds)")
  if(KELVANE_GTEST_SOURCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${KELVANE_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest's own sources are built without warnings: the cross compilers warn in them
    # (a false overlap in gtest.cc), which no warning flag of Kelvane's can mend.
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
    endif()
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()

# kelvane_test_emulator(target): the emulator that runs the programs of a cross build, as
# KELVANE_EMULATOR, for a test that starts a program itself. A Windows test runs inside
# Wine, and starts kelvane.exe there itself.
function(kelvane_test_emulator target)
  if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    target_compile_definitions(${target} PRIVATE KELVANE_EMULATOR="${emulator}")
  endif()
endfunction()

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
  kelvane_test_emulator(${name})
  add_dependencies(${name} kelvane)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 60)
endfunction()
