// The logon module.
#include "GameClient/Logon/LogonModule.h"
#include "GameClient/HTTP/HTTPClient.h"
#include "GameClient/Logon/CorrectionDialog.h"
#include "GameClient/Logon/LogonDialog.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/MembershipWizard.h"
#include "GameClient/Logon/SmallProgressBox.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xRand.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
// Seconds from the C clock, cut to 32 bits; used as the time stamp of a saved player.
uint32_t Now() { return static_cast<uint32_t>(std::time(nullptr)); }

void ErrorBox(const std::string& text, const char* caption)
{
    xMessageBox(text.c_str(), caption, xMB_TASKMODAL | xMB_ICONERROR);
}
} // namespace

// All four dialogs are built once here but become windows only when opened; the HTTP client's
// notices are routed to this module, so one module at a time can listen to it.
LogonModule::LogonModule(HTTPClient& http, LogonNotifyProc notify, void* user, const LogonSettings& settings)
    : m_http(http), m_notify(notify), m_user(user), m_settings(settings)
{
    m_pLogon = xNew LogonDialog(*this);
    m_pWizard = xNew MembershipWizard(*this);
    m_pCorrection = xNew CorrectionDialog(*this);
    m_pProgress = xNew SmallProgressBox(*this);
    m_http.SetNotifyProc(&LogonModule::HttpNotify, this);
}

// The request is canceled before the dialogs go, so no notice for it is handled by a half-deleted
// module.
LogonModule::~LogonModule()
{
    if (m_requestId)
        m_http.Cancel(m_requestId);
    delete m_pProgress;
    delete m_pCorrection;
    delete m_pWizard;
    delete m_pLogon;
}

// Failing to create the logon window returns false, which LogonClient reports as ET_LogonFailed.
bool LogonModule::Start()
{
    m_adult = 0;
    m_correctionState = -1;
    if (!m_pLogon->CreateModeless())
        return false;
    m_pLogon->SetFocus(cIdUserName);
    return true;
}

// Clearing m_awaiting makes OnHttp ignore any notice still on its way; the eLogonClosed notice
// comes only after every dialog is destroyed.
void LogonModule::Close()
{
    if (m_requestId)
        m_http.Cancel(m_requestId);
    m_requestId = 0;
    m_awaiting = false;
    m_pProgress->Destroy();
    m_pCorrection->Destroy();
    m_pWizard->Destroy();
    m_pLogon->Destroy();
    Notify(eLogonClosed);
}

// The result lives on the stack, so the callback must copy what it keeps; notices other than
// success get nullptr.
void LogonModule::Notify(int notice)
{
    LogonResult result;
    result.userName = m_userName;
    result.password = m_password;
    result.adult = m_adult;
    result.playerId = m_playerId;
    result.sessionId = m_sessionId;
    if (m_notify)
        m_notify(notice, notice == eLogonSucceeded ? &result : nullptr, m_user);
}

void LogonModule::FillLogonDialog()
{
    m_registration.Reset();
    m_players = SavedPlayers::Load();
    std::vector<const char*> names;
    for (const SavedPlayer& p : m_players)
        names.push_back(p.name.c_str());
    LogonDialog& d = *m_pLogon;
    d.SetItems(cIdUserName, names.data(), static_cast<int>(names.size()));
    // The first saved player is preselected with its password; with no saved players the selection
    // is -1 and both fields are empty. Save Password starts checked only when a password was
    // saved.
    m_userName = m_players.empty() ? "" : m_players[0].name;
    m_password = m_players.empty() ? "" : m_players[0].password;
    d.SetSelection(cIdUserName, m_players.empty() ? -1 : 0);
    d.SetItemText(cIdUserName, m_userName.c_str());
    d.SetItemText(cIdPassword, m_password.c_str());
    d.SetCheck(cIdSavePassword, !m_password.empty());
}

bool LogonModule::SavePasswordChecked() const { return m_pLogon->GetCheck(cIdSavePassword); }

