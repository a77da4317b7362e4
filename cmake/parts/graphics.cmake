# Graphics: glyphs through FreeType and indexed PNG snapshots through libpng, called from the Linux half.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(xplat_linux PUBLIC PkgConfig::FREETYPE PkgConfig::PNG)
