// The path type of the file layer.
#include "XPlat/X/xFileSpec.h"
#include "XPlat/X/xTrace.h"
#include <cstring>

// A null text is treated as empty, so the object always holds a terminated string.
void xFileSpec::Set(const char* text)
{
    if (!text)
        text = "";
    // strnlen reads at most cMaxPath + 1 bytes, so a result of 260 means the text is too long,
    // however long it really is.
    size_t len = strnlen(text, cMaxPath + 1);
    if (len > cMaxPath)
    {
        xTrace("Attention: xFileSpec: path longer than %u characters cut: %.259s...",
               static_cast<unsigned>(cMaxPath), text);
        len = cMaxPath;
    }
    std::memcpy(m_path, text, len);
    m_path[len] = '\0';
}

size_t xFileSpec::Length() const { return strnlen(m_path, cMaxPath); }

bool xFileSpec::operator==(const xFileSpec& other) const { return std::strcmp(m_path, other.m_path) == 0; }
