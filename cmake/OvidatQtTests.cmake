# One QtTest executable per *Test.cpp: ovidat_add_qt_tests(<prefix> <libs...>).
# Extra sources of the folder (fixtures) are given in QT_TEST_SUPPORT_SOURCES.
function(ovidat_add_qt_tests prefix)
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  foreach(test_source ${tests})
    get_filename_component(test_name "${test_source}" NAME_WE)
    set(target "${prefix}_${test_name}")
    add_executable(${target} ${test_source} ${QT_TEST_SUPPORT_SOURCES})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests/db"
                                                 "${CMAKE_SOURCE_DIR}/tests/platform")
    target_compile_definitions(${target} PRIVATE OVIDAT_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/test-artifacts")
    target_link_libraries(${target} PRIVATE ${ARGN} ovidat_test_support Qt6::Test ovidat_warnings)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OVIDAT_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
      WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()
