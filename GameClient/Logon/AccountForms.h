// The account forms: the encoding of values in posted forms and its decoding, the field and e-mail
// checks of the dialogs, and the bodies of the validate, register and change requests. Bodies grow as
// needed; one that reaches its request's limit is refused (reported) and not sent.
#pragma once
#include <cstdint>
#include <string>

// What the membership wizard collects; Reset gives the defaults.
struct RegistrationRecord
{
    std::string m_userName;
    std::string m_password;
    std::string m_realName;
    std::string m_email;
    std::string m_address;
    std::string m_city;
    std::string m_state;
    std::string m_postalCode;
    std::string m_countryCode = "US";
    int32_t m_sexIndex = 0;
    int32_t m_ageIndex = 0;
    int32_t m_notices = 1;
    int32_t m_occupationIndex = 0;
    int32_t m_educationIndex = 0;
    int32_t m_incomeIndex = 0;
    int32_t m_cpuIndex = 0;
    int32_t m_ramIndex = 0;
    int32_t m_monitorIndex = 0;
    int32_t m_connectionIndex = 0;
    int32_t m_surfPlaceIndex = 0;

    void Reset() { *this = RegistrationRecord(); }
};

// A field's limits and label as the dialogs check it.
struct FieldRule
{
    const char* label;
    int minimum;
    int maximum;
    bool spacesAllowed;
};

class AccountForms
{
public:
    static constexpr size_t cValidateLimit = 128;
    static constexpr size_t cRegisterLimit = 600;
    static constexpr size_t cChangeLimit = 600;

    static const FieldRule cUserName;
    static const FieldRule cPassword;
    static const FieldRule cVerifyPassword;
    static const FieldRule cRealName;
    static const FieldRule cEmail;
    static const FieldRule cAddress;
    static const FieldRule cCity;
    static const FieldRule cState;
    static const FieldRule cPostalCode;

    // Space to '+'; '%', '&', '+' and '=' to "%XX"; everything else as it is.
    static std::string EncodeField(const std::string& text);
    // '+' to space; "%2B", "%26", "%3D", "%25" back; other '%' sequences dropped with their two characters
    // (a '%' with fewer after it ends the text).
    static std::string DecodeField(const std::string& text);

    // Strips leading and trailing white space from text; returns "" when the field is valid, else the
    // message the dialog shows.
    static std::string CheckField(std::string& text, const FieldRule& rule);
    // True when text has an '@' and a '.' (the first of each), neither first nor last, more than one
    // position apart.
    static bool EmailFormIsValid(const std::string& text);
    static const char* cEmailFormMessage;
    // A user name as a server spelled it: the user-name field rules, and no '\' (it names a registry key).
    static bool IsAcceptableUserName(const std::string& name);

    // False (reported) when the body would reach its limit; body is then empty.
    static bool ValidateBody(std::string& body, const std::string& userName, const std::string& password,
                             const std::string& showID, const std::string& origin, const std::string& version,
                             const std::string& platform);
    static bool RegisterBody(std::string& body, const RegistrationRecord& record);
    static bool ChangeNameBody(std::string& body, const std::string& userName, const std::string& password,
                               const std::string& newName);
    static bool ChangeEmailBody(std::string& body, const std::string& userName, const std::string& password,
                                const std::string& newEmail);
    // The age code sent for an age index, the gender letter for a sex index.
    static int32_t AgeCode(int32_t ageIndex);
    static char GenderLetter(int32_t sexIndex);

private:
    static bool Limit(std::string& body, size_t limit);
};