void LogonModule::OnLogonCommand(int id)
{
    LogonDialog& d = *m_pLogon;
    switch (id)
    {
    // Picking a listed name fills its saved password; a selection outside the list, as with typed
    // text, clears the password.
    case cIdUserName: {
        int selected = d.GetSelection(cIdUserName);
        if (selected >= 0 && selected < static_cast<int>(m_players.size()))
        {
            d.SetItemText(cIdPassword, m_players[static_cast<size_t>(selected)].password.c_str());
            d.SetCheck(cIdSavePassword, !m_players[static_cast<size_t>(selected)].password.empty());
        }
        else
            d.SetItemText(cIdPassword, "");
        return;
    }
    case cIdEnter:
        Enter();
        return;
    case cIdNewMember:
        OpenWizard(1, cIdUserName);
        return;
    case cIdExit:
        Notify(eLogonCanceled);
        d.Destroy();
        return;
    default:
        return;
    }
}

void LogonModule::Enter()
{
    LogonDialog& d = *m_pLogon;
    // Reads stop at 13 bytes, so at most 12 characters and a terminator reach the checks even
    // though the buffers hold 16.
    char name[16], password[16];
    d.GetItemText(cIdUserName, name, 13);
    d.GetItemText(cIdPassword, password, 13);
    std::string n = name, p = password;
    // The name is checked before the password, so focus goes to the first field that fails.
    std::string message = AccountForms::CheckField(n, AccountForms::cUserName);
    if (message.empty() && n.find('\\') != std::string::npos)
        message = "User Name\nThis field may not hold a backslash.";
    if (!message.empty())
    {
        ErrorBox(message, "Registration");
        d.SetFocus(cIdUserName);
        return;
    }
    message = AccountForms::CheckField(p, AccountForms::cPassword);
    if (!message.empty())
    {
        ErrorBox(message, "Registration");
        d.SetFocus(cIdPassword);
        return;
    }
    m_userName = n;
    m_password = p;
    m_adult = 0;
    if (!m_settings.validateLogon)
    {
        // The program's generator was seeded at start-up from the clock and the process id; seeding it again
        // from the tick count here would give clients that log on alike the same numbers.
        char player[16], session[16];
        // Without server validation a local answer is built and parsed like a server's: a draw of
        // 42 gives the player ID "9990042".
        std::snprintf(player, sizeof player, "999%04u", xRand(10000));
        std::snprintf(session, sizeof session, "999%04u", xRand(10000));
        std::string answer = "Result=0&PlayerNameOriginal=" + AccountForms::EncodeField(m_userName) +
                             "&PlayerId=" + player + "&SessionId=" + session;
        // m_request is set as Post would set it, so later handling sees a validate request in
        // progress.
        m_request = eAccountValidate;
        Answer(eAccountValidate, answer.c_str());
        return;
    }
    std::string body;
    if (!AccountForms::ValidateBody(body, m_userName, m_password, m_settings.showID, m_settings.origin,
                                    m_settings.version, m_settings.platform))
    {
        // A body that would reach its limit is answered as an empty response, which goes through
        // the same parsing and decision as a server reply.
        Answer(eAccountValidate, "");
        return;
    }
    // The logon dialog is hidden while the request runs; ShowLogon brings it back afterwards.
    d.SetVisible(false);
    Post(eAccountValidate, body, "Registration - Validate POST", "Processing validation");
}

void LogonModule::OpenWizard(int page, int control)
{
    m_pLogon->SetVisible(false);
    // The wizard window is created only when not already open; otherwise only the page changes.
    if (!m_pWizard->IsOpen() && !m_pWizard->CreateModeless(xDialog::eAsPropertySheet))
    {
        Fail(cLogonNoDialogText, "Registration");
        return;
    }
    m_pWizard->ShowPage(page, control);
}

