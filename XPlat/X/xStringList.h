// StringList resources compiled into the program: 1000 the message table, 1010 the product name,
// 1024 the font face names.
#pragma once
#include <cstddef>

constexpr int cMessageTableList = 1000;
constexpr int cProductNameList = 1010;
constexpr int cFontNameList = 1024;

// Copies string `index` (1-based) of list `listId` into buffer (at most 254 characters, at most size - 1,
// always NUL-terminated). Returns the length copied, or 0 when the list or the string is missing.
size_t xStringListRead(int listId, int index, char* buffer, size_t size);
// Number of strings in a list (0 when missing).
int xStringListCount(int listId);
