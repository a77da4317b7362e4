/*
 * Keeps the built-in slot rows in one static array and finds a row by box id with a linear scan,
 * the first match winning.
 */
#include "GameClient/Text/TextSlotTable.h"

namespace
{
const TextSlotRow cRows[] = {
#include "TextSlotTable.inc"
};
} // namespace

const TextSlotRow* TextSlotTable::Rows() { return cRows; }

int TextSlotTable::Count() { return static_cast<int>(sizeof cRows / sizeof cRows[0]); }

const TextSlotRow* TextSlotTable::Find(int32_t boxId)
{
    for (const TextSlotRow& row : cRows)
        if (row.boxId == boxId)
            return &row;
    return nullptr;
}
