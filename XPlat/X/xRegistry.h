// The registry: a tree of keys (paths of names joined by '\', compared without regard to case) holding
// named string and number values, reached through small integer key handles.
#pragma once
#include <cstddef>
#include <cstdint>

using xRegKey = uint32_t;

// Predefined roots; they are always open and closing them does nothing.
constexpr xRegKey xHKEY_CLASSES_ROOT = 1;
constexpr xRegKey xHKEY_CURRENT_USER = 2;
constexpr xRegKey xHKEY_LOCAL_MACHINE = 3;

// Results, numbered like the platform error codes callers know.
enum : long
{
    xERROR_SUCCESS = 0,
    xERROR_FILE_NOT_FOUND = 2,  // no such key or value
    xERROR_ACCESS_DENIED = 5,   // the store cannot be written
    xERROR_INVALID_HANDLE = 6,  // not an open key
    xERROR_INVALID_DATA = 13,   // the value has another type
    xERROR_BAD_PATHNAME = 161,  // empty or over-long name in a key path
    xERROR_MORE_DATA = 234,     // the text was cut to the buffer (and still ends with NUL)
    xERROR_NO_MORE_ITEMS = 259, // enumeration index past the last subkey
};

constexpr size_t cRegMaxNameLength = 255;

// subKey nullptr or "" opens the key itself again. created (may be nullptr) tells whether the key is new.
long xRegOpenKey(xRegKey parent, const char* subKey, xRegKey* result);
long xRegCreateKey(xRegKey parent, const char* subKey, xRegKey* result, bool* created);
long xRegCloseKey(xRegKey key);

// name nullptr or "" is the key's default value. A text longer than size - 1 is cut, ends with NUL and
// gives xERROR_MORE_DATA; *needed (may be nullptr) receives the full length including the NUL.
long xRegQueryString(xRegKey key, const char* name, char* buffer, size_t size, size_t* needed);
long xRegQueryNumber(xRegKey key, const char* name, uint32_t* value);
long xRegSetString(xRegKey key, const char* name, const char* text);
long xRegSetNumber(xRegKey key, const char* name, uint32_t value);
long xRegDeleteValue(xRegKey key, const char* name);

// The index-th direct subkey (in order of names, without regard to case), cut to size - 1 characters.
long xRegEnumKey(xRegKey key, uint32_t index, char* name, size_t size);
// Deletes the subkey with everything below it.
long xRegDeleteKey(xRegKey parent, const char* subKey);
