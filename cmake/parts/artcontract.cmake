# The art contract: data/art-contract.csv (every scene the code plays, its text boxes, and the letters'
# kerning pairs) is compiled into the game client; the skeleton art and the content tools read the same rows.
set(quor_art_csv ${CMAKE_SOURCE_DIR}/data/art-contract.csv)
set(quor_art_dir ${CMAKE_BINARY_DIR}/generated)
set(quor_art_incs ${quor_art_dir}/ArtContractScenes.inc ${quor_art_dir}/ArtContractKerning.inc)
add_custom_command(OUTPUT ${quor_art_incs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${quor_art_dir}
    COMMAND ${CMAKE_COMMAND} -DIN=${quor_art_csv} -DOUT=${quor_art_dir} -P ${CMAKE_SOURCE_DIR}/cmake/ArtContract.cmake
    DEPENDS ${quor_art_csv} ${CMAKE_SOURCE_DIR}/cmake/ArtContract.cmake
    COMMENT "Art contract")
add_custom_target(art_contract DEPENDS ${quor_art_incs})
add_dependencies(gameclient art_contract)
target_include_directories(gameclient PUBLIC ${CMAKE_BINARY_DIR}/generated)
