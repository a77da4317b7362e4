# The text slot table: data/text-slots.csv is compiled into the game client (the content tools read the
# same file).
set(quor_slots_csv ${CMAKE_SOURCE_DIR}/data/text-slots.csv)
set(quor_slots_inc ${CMAKE_BINARY_DIR}/generated/TextSlotTable.inc)
add_custom_command(OUTPUT ${quor_slots_inc}
    COMMAND ${CMAKE_COMMAND} -DIN=${quor_slots_csv} -DOUT=${quor_slots_inc} -P ${CMAKE_SOURCE_DIR}/cmake/TextSlotTable.cmake
    DEPENDS ${quor_slots_csv} ${CMAKE_SOURCE_DIR}/cmake/TextSlotTable.cmake
    COMMENT "Text slot table")
add_custom_target(text_slot_table DEPENDS ${quor_slots_inc})
add_dependencies(gameclient text_slot_table)
target_include_directories(gameclient PUBLIC ${CMAKE_BINARY_DIR}/generated)
