# The Linux socket half resolves host names with c-ares and carries TLS streams with GnuTLS.
pkg_check_modules(CARES REQUIRED IMPORTED_TARGET libcares)
pkg_check_modules(GNUTLS REQUIRED IMPORTED_TARGET gnutls)
target_link_libraries(xplat_linux PUBLIC PkgConfig::CARES PkgConfig::GNUTLS)
