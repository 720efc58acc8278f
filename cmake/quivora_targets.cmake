# quivora_test_suite(<name> <folder> [GUI] [LIBS libs...])
# One executable per suite: every .cpp in the folder plus the shared test helpers.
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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quivora_test_common GTest::gtest GTest::gmock)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <QString> <QObject> <QJsonObject> <vector>
                            <optional> <memory>)
  if(ARG_GUI)
    target_compile_definitions(${name} PRIVATE QUIVORA_TEST_WIDGETS=1)
    target_precompile_headers(${name} PRIVATE <QWidget>)
  endif()
  target_compile_definitions(${name} PRIVATE QUIVORA_TEST_ARTIFACTS="${CMAKE_BINARY_DIR}/test-artifacts")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
endfunction()
