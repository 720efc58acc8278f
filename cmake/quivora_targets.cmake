# quivora_test_suite(<name> <folder> [GUI] [LIBS libs...])
# One executable per suite: every .cpp in the folder plus the shared test helpers. Its ctest
# entries come from quivora_test_entries (quivora_test_entries.cmake).
function(quivora_test_suite name folder)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE suite_sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  if(NOT suite_sources)
    return()
  endif()
  # The entry point and the leftover check differ between widget and window-free
  # suites; every other helper is compiled once, in quivora_test_common.
  add_executable(${name} ${suite_sources} ${CMAKE_SOURCE_DIR}/tests/common/test_main.cpp
                 ${CMAKE_SOURCE_DIR}/tests/common/leftover_check.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The suites are glue around the code they test, which keeps its own flags: at -O1 they
  # compile in about half the time of -O2 and run as fast where it matters.
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${name} PRIVATE -O1)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quivora_test_common GTest::gtest GTest::gmock)
  # One precompiled header per kind of suite: the first suite of a kind builds it, the
  # others reuse it (the extra definitions some suites carry are not used by its headers).
  if(ARG_GUI)
    target_compile_definitions(${name} PRIVATE QUIVORA_TEST_WIDGETS=1)
    # The focus watch of the widget suites' entry point.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/focus_watch.cpp
                   ${CMAKE_SOURCE_DIR}/tests/common/focus_watch.h)
    set(pch_owner_property QUIVORA_GUI_TEST_PCH)
  else()
    set(pch_owner_property QUIVORA_PLAIN_TEST_PCH)
  endif()
  get_property(pch_owner GLOBAL PROPERTY ${pch_owner_property})
  if(pch_owner)
    target_precompile_headers(${name} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <QString> <QObject> <QJsonObject> <vector>
                              <optional> <memory>)
    if(ARG_GUI)
      target_precompile_headers(${name} PRIVATE <QWidget>)
    endif()
    set_property(GLOBAL PROPERTY ${pch_owner_property} ${name})
  endif()
  target_compile_definitions(${name} PRIVATE QUIVORA_TEST_ARTIFACTS="${CMAKE_BINARY_DIR}/test-artifacts")
  quivora_unity_groups(${name} BATCH ${QUIVORA_UNITY_TEST_BATCH} PACK_FOLDERS)
endfunction()
