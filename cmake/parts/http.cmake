# Compressed downloads are unpacked with zlib's raw inflate and checked with its Adler-32.
find_package(ZLIB REQUIRED)
target_link_libraries(xplat_x PUBLIC ZLIB::ZLIB)
