// What the logon does with an account server's answer: the message box (text, caption, information or
// error) and the next step, by request and result.
#pragma once
#include "GameClient/Logon/AccountAnswer.h"
#include <string>

enum LogonNext
{
    eNextSucceed,           // validate 0: save the player, notify success
    eNextRegistered,        // register 0: save the player, top of the list, thanks, back to Enter
    eNextChanged,           // change 0: rename the saved player, then back
    eNextBack,              // show the logon dialog, focus the user name
    eNextBackEmptyPassword, // show the logon dialog with an empty, focused password field
    eNextBackToEnter,       // show the logon dialog, focus Enter, reset the registration record
    eNextWizard,            // open the wizard at page and control
    eNextCorrection,        // open the correction dialog in state
    eNextFail,              // notify failure
};

struct LogonStep
{
    std::string message; // empty: no box
    const char* caption = "";
    bool information = false;
    LogonNext next = eNextFail;
    int page = 1;
    int control = 0;
    int state = -1;
};

// Wizard page (1 or 2) and control of a Detail from 1 to 20; false otherwise.
bool WizardFieldOfDetail(int32_t detail, int& page, int& control);

LogonStep DecideLogonStep(AccountRequest request, const AccountAnswer& answer);

// The boxes of the other endings of a request.
extern const char* const cLogonTimedOutText;
extern const char* const cLogonNoServerText;
extern const char* const cLogonNoDialogText;