void LogonModule::OnWizardFinish()
{
    m_userName = m_registration.m_userName;
    m_password = m_registration.m_password;
    // Any age index above 1 counts as adult, so index 2 gives 1 and indexes 0 and 1 give 0.
    m_adult = m_registration.m_ageIndex > 1 ? 1 : 0;
    m_pWizard->Destroy();
    SendRegistration();
}

void LogonModule::OnWizardCancel()
{
    // Canceling the wizard discards everything entered in it before the logon dialog returns.
    m_registration.Reset();
    m_pWizard->Destroy();
    ShowLogon(cIdUserName);
}

void LogonModule::SendRegistration()
{
    std::string body;
    if (!AccountForms::RegisterBody(body, m_registration))
    {
        Answer(eAccountRegister, "");
        return;
    }
    Post(eAccountRegister, body, "Registration - Register POST", "Processing registration");
}

void LogonModule::OnCorrectionOK(const std::string& value)
{
    // The value is kept before the dialog goes because ChangeRegData builds its body from
    // m_corrected and m_correctionState.
    m_corrected = value;
    m_pCorrection->Destroy();
    ChangeRegData();
}

void LogonModule::OnCorrectionCancel()
{
    m_pCorrection->Destroy();
    m_correctionState = -1;
    ShowLogon(cIdUserName);
}

void LogonModule::ChangeRegData()
{
    std::string body;
    bool fits = false;
    // The states match the correction dialog's texts: 4, 8 and 12 change the user name and 11 the
    // e-mail address; any other state fails without sending.
    if (m_correctionState == 4 || m_correctionState == 8 || m_correctionState == 12)
        fits = AccountForms::ChangeNameBody(body, m_userName, m_password, m_corrected);
    else if (m_correctionState == 11)
        fits = AccountForms::ChangeEmailBody(body, m_userName, m_password, m_corrected);
    else
    {
        xTrace("HEY, this should never happen!!!");
        Notify(eLogonFailed);
        return;
    }
    if (!fits)
    {
        Answer(eAccountChange, "");
        return;
    }
    Post(eAccountChange, body, "ChangeRegData - Change POST", "Changing Registration Data");
}

void LogonModule::Post(AccountRequest request, const std::string& body, const char* trace,
                       const char* progressText)
{
    xTrace("%s", trace);
    // The request kind and m_awaiting are set before the Post call because a refused request is
    // reported as a failure during that call, and OnHttp ignores notices while m_awaiting is
    // false.
    m_request = request;
    m_userCanceled = false;
    m_pProgress->Open(progressText);
    m_awaiting = true;
    const std::string& cgi = request == eAccountValidate   ? m_settings.validateCGI
                             : request == eAccountRegister ? m_settings.registerCGI
                                                           : m_settings.changeCGI;
    // m_requestId is zeroed first so the ID check in OnHttp stays quiet for a notice that arrives
    // before the ID is known.
    std::memset(m_response, 0, sizeof m_response);
    m_requestId = 0;
    xSockQRequest id = m_http.Post(cgi.c_str(), "", body.c_str(), m_response, cResponseBytes);
    // A refused request has been told as a failure already (with ID 0).
    if (id)
        m_requestId = id;
}

const char* LogonModule::CallbackName(AccountRequest request)
{
    return request == eAccountValidate   ? "ValidateCallback"
           : request == eAccountRegister ? "RegisterCallback"
                                         : "ChangeCallback";
}

const char* LogonModule::Caption(AccountRequest request)
{
    return request == eAccountValidate ? "Login" : request == eAccountRegister ? "Registration" : "Change";
}

// user is the module registered in the constructor; the second type argument is not used.
void LogonModule::HttpNotify(int16_t type, int16_t, xSockQRequest id, void* user, intptr_t a, intptr_t b)
{
    static_cast<LogonModule*>(user)->OnHttp(type, id, a, b);
}

