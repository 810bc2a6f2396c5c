# Fuzz targets of the exchange (libFuzzer; clang only). Included from the top-level
# CMakeLists.txt when OVIDAT_FUZZ is on; docs/fuzzing.md has the build and run commands.
#
# Each target compiles only the code it feeds, so that building one does not need the
# clang build of the whole tree:
# - fuzz_envelope_decoder: the frame decoder and the generated contract;
# - fuzz_centre_request: the centre's and the exchange's sources, instrumented; the rest
#   of the core comes from OVIDAT_FUZZ_PREBUILT_CORE, the libovidat_core.a of an ordinary
#   (gcc) build of the same tree. Without it, the target links the instrumented
#   tavro_centre_core, which builds the whole core with clang.
set(OVIDAT_FUZZ_PREBUILT_CORE "" CACHE FILEPATH
    "libovidat_core.a of an ordinary build of this tree, for fuzz_centre_request (empty: build the core with clang)")

function(ovidat_exchange_fuzzer name)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

find_package(ZLIB REQUIRED)
add_executable(fuzz_envelope_decoder "${CMAKE_CURRENT_LIST_DIR}/EnvelopeDecoderFuzz.cpp"
                                     "${PROJECT_SOURCE_DIR}/src/exchange/MessageFrame.cpp")
target_include_directories(fuzz_envelope_decoder PRIVATE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(fuzz_envelope_decoder PRIVATE ovidat_contract ZLIB::ZLIB)
ovidat_exchange_fuzzer(fuzz_envelope_decoder)

if(OVIDAT_FUZZ_PREBUILT_CORE)
  file(GLOB centre_fuzz_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/centre/*.cpp"
       "${PROJECT_SOURCE_DIR}/src/exchange/*.cpp")
  list(REMOVE_ITEM centre_fuzz_sources "${PROJECT_SOURCE_DIR}/centre/main.cpp")
  add_executable(fuzz_centre_request "${CMAKE_CURRENT_LIST_DIR}/CentreRequestFuzz.cpp" ${centre_fuzz_sources})
  target_include_directories(fuzz_centre_request PRIVATE "${PROJECT_SOURCE_DIR}/centre"
                             $<TARGET_PROPERTY:ovidat_core,INTERFACE_INCLUDE_DIRECTORIES>)
  # The instrumented objects come first and define every centre and exchange symbol;
  # the archive supplies the rest, then the core's own libraries.
  target_link_libraries(fuzz_centre_request PRIVATE "${OVIDAT_FUZZ_PREBUILT_CORE}"
                        $<TARGET_PROPERTY:ovidat_core,LINK_LIBRARIES> PkgConfig::HTTPLIB)
else()
  add_executable(fuzz_centre_request "${CMAKE_CURRENT_LIST_DIR}/CentreRequestFuzz.cpp")
  target_link_libraries(fuzz_centre_request PRIVATE tavro_centre_core)
endif()
ovidat_exchange_fuzzer(fuzz_centre_request)
target_compile_definitions(fuzz_centre_request PRIVATE
  OVIDAT_TEMPLATE_FOLDER="${PROJECT_SOURCE_DIR}/tests/data/templates")
