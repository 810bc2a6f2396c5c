# libFuzzer targets of the crypto subsystem (clang only):
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DOVIDAT_FUZZ=ON
#   cmake --build build-fuzz --target fuzz_provider_message fuzz_signature_element
#   build-fuzz/bin/fuzz_provider_message -max_total_time=600 fuzz/corpus/provider-message
# Included from the top-level CMakeLists.txt when OVIDAT_FUZZ is on (clang checked there);
# docs/fuzzing.md has the run commands.

# The provider's message, certificate, list and enveloped-data parsers, linked in directly.
add_executable(fuzz_provider_message
  "${CMAKE_CURRENT_LIST_DIR}/ProviderMessageFuzz.cpp"
  "${CMAKE_SOURCE_DIR}/src/crypto/provider/CertificateAttributes.cpp"
  "${CMAKE_SOURCE_DIR}/src/crypto/provider/CertificateStore.cpp"
  "${CMAKE_SOURCE_DIR}/src/crypto/provider/Provider.cpp")
target_compile_definitions(fuzz_provider_message PRIVATE OVCP_BUILDING)
target_include_directories(fuzz_provider_message PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_compile_options(fuzz_provider_message PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_provider_message PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_provider_message PRIVATE OpenSSL::Crypto)

# The signature element of a signed document, read by the crypto session over the provider.
add_executable(fuzz_signature_element "${CMAKE_CURRENT_LIST_DIR}/SignatureElementFuzz.cpp")
target_compile_definitions(fuzz_signature_element PRIVATE
  OVIDAT_CRYPTO_PROVIDER="$<TARGET_FILE:ovidat_crypto_provider>")
add_dependencies(fuzz_signature_element ovidat_crypto_provider)
target_compile_options(fuzz_signature_element PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_signature_element PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_signature_element PRIVATE ovidat_core)
