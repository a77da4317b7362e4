// Account forms.
#include "GameClient/Logon/AccountForms.h"
#include "XPlat/X/xAssert.h"
#include <cctype>
#include <cstdio>

// Each rule is a label, a minimum and maximum length, and whether spaces are allowed. A minimum of
// 0 marks a field as optional in CheckField's message, and only the email rule disallows spaces.
const FieldRule AccountForms::cUserName{"User Name", 3, 12, true};
const FieldRule AccountForms::cPassword{"Password", 3, 12, true};
const FieldRule AccountForms::cVerifyPassword{"Verify Password", 3, 12, true};
const FieldRule AccountForms::cRealName{"Real Name", 2, 60, true};
const FieldRule AccountForms::cEmail{"EMail Address", 5, 60, false};
const FieldRule AccountForms::cAddress{"Address 1", 0, 60, true};
const FieldRule AccountForms::cCity{"City", 0, 40, true};
const FieldRule AccountForms::cState{"State", 0, 20, true};
const FieldRule AccountForms::cPostalCode{"Postal Code", 2, 10, true};
const char* AccountForms::cEmailFormMessage =
    "Your EMail Address is not of the form <text>@<text>.<text>.\nPlease try again.";

namespace
{
bool IsWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
} // namespace

std::string AccountForms::EncodeField(const std::string& text)
{
    std::string out;
    // In the worst case every character becomes a three-character escape.
    out.reserve(text.size() * 3);
    for (char c : text)
    {
        // A space becomes '+', and the four characters that carry meaning in the body become %XX
        // escapes. For example, "a+b c" becomes "a%2Bb+c".
        if (c == ' ')
            out += '+';
        else if (c == '%' || c == '&' || c == '+' || c == '=')
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        }
        else
            out += c;
    }
    return out;
}

// Only the four escapes that EncodeField produces are turned back into characters. Any other %XX
// is dropped with both of its digits.
std::string AccountForms::DecodeField(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '+')
            out += ' ';
        else if (c == '%')
        {
            // A '%' with fewer than two characters after it ends the decoding. For example, "ab%2"
            // decodes to "ab".
            if (text.size() - i - 1 < 2)
                break;
            std::string code = text.substr(i + 1, 2);
            if (code == "2B")
                out += '+';
            else if (code == "26")
                out += '&';
            else if (code == "3D")
                out += '=';
            else if (code == "25")
                out += '%';
            i += 2;
        }
        else
            out += c;
    }
    return out;
}