void LogonModule::OnHttp(int16_t type, xSockQRequest id, intptr_t, intptr_t b)
{
    // Only the request in flight is heard; one canceled or given up is not.
    if (!m_awaiting)
        return;
    const char* name = CallbackName(m_request);
    // Started and data notices only trace, and the request stays awaited.
    if (type == eHTTPNotifyStarted)
    {
        xTrace("%s request started.", name);
        return;
    }
    if (type == eHTTPNotifyData)
    {
        xTrace("%s request received data.", name);
        return;
    }
    // A mismatched ID is reported but still handled as the end of the current request.
    if (id != 0 && m_requestId != 0 && id != m_requestId)
        xReportHere("s_HTTPRequestID == requestID is NOT TRUE");
    // Waiting ends before the outcome is handled, so any further notice for this request is
    // ignored.
    m_awaiting = false;
    m_requestId = 0;
    CloseProgressBox();
    switch (type)
    {
    case eHTTPNotifyDone: {
        // The reported length is clamped into range: a negative value gives 0, a value over
        // cResponseBytes gives cResponseBytes, and 37 terminates the text at index 37.
        size_t length = b < 0 ? 0 : b > cResponseBytes ? cResponseBytes : static_cast<size_t>(b);
        m_response[length] = '\0';
        Answer(m_request, m_response);
        return;
    }
    case eHTTPNotifyCanceled:
        xTrace("%s got canceled.", name);
        // A cancel the user asked for just returns to the logon dialog; any other cancel is shown
        // as a time-out.
        if (m_userCanceled)
        {
            m_userCanceled = false;
            ShowLogon(cIdUserName);
            return;
        }
        Fail(cLogonTimedOutText, Caption(m_request));
        return;
    case eHTTPNotifyTimeout:
        xTrace("%s timed out.", name);
        Fail(cLogonTimedOutText, Caption(m_request));
        return;
    default:
        xTrace("%s got an error.", name);
        Fail(cLogonNoServerText, Caption(m_request));
        return;
    }
}

void LogonModule::Answer(AccountRequest request, const char* response)
{
    const char* name = CallbackName(request);
    xTrace("%s response buffer = %s", name, response);
    AccountAnswer answer = AccountAnswer::Parse(request, response);
    xTrace("%s got %s", name, answer.parsed ? AccountResultName(answer.result) : "an unparsable response");
    Apply(request, DecideLogonStep(request, answer), answer);
}

