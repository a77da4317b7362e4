// The logon: the "Jovium Registration" dialog with the saved players, the membership wizard, the
// correction dialog and the small progress box, the three account requests through the HTTP client and
// what each answer leads to. It tells its owner of success (with the account), a cancel by the player, a
// failure and its own end through a notification function.
#pragma once
#include "GameClient/Logon/AccountAnswer.h"
#include "GameClient/Logon/AccountForms.h"
#include "GameClient/Logon/LogonOutcome.h"
#include "GameClient/Logon/SavedPlayers.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xSockQ.h"
#include <cstdint>
#include <string>
#include <vector>

class HTTPClient;
class LogonDialog;
class MembershipWizard;
class CorrectionDialog;
class SmallProgressBox;

enum LogonNotice
{
    eLogonSucceeded = 0,
    eLogonCanceled = 1,
    eLogonFailed = 2,
    eLogonClosed = 3,
};

struct LogonResult
{
    std::string userName;
    std::string password;
    int adult = 0;
    uint32_t playerId = 0;
    uint32_t sessionId = 0;
};

using LogonNotifyProc = void (*)(int notice, const LogonResult* result, void* user);

struct LogonSettings
{
    std::string showID;
    std::string registerCGI;
    std::string validateCGI;
    std::string changeCGI;
    std::string origin;
    std::string version;
    std::string platform;
    bool validateLogon = true;
};

class LogonModule : public xObject
{
public:
    static constexpr int32_t cResponseBytes = 1024;
    static constexpr int cProgressTicks = 30;

    LogonModule(HTTPClient& http, LogonNotifyProc notify, void* user, const LogonSettings& settings);
    ~LogonModule();

    // Opens the logon dialog; false when it cannot be made.
    bool Start();
    // Closes every dialog and notifies eLogonClosed.
    void Close();

    // The dialogs while they are up (tests drive them), else nullptr.
    LogonDialog* GetLogonDialog() const { return m_pLogon; }
    MembershipWizard* GetWizard() const { return m_pWizard; }
    CorrectionDialog* GetCorrection() const { return m_pCorrection; }
    SmallProgressBox* GetProgressBox() const { return m_pProgress; }
    const RegistrationRecord& Registration() const { return m_registration; }
    RegistrationRecord& EditRegistration() { return m_registration; }
    const std::vector<SavedPlayer>& Players() const { return m_players; }
    int CorrectionState() const { return m_correctionState; }

    // What the dialogs report.
    void FillLogonDialog();
    void OnLogonCommand(int id);
    void OnWizardFinish();
    void OnWizardCancel();
    void OnCorrectionOK(const std::string& value);
    void OnCorrectionCancel();
    void OnProgressCancel();
    void OnProgressTimedOut();

private:
    static void HttpNotify(int16_t type, int16_t requestType, xSockQRequest id, void* user, intptr_t a,
                           intptr_t b);
    void OnHttp(int16_t type, xSockQRequest id, intptr_t a, intptr_t b);
    void Enter();
    void OpenWizard(int page, int control);
    void SendRegistration();
    void ChangeRegData();
    void Post(AccountRequest request, const std::string& body, const char* trace, const char* progressText);
    void Answer(AccountRequest request, const char* response);
    void Apply(AccountRequest request, const LogonStep& step, const AccountAnswer& answer);
    void OpenCorrection(int state);
    void ShowLogon(int focus);
    void SavePlayer();
    void Fail(const char* text, const char* caption);
    void Notify(int notice);
    void CloseProgressBox();
    void DestroyLogon();
    bool SavePasswordChecked() const;
    static const char* CallbackName(AccountRequest request);
    static const char* Caption(AccountRequest request);

    HTTPClient& m_http;
    LogonNotifyProc m_notify;
    void* m_user;
    LogonSettings m_settings;
    LogonDialog* m_pLogon = nullptr;
    MembershipWizard* m_pWizard = nullptr;
    CorrectionDialog* m_pCorrection = nullptr;
    SmallProgressBox* m_pProgress = nullptr;
    std::vector<SavedPlayer> m_players;
    RegistrationRecord m_registration;
    AccountRequest m_request = eAccountValidate;
    xSockQRequest m_requestId = 0;
    bool m_awaiting = false;
    bool m_userCanceled = false;
    int m_correctionState = -1;
    std::string m_userName;
    std::string m_password;
    std::string m_corrected;
    int m_adult = 0;
    uint32_t m_playerId = 0;
    uint32_t m_sessionId = 0;
    char m_response[cResponseBytes + 1] = {};
};
