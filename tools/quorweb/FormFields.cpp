// Form fields.
#include "FormFields.h"

namespace
{
// Accepts either case; -1 for anything else.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

// '+' becomes a space, so a literal plus must come as %2B. For example, "a%3Db+c" decodes to "a=b
// c".
bool FormFields::Decode(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '+')
            out += ' ';
        else if (c == '%')
        {
            // A '%' without two more characters, as in "%4" or a trailing "%", is refused.
            if (i + 2 >= text.size())
                return false;
            int high = HexDigit(text[i + 1]);
            int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            // Any byte can come through, "%00" included.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
        else
            out += c;
    }
    return true;
}

// The loop runs while start <= size, so the piece after the last '&' is read. Empty pieces, as in
// "a=1&&b=2", are skipped. On a refusal the pairs decoded so far stay in m_fields.
bool FormFields::Parse(const std::string& body)
{
    m_fields.clear();
    size_t start = 0;
    while (start <= body.size())
    {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        std::string pair = body.substr(start, end - start);
        if (!pair.empty())
        {
            size_t equals = pair.find('=');
            std::string key, value;
            if (!Decode(pair.substr(0, equals), key))
                return false;
            // A pair without '=' becomes a key with an empty value.
            if (equals != std::string::npos && !Decode(pair.substr(equals + 1), value))
                return false;
            // emplace does not replace an existing key, so the first value is kept.
            m_fields.emplace(key, value);
        }
        start = end + 1;
    }
    return true;
}

std::string FormFields::Get(const std::string& key) const
{
    auto it = m_fields.find(key);
    return it == m_fields.end() ? std::string() : it->second;
}

// Other bytes, control bytes included, pass unchanged.
std::string FormFields::Escape(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text)
    {
        if (c == ' ')
            out += '+';
        else if (c == '%' || c == '&' || c == '+' || c == '=')
        {
            out += '%';
            // High nibble, then low nibble: '&' becomes "%26".
            out += hex[static_cast<unsigned char>(c) >> 4];
            out += hex[static_cast<unsigned char>(c) & 15];
        }
        else
            out += c;
    }
    return out;
}