void LogonModule::Apply(AccountRequest request, const LogonStep& step, const AccountAnswer& answer)
{
    const char* caption = Caption(request);
    // For eNextFail the message is left to Fail, so it is shown once.
    if (!step.message.empty() && step.next != eNextFail)
        xMessageBox(step.message.c_str(), caption,
                    xMB_TASKMODAL | (step.information ? xMB_ICONINFORMATION : xMB_ICONERROR));
    switch (step.next)
    {
    case eNextSucceed:
        // The server's spelling of the name replaces the typed one only when it passes the
        // user-name rules and has no backslash.
        if (!answer.playerName.empty())
        {
            if (AccountForms::IsAcceptableUserName(answer.playerName))
                m_userName = answer.playerName;
            else
                xTrace(
                    "Attention: The server's spelling of the user name is not a user name; \"%s\" is kept.",
                    m_userName.c_str());
        }
        m_playerId = answer.playerId;
        m_sessionId = answer.sessionId;
        // The player is saved, with the Save Password check as it stands, before success is
        // reported and the logon dialog is destroyed.
        SavePlayer();
        Notify(eLogonSucceeded);
        m_pLogon->Destroy();
        return;
    case eNextRegistered: {
        // The new name goes to the front of both m_players and the list, so list index and vector
        // index stay aligned for later picks.
        SavePlayer();
        LogonDialog& d = *m_pLogon;
        SavedPlayer p{m_userName, m_password, Now()};
        m_players.insert(m_players.begin(), p);
        d.AddItem(cIdUserName, m_userName.c_str(), 0);
        d.SetSelection(cIdUserName, 0);
        d.SetItemText(cIdPassword, m_password.c_str());
        m_registration.Reset();
        ShowLogon(cIdEnter);
        return;
    }
    case eNextChanged: {
        LogonDialog& d = *m_pLogon;
        // Only a user-name correction changes what is stored; an e-mail correction simply returns
        // to the logon dialog.
        if (m_correctionState == 4 || m_correctionState == 8 || m_correctionState == 12)
        {
            int selected = d.GetSelection(cIdUserName);
            if (selected >= 0 && selected < static_cast<int>(m_players.size()))
            {
                d.SetItemAt(cIdUserName, selected, m_corrected.c_str());
                m_players[static_cast<size_t>(selected)].name = m_corrected;
                d.SetSelection(cIdUserName, selected);
            }
            // The entry is deleted under the old name before m_userName takes the corrected one
            // and is saved again.
            SavedPlayers::Delete(m_userName);
            m_userName = m_corrected;
            d.SetItemText(cIdUserName, m_userName.c_str());
            SavePlayer();
        }
        m_correctionState = -1;
        ShowLogon(cIdUserName);
        return;
    }
    case eNextBack:
        ShowLogon(cIdUserName);
        return;
    case eNextBackEmptyPassword:
        m_pLogon->SetItemText(cIdPassword, "");
        ShowLogon(cIdPassword);
        return;
    case eNextBackToEnter:
        m_registration.Reset();
        ShowLogon(cIdEnter);
        return;
    case eNextWizard:
        OpenWizard(step.page, step.control);
        return;
    case eNextCorrection:
        OpenCorrection(step.state);
        return;
    case eNextFail:
        Fail(step.message.c_str(), caption);
        return;
    }
}

void LogonModule::OpenCorrection(int state)
{
    // The state is stored before the dialog opens, so ChangeRegData knows which body to build
    // after OK.
    m_correctionState = state;
    m_pLogon->SetVisible(false);
    if (!m_pCorrection->Open(state))
        Fail(cLogonNoDialogText, "Registration");
}

void LogonModule::ShowLogon(int focus)
{
    // Nothing happens once the logon dialog has been destroyed, for example after Exit or success.
    if (!m_pLogon->IsOpen())
        return;
    m_pLogon->SetVisible(true);
    m_pLogon->SetFocus(focus);
}

void LogonModule::SavePlayer() { SavedPlayers::Save(m_userName, m_password, SavePasswordChecked(), Now()); }

// With empty or null text only the failure notice is sent, with no message box.
void LogonModule::Fail(const char* text, const char* caption)
{
    if (text && *text)
        ErrorBox(text, caption);
    Notify(eLogonFailed);
}

void LogonModule::CloseProgressBox() { m_pProgress->Destroy(); }

void LogonModule::OnProgressCancel()
{
    // m_awaiting is cleared before Cancel, so OnHttp ignores the cancel notice and the return to
    // the logon dialog happens here. A canceled registration drops the wizard data and a canceled
    // change ends the correction.
    m_userCanceled = true;
    xSockQRequest id = m_requestId;
    m_requestId = 0;
    m_awaiting = false;
    if (id)
        m_http.Cancel(id);
    m_userCanceled = false;
    CloseProgressBox();
    if (m_request == eAccountRegister)
        m_registration.Reset();
    if (m_request == eAccountChange)
        m_correctionState = -1;
    ShowLogon(cIdUserName);
}

void LogonModule::OnProgressTimedOut()
{
    // Timing out in the progress box cancels the request the same way, then shows an error and
    // reports failure instead of returning to the logon dialog.
    xSockQRequest id = m_requestId;
    m_requestId = 0;
    m_awaiting = false;
    if (id)
        m_http.Cancel(id);
    m_userCanceled = false;
    CloseProgressBox();
    xTrace("ProgressDlgProc timed out");
    ErrorBox("We are unable to contact the server data base\nat this time.  Please try again later.",
             "Error");
    Notify(eLogonFailed);
}
