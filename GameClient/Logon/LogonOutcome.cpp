// The logon's answers to the account servers' results.
#include "GameClient/Logon/LogonOutcome.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include <cstdio>

// Turns a parsed account-server answer into a LogonStep: the message text to show and what the
// logon does next. DecideLogonStep first settles the results handled alike for every request
// (unparsed answers, CGI and database errors, a ban except on change, missing input except on
// register), then passes the rest to Validate, Register or Change by request. Messages carrying a
// value are built by Format. WizardFieldOfDetail maps an answer's detail to a wizard page and
// control so a rejected field can be refocused. The three exported texts cover requests that end
// without an answer.
const char* const cLogonTimedOutText =
    "We have timed out waiting for a server response.\nPlease try again later.";
const char* const cLogonNoServerText =
    "We are unable to contact the server at this time.\nMake sure you are connected to the\nInternet and try "
    "again later.";
const char* const cLogonNoDialogText =
    "We are unable to create the Get Text dialog.\nPlease try again later.  If "
    "this problem persists,\nplease contact customer support.";

namespace
{
// snprintf truncates anything past 511 characters and null-terminates, so a long detail name
// cannot overrun the buffer; it only shortens the message.
std::string Format(const char* format, int value)
{
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
std::string Format(const char* format, const char* value)
{
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// caption stays the LogonStep default; information picks an information box over an error box.
LogonStep Step(std::string message, LogonNext next, bool information = false)
{
    LogonStep s;
    s.message = std::move(message);
    s.next = next;
    s.information = information;
    return s;
}

// A correction step carries no message; state is handed unchanged to the correction dialog.
LogonStep Correction(int state)
{
    LogonStep s;
    s.next = eNextCorrection;
    s.state = state;
    return s;
}

// Reopens the wizard at the page and control of the rejected field so the player can edit it
// directly.
LogonStep Wizard(std::string message, int page, int control)
{
    LogonStep s = Step(std::move(message), eNextWizard);
    s.page = page;
    s.control = control;
    return s;
}

const char* const cUnknown = "Unknown response <%d> from server.\nPlease try again later.  If this problem "
                             "persists,\nplease contact customer support.";
const char* const cUnparsed =
    "We are unable to process the response from the server.\nPlease try again later.  "
    "If this problem persists,\nplease contact customer support.";
const char* const cCgiError = "We are unable to contact the server data base\nat this time due to a CGI "
                              "error.\nPlease try again later.";
const char* const cBanned =
    "This user has been BANNED.\nPlease contact customer support if you\nbelieve there has been an error.";
// The %s receives the result's enumerator name as literal text, e.g. "eResultBanned".
const char* const cChangeRefused = "The server data base is unable to process the change\nat this time (%s).";
// Both this and cTryAnother take AccountDetailName(detail) for their %s.
const char* const cCannotProcess = "The server data base cannot process your %s.";
const char* const cTryAnother =
    "The server data base cannot process your %s.\nPlease try another value for this field.";

// Only reached after DecideLogonStep has handled the shared results. Success carries an empty
// message, so no box appears before eNextSucceed.
LogonStep Validate(const AccountAnswer& a)
{
    switch (a.result)
    {
    case eResultSuccess:
        return Step("", eNextSucceed);
    case eResultNotRegistered:
        return Step("User Name not found.  If you've never registered before,\nclick the New Member button.",
                    eNextBack);
    case eResultBadPassword:
        // The user name is kept; only the password field is emptied and focused.
        return Step("The User Name or Password is incorrect.\nPlease try again.", eNextBackEmptyPassword);
    case eResultBadPlayerName:
        return Correction(8);
    case eResultBadEmail:
        return Correction(11);
    case eResultLostPlayerName:
        return Step(
            "This User Name no longer belongs to you.\nIt expired due to inactivity, and was given to "
            "someone else.\nPlease register again with a new User Name.",
            eNextBack);
    case eResultBadInput:
        // By WizardFieldOfDetail's table, details 1 and 2 are the user name and password, which
        // the player can retype in the logon dialog; any other field fails the logon.
        if (a.detail == 1 || a.detail == 2)
            return Step(Format(cTryAnother, AccountDetailName(a.detail)), eNextBack);
        return Step(Format(cCannotProcess, AccountDetailName(a.detail)), eNextFail);
    default:
        return Step(Format(cUnknown, a.result), eNextFail);
    }
}

LogonStep Register(const AccountAnswer& a)
{
    switch (a.result)
    {
    case eResultSuccess:
        // Success and the two "already yours" cases show information boxes; the rest are errors.
        return Step("Thank you for registering for Jovium.\nHave fun!", eNextRegistered, true);
    case eResultAlreadyYours:
        return Step("This User Name already belongs to you.", eNextBackToEnter, true);
    case eResultPlayerNameTaken:
        return Wizard("This User Name already belongs to someone else.\nPlease choose a different User Name.",
                      1, cIdUserName);
    case eResultBadPassword:
        return Step("This User Name already belongs to you\nwith a different password.", eNextBackToEnter,
                    true);
    case eResultBadPlayerName:
        return Wizard("This User Name or some portion thereof\nmatches a word on our profanity list.\nPlease "
                      "choose a different User Name.",
                      1, cIdUserName);
    case eResultLostPlayerName:
        return Wizard("The User name specified was once yours,\nbut was given to someone else when it became "
                      "inactive.\nPlease choose a different User Name.",
                      1, cIdUserName);
    // Register words its own missing-field message; DecideLogonStep lets eResultMissingInput
    // through only for this request.
    case eResultMissingInput:
        return Step(
            Format("We are unable to process your registration\nat this time due to DB error (missing "
                   "field %s).\nPlease try again later.",
                   AccountDetailName(a.detail)),
            eNextFail);
    case eResultBadInput: {
        int page = 1, control = 0;
        // Example: detail 13 gives page 2 and cIdCpu; detail 0 or 21 returns false and the logon
        // fails with cCannotProcess.
        if (WizardFieldOfDetail(a.detail, page, control))
            return Wizard(Format(cTryAnother, AccountDetailName(a.detail)), page, control);
        return Step(Format(cCannotProcess, AccountDetailName(a.detail)), eNextFail);
    }
    default:
        return Step(Format(cUnknown, a.result), eNextFail);
    }
}

// A ban reaches here because the shared check skips it for change; it still fails, but reports the
// result name through cChangeRefused.
LogonStep Change(const AccountAnswer& a)
{
    switch (a.result)
    {
    case eResultSuccess:
        return Step("", eNextChanged);
    case eResultPlayerNameTaken:
        return Correction(4);
    case eResultNotRegistered:
        return Step(Format(cChangeRefused, "eResultNotRegistered"), eNextFail);
    case eResultBadPassword:
        return Step(Format(cChangeRefused, "eResultBadPassword"), eNextFail);
    case eResultBadPlayerName:
        return Correction(8);
    case eResultBanned:
        return Step(Format(cChangeRefused, "eResultBanned"), eNextFail);
    case eResultLostPlayerName:
        return Correction(12);
    case eResultBadInput:
        return Step(Format(cCannotProcess, AccountDetailName(a.detail)), eNextFail);
    default:
        return Step(Format(cUnknown, a.result), eNextFail);
    }
}
} // namespace

bool WizardFieldOfDetail(int32_t detail, int& page, int& control)
{
    // Entry 0 is a placeholder so a detail indexes the table directly. Details 1 to 12 are on page
    // 1 and 13 to 20 on page 2: detail 12 gives page 1 and cIdState, detail 13 gives page 2 and
    // cIdCpu. On false, page and control are left untouched.
    static const int controls[21] = {
        0,      cIdUserName,     cIdPassword,   cIdEmail,   cIdCountry,    cIdPostalCode, cIdSex,
        cIdAge, cIdNoNewsletter, cIdRealName,   cIdAddress, cIdCity,       cIdState,      cIdCpu,
        cIdRam, cIdMonitor,      cIdConnection, cIdIncome,  cIdOccupation, cIdEducation,  cIdHome};
    if (detail < 1 || detail > 20)
        return false;
    page = detail <= 12 ? 1 : 2;
    control = controls[detail];
    return true;
}

LogonStep DecideLogonStep(AccountRequest request, const AccountAnswer& a)
{
    // Checked first so no result field is read from an answer that failed to parse.
    if (!a.parsed)
        return Step(cUnparsed, eNextFail);
    // Results every request answers alike.
    switch (a.result)
    {
    case eResultFailure:
        return Step(cCgiError, eNextFail);
    case eResultDatabaseError:
        return Step(Format("We are unable to contact the server data base\nat this time due to DB error "
                           "%d.\nPlease try again later.",
                           a.detail),
                    eNextFail);
    case eResultBanned:
        // Change reports a ban itself with the result name.
        if (request != eAccountChange)
            return Step(cBanned, eNextFail);
        break;
    case eResultMissingInput:
        if (request != eAccountRegister)
            return Step(Format("We are unable to contact the server data base\nat this time due to DB error "
                               "(missing field %s).\nPlease try again later.",
                               AccountDetailName(a.detail)),
                        eNextFail);
        break;
    case eResultDatabaseOpenError:
    case eResultDatabaseBindError:
    case eResultDatabaseExecError: {
        const char* kind = a.result == eResultDatabaseOpenError   ? "Open"
                           : a.result == eResultDatabaseBindError ? "Bind"
                                                                  : "Exec";
        // The kind is written into the format first; "%%d" survives as "%d", which Format then
        // fills with detail, e.g. Bind with detail 7 gives "DB Bind error 7".
        char format[160];
        std::snprintf(format, sizeof format,
                      "We are unable to contact the server data base\nat this time due to DB %s error "
                      "%%d.\nPlease try again later.",
                      kind);
        return Step(Format(format, a.detail), eNextFail);
    }
    default:
        break;
    }
    if (request == eAccountValidate)
        return Validate(a);
    if (request == eAccountRegister)
        return Register(a);
    // Any request other than validate or register is treated as a change.
    return Change(a);
}
