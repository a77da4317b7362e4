# Program updates are verified with Ed25519 (libsodium). The public key is fixed at build time:
# -DQUOR_UPDATE_PUBLIC_KEY=<64 hexadecimal digits>. A build without one replaces no program file.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(xplat_x PUBLIC PkgConfig::SODIUM)
set(QUOR_UPDATE_PUBLIC_KEY "" CACHE STRING "Ed25519 public key (hex) that signs program updates")
target_compile_definitions(xplat_x PRIVATE QUOR_UPDATE_PUBLIC_KEY="${QUOR_UPDATE_PUBLIC_KEY}")
