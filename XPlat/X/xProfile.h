// Profile (INI) files: sections and keys compare case-insensitively; values are cut to the buffer; a write
// replaces the value in place and keeps every other line; a missing file reads defaults and is created by
// the first write (through a temporary file renamed over the old one).
#pragma once
#include <cstddef>

// Copies the value (or the default) into buffer, cut to size - 1 characters; returns its length.
size_t xProfileGetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                         size_t size, const char* fileName);
// The value's leading decimal number (with optional sign), or the default when the key is missing.
long xProfileGetInt(const char* section, const char* key, long defaultValue, const char* fileName);
// value nullptr deletes the key. Returns false when the file cannot be written.
bool xProfileWriteString(const char* section, const char* key, const char* value, const char* fileName);
bool xProfileWriteInt(const char* section, const char* key, long value, const char* fileName);
