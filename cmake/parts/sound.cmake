# Sound decoders: libmpg123 (Layer II) and libavcodec (G.723.1), called from the Linux half.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
target_link_libraries(xplat_linux PUBLIC PkgConfig::MPG123 PkgConfig::AVCODEC)

# The sound-header table tests pack their SRF fixtures with our writer (defined later, so link at the end).
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quor_link_srfwriter_to_sound_tests)
function(quor_link_srfwriter_to_sound_tests)
    if(TARGET test_XPlat_X_Sound AND TARGET srfwriter)
        target_link_libraries(test_XPlat_X_Sound PRIVATE srfwriter)
    endif()
endfunction()
