# fuzz_printed_copy: PrintedCopyFuzzer.cpp over the printed copy's sources compiled with
# clang, coverage and both sanitizers; the rest of the core comes from
# OVIDAT_FUZZ_PREBUILT_CORE (the libovidat_core.a of an ordinary build of the same tree,
# see fuzz/exchange.cmake), so that the target does not need the clang build of the whole
# tree. Included from the top-level CMakeLists.txt when OVIDAT_FUZZ is on.
if(OVIDAT_FUZZ_PREBUILT_CORE)
  file(GLOB printing_fuzz_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/printing/*.cpp")
  add_executable(fuzz_printed_copy "${CMAKE_CURRENT_LIST_DIR}/PrintedCopyFuzzer.cpp" ${printing_fuzz_sources})
  target_include_directories(fuzz_printed_copy PRIVATE $<TARGET_PROPERTY:ovidat_core,INTERFACE_INCLUDE_DIRECTORIES>)
  # The instrumented objects come first and define every symbol of the printed copy.
  target_link_libraries(fuzz_printed_copy PRIVATE "${OVIDAT_FUZZ_PREBUILT_CORE}"
                        $<TARGET_PROPERTY:ovidat_core,LINK_LIBRARIES>)
  target_compile_options(fuzz_printed_copy PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_printed_copy PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(fuzz_printed_copy PRIVATE OVIDAT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
endif()
