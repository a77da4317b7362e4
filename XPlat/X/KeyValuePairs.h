// Keyword/value text as the account servers answer: "Result=0&PlayerId=1234" or key = "quoted value";
// keys are unique and keep the order in which they were first added; each value is a number or a string.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KeyValuePairs : public xObject
{
  public:
    enum : int16_t
    {
        eKindString = 0,
        eKindNumber = 1,
    };

    // Adds every pair found in text; false when a key had no value (the rest of the text is skipped).
    // A value is a double-quoted text, a number (an optional sign and digits followed by white space, a
    // separator or the end; parsing goes on right after it), or else a text running to the next '&', ';',
    // CR or LF, trimmed of white space (so 2Fast is a text).
    bool Parse(const char* text);
    void SetString(const char* key, const char* value);
    void SetNumber(const char* key, long value);
    // Index of key, or -1.
    int Find(const char* key) const;
    // The value, or "" when the key is absent.
    const char* GetString(const char* key) const;
    long GetInt(const char* key, long defaultValue) const;
    bool IsString(const char* key) const;
    bool IsNumber(const char* key) const;
    size_t Count() const { return m_keys.size(); }
    const char* Key(size_t index) const;
    // Every pair as key = value;  with strings in double quotes.
    std::string Write() const;

  private:
    void Set(const std::string& key, const std::string& value, int16_t kind);

    std::vector<std::string> m_keys;
    std::vector<std::string> m_values;
    std::vector<int16_t> m_kinds;
};
