# Fuzz targets of the exchange (libFuzzer; clang only). Included from the top-level
# CMakeLists.txt when OVIDAT_FUZZ is on; docs/fuzzing.md has the run commands.
function(ovidat_add_exchange_fuzzer name source)
  add_executable(${name} "${CMAKE_CURRENT_LIST_DIR}/${source}")
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

ovidat_add_exchange_fuzzer(fuzz_envelope_decoder EnvelopeDecoderFuzz.cpp ovidat_core)
ovidat_add_exchange_fuzzer(fuzz_centre_request CentreRequestFuzz.cpp tavro_centre_core)
target_compile_definitions(fuzz_centre_request PRIVATE
  OVIDAT_TEMPLATE_FOLDER="${PROJECT_SOURCE_DIR}/tests/data/templates")