std::string AccountForms::CheckField(std::string& text, const FieldRule& rule)
{
    // The caller's string is trimmed in place, even when the field then turns out to be invalid.
    size_t begin = 0;
    while (begin < text.size() && IsWhite(text[begin]))
        ++begin;
    size_t end = text.size();
    while (end > begin && IsWhite(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
    bool valid = true;
    for (char c : text)
    {
        unsigned char u = static_cast<unsigned char>(c);
        // Control characters, bytes above 126 and double quotes always fail. Whitespace fails only
        // where the rule disallows spaces.
        if ((!rule.spacesAllowed && IsWhite(c)) || u < 32 || u > 126 || c == '"')
            valid = false;
    }
    int length = static_cast<int>(text.size());
    // The length is checked after trimming. For example, "  ab  " for User Name trims to "ab", and
    // a length of 2 is below the minimum of 3.
    if (length < rule.minimum || length > rule.maximum)
        valid = false;
    // An empty message means the field is valid.
    if (valid)
        return "";
    char message[256];
    // The message wording follows the minimum: a positive minimum means required, and 0 means
    // optional.
    if (rule.minimum > 0)
        std::snprintf(message, sizeof message,
                      "%s\nThis field is required,\nand must be %d - %d\ncharacters long.", rule.label,
                      rule.minimum, rule.maximum);
    else
        std::snprintf(message, sizeof message,
                      "%s\nThis field is optional,\nand may be no more than %d\ncharacters long.", rule.label,
                      rule.maximum);
    std::string out = message;
    out += rule.spacesAllowed ? "\nQuotes and non standard characters are not allowed."
                              : "\nSpaces quotes and non standard characters are not allowed.";
    return out;
}

bool AccountForms::EmailFormIsValid(const std::string& text)
{
    // Only the first '@' and the first '.' are checked. Neither may start or end the text, and
    // they must not be adjacent, so "a@.b" fails while "a.b@c" passes.
    size_t at = text.find('@');
    size_t dot = text.find('.');
    if (at == std::string::npos || dot == std::string::npos)
        return false;
    size_t last = text.size() - 1;
    if (at == 0 || dot == 0 || at == last || dot == last)
        return false;
    size_t apart = at > dot ? at - dot : dot - at;
    return apart > 1;
}

bool AccountForms::IsAcceptableUserName(const std::string& name)
{
    // The check runs on a copy, and the comparison rejects any name that trimming would change. A
    // name with surrounding spaces is refused rather than cleaned up.
    std::string text = name;
    if (!CheckField(text, cUserName).empty() || text != name)
        return false;
    return name.find('\\') == std::string::npos;
}

bool AccountForms::Limit(std::string& body, size_t limit)
{
    // The body must be strictly shorter than the limit. A body that is too long is reported and
    // cleared, and the call returns false.
    if (body.size() < limit)
        return true;
    xReportHere("strlen (body) < sizeof (body) is NOT TRUE");
    body.clear();
    return false;
}

bool AccountForms::ValidateBody(std::string& body, const std::string& userName, const std::string& password,
                                const std::string& showID, const std::string& origin,
                                const std::string& version, const std::string& platform)
{
    // Each value is encoded, while the '&' and '=' separators stay literal.
    body = "Name=" + EncodeField(userName) + "&Password=" + EncodeField(password) +
           "&Show=" + EncodeField(showID) + "&Origin=" + EncodeField(origin) +
           "&Version=" + EncodeField(version) + "&Platform=" + EncodeField(platform);
    return Limit(body, cValidateLimit);
}

int32_t AccountForms::AgeCode(int32_t ageIndex)
{
    // Indices 1 to 8 map through the table, for example 1 to 0 and 4 to 8. Index 0 and anything
    // out of range give 9.
    static const int32_t codes[] = {9, 0, 7, 8, 2, 3, 4, 5, 6};
    return ageIndex >= 1 && ageIndex <= 8 ? codes[ageIndex] : 9;
}

char AccountForms::GenderLetter(int32_t sexIndex) { return sexIndex == 1 ? 'M' : sexIndex == 2 ? 'F' : '?'; }

bool AccountForms::RegisterBody(std::string& body, const RegistrationRecord& r)
{
    auto n = [](int32_t v) { return std::to_string(v); };
    // The gender letter and the numeric indices go in unencoded, and SurfPlace is sent as its
    // index plus one.
    body = "Email=" + EncodeField(r.m_email) + "&Name=" + EncodeField(r.m_userName) +
           "&Password=" + EncodeField(r.m_password) + "&Country=" + EncodeField(r.m_countryCode) +
           "&Zip=" + EncodeField(r.m_postalCode) + "&Gender=" + GenderLetter(r.m_sexIndex) +
           "&Agerange=" + n(AgeCode(r.m_ageIndex)) + "&Notices=" + n(r.m_notices) +
           "&RealName=" + EncodeField(r.m_realName) + "&Address=" + EncodeField(r.m_address) +
           "&City=" + EncodeField(r.m_city) + "&State=" + EncodeField(r.m_state) + "&Cpu=" + n(r.m_cpuIndex) +
           "&Ram=" + n(r.m_ramIndex) + "&Monitor=" + n(r.m_monitorIndex) +
           "&ConnectSpeed=" + n(r.m_connectionIndex) + "&Income=" + n(r.m_incomeIndex) +
           "&Job=" + n(r.m_occupationIndex) + "&Education=" + n(r.m_educationIndex) +
           "&SurfPlace=" + n(r.m_surfPlaceIndex + 1);
    return Limit(body, cRegisterLimit);
}

bool AccountForms::ChangeNameBody(std::string& body, const std::string& userName, const std::string& password,
                                  const std::string& newName)
{
    body = "NameOriginal=" + EncodeField(userName) + "&PasswordOriginal=" + EncodeField(password) +
           "&Name=" + EncodeField(newName);
    return Limit(body, cChangeLimit);
}

bool AccountForms::ChangeEmailBody(std::string& body, const std::string& userName,
                                   const std::string& password, const std::string& newEmail)
{
    body = "NameOriginal=" + EncodeField(userName) + "&PasswordOriginal=" + EncodeField(password) +
           "&Email=" + EncodeField(newEmail) + "&";
    return Limit(body, cChangeLimit);
}
