# The Linux socket half resolves host names with c-ares.
pkg_check_modules(CARES REQUIRED IMPORTED_TARGET libcares)
target_link_libraries(xplat_linux PUBLIC PkgConfig::CARES)
