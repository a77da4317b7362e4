# Sound decoders: libmpg123 (Layer II) and libavcodec (G.723.1), called from the Linux half.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
target_link_libraries(xplat_linux PUBLIC PkgConfig::MPG123 PkgConfig::AVCODEC)
