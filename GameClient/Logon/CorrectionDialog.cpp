// The correction dialog.
#include "GameClient/Logon/CorrectionDialog.h"
#include "GameClient/Logon/AccountForms.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/LogonModule.h"
#include "XPlat/X/xGripe.h"
#include <string>

namespace
{
// The three text lines start empty because Open fills them from cStates for the chosen state; the
// constructor passes 6 as the count, so a control added here needs that number raised too.
const xControlSpec cControls[] = {
    {cIdCorrectionLine1, eCtlText, 12, 12, 420, 18, "", 0},
    {cIdCorrectionLine2, eCtlText, 12, 32, 420, 18, "", 0},
    {cIdCorrectionLine3, eCtlText, 12, 52, 420, 18, "", 0},
    {cIdCorrectionEdit, eCtlEdit, 12, 80, 300, 20, "", 60},
    {cIdCorrectionOK, eCtlDefButton, 100, 116, 90, 24, "OK", 0},
    {cIdCorrectionCancel, eCtlButton, 200, 116, 90, 24, "Cancel", 0},
};

struct StateText
{
    int state;
    const char* title;
    const char* lines[3];
};
// States 4, 8 and 12 ask for a user name and 11 for an e-mail address; Open looks the state up
// here and refuses any state not listed, leaving the dialog unopened.
const StateText cStates[] = {
    {4, "User Name", {"This User Name belongs to another user.", "Please enter a new User Name.", ""}},
    {8,
     "User Name",
     {"This User Name or some portion thereof", "matches a word on our profanity list.",
      "Please enter a new User Name."}},
    {11, "E-Mail", {"Your EMail Address isn't valid.", "Please enter a valid address.", ""}},
    {12,
     "User Name",
     {"This User Name no longer belongs to you.",
      "It expired due to inactivity, and was given to someone else.", "Please enter a new User Name."}},
};
} // namespace

CorrectionDialog::CorrectionDialog(LogonModule& module)
    : xDialog("", 450, 180, cControls, 6), m_module(module)
{
}

bool CorrectionDialog::Open(int state)
{
    for (const StateText& s : cStates)
        if (s.state == state)
        {
            // The state is kept before the window is created because OnCommand reads it to choose
            // between the e-mail and the user-name checks.
            m_state = state;
            if (!CreateModeless(eUnregistered))
                return false;
            SetTitle(s.title);
            SetItemText(cIdCorrectionLine1, s.lines[0]);
            SetItemText(cIdCorrectionLine2, s.lines[1]);
            SetItemText(cIdCorrectionLine3, s.lines[2]);
            SetItemText(cIdCorrectionEdit, "");
            SetFocus(cIdCorrectionEdit);
            return true;
        }
    return false;
}

void CorrectionDialog::OnCommand(int id)
{
    if (id == cIdCorrectionCancel)
    {
        m_module.OnCorrectionCancel();
        return;
    }
    if (id != cIdCorrectionOK)
        return;
    char buffer[128];
    GetItemText(cIdCorrectionEdit, buffer, sizeof buffer);
    std::string value = buffer;
    // Only state 11 is treated as e-mail; a user name is cut to its first 12 characters before
    // checking, so a 15-character entry is checked and sent as its first 12, while an e-mail
    // address is not cut.
    bool email = m_state == 11;
    if (!email && value.size() > 12)
        value.resize(12);
    std::string message =
        AccountForms::CheckField(value, email ? AccountForms::cEmail : AccountForms::cUserName);
    // The e-mail form is tested only after the field rule has passed, so the first message shown
    // is the field rule's.
    if (message.empty() && email && !AccountForms::EmailFormIsValid(value))
        message = AccountForms::cEmailFormMessage;
    // The backslash rule is the same one LogonModule::Enter applies to a typed user name.
    if (message.empty() && !email && value.find('\\') != std::string::npos)
        message = "User Name\nThis field may not hold a backslash.";
    if (!message.empty())
    {
        // On a bad value the dialog stays open with focus back in the edit field, and nothing
        // reaches the module.
        xMessageBox(message.c_str(), "Registration", xMB_TASKMODAL | xMB_ICONERROR);
        SetFocus(cIdCorrectionEdit);
        return;
    }
    m_module.OnCorrectionOK(value);
}

// Closing the window is handled as Cancel, so the module shows the logon dialog again.
void CorrectionDialog::OnClose() { m_module.OnCorrectionCancel(); }
