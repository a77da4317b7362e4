// A posted form as quorweb reads it: "key=value" pairs separated by '&', '+' meaning a space and "%XX" any
// byte. quorweb decodes forms itself rather than through the client's code, so a misunderstanding shared
// by both ends cannot hide. The first of repeated keys counts.
#pragma once
#include <map>
#include <string>

class FormFields
{
public:
    // False when a percent sequence is not two hexadecimal digits (the form is refused).
    bool Parse(const std::string& body);
    bool Has(const std::string& key) const { return m_fields.count(key) != 0; }
    // The decoded value, or "" when absent.
    std::string Get(const std::string& key) const;

    // The answer side: escapes exactly what the client decodes ('%', '&', '+', '=', and space as '+').
    static std::string Escape(const std::string& text);

private:
    static bool Decode(const std::string& text, std::string& out);
    std::map<std::string, std::string> m_fields;
};
