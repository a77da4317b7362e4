// A full path of at most 259 characters in a fixed 260-byte buffer.
#pragma once
#include <cstddef>

class xFileSpec
{
  public:
    static constexpr size_t cMaxPath = 259;

    xFileSpec() { m_path[0] = '\0'; }
    // Builds from text; a longer text is cut to cMaxPath characters (with an "Attention: " trace line).
    xFileSpec(const char* text) { Set(text); }

    void Set(const char* text);
    const char* c_str() const { return m_path; }
    size_t Length() const;
    bool IsEmpty() const { return m_path[0] == '\0'; }
    bool operator==(const xFileSpec& other) const;
    bool operator!=(const xFileSpec& other) const { return !(*this == other); }

    // Direct access for the file layer's own editing; keep the text NUL-terminated within cMaxPath + 1.
    char* Buffer() { return m_path; }

  private:
    char m_path[cMaxPath + 1];
};
