# One GoogleTest executable per tested subsystem:
#   ovidat_add_test_suite(<name> SOURCES <files...> [LIBS <targets...>])
find_package(GTest REQUIRED)
include(GoogleTest)

function(ovidat_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ovidat_core ovidat_test_support ${ARG_LIBS}
    GTest::gtest GTest::gmock GTest::gtest_main ovidat_warnings)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "OVIDAT_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    DISCOVERY_TIMEOUT 60)
endfunction()
