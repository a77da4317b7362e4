// The wizard's 240 countries in display order, from "Afghanistan" (AF) to "Other" ("??").
#pragma once

struct CountryRow
{
    const char* name;
    const char* code;
};

int CountryCount();
// The row at index; the last row ("Other") for an index out of range.
const CountryRow& CountryAt(int index);
// The row index of a code, or -1.
int CountryIndexOfCode(const char* code);
