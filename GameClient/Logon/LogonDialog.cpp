// The logon dialog.
#include "GameClient/Logon/LogonDialog.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/LogonModule.h"

namespace
{
// The five label texts take consecutive IDs from cIdFirstTimeText, 1101 to 1105; the user name is
// an editable list so saved names can be picked or a new one typed.
const xControlSpec cControls[] = {
    {cIdPicture, eCtlPicture, 16, 16, 96, 96, "", 0},
    {cIdFirstTimeText, eCtlText, 130, 16, 300, 18, "Your first time?", 0},
    {cIdFirstTimeText + 1, eCtlText, 130, 36, 300, 18, "Then click 'New Member' to get started!", 0},
    {cIdFirstTimeText + 2, eCtlText, 130, 66, 300, 36,
     "All registration information is kept strictly confidential.", 0},
    {cIdFirstTimeText + 3, eCtlText, 16, 128, 100, 18, "User Name:", 0},
    {cIdUserName, eCtlCombo, 120, 126, 180, 20, "", 12},
    {cIdFirstTimeText + 4, eCtlText, 16, 158, 100, 18, "Password:", 0},
    {cIdPassword, eCtlPassword, 120, 156, 180, 20, "", 12},
    {cIdSavePassword, eCtlCheck, 120, 186, 180, 20, "Save Password", 0},
    {cIdEnter, eCtlDefButton, 16, 224, 110, 24, "Enter", 0},
    {cIdNewMember, eCtlButton, 138, 224, 110, 24, "New Member", 0},
    {cIdExit, eCtlButton, 260, 224, 110, 24, "Exit", 0},
};
} // namespace

// The control count is taken from the array's size, so adding a row needs no other change here.
LogonDialog::LogonDialog(LogonModule& module)
    : xDialog("Jovium Registration", 450, 280, cControls,
              static_cast<int>(sizeof cControls / sizeof cControls[0])),
      m_module(module)
{
}

// Each initialisation lets the module reset the registration record, reload saved players and
// refill the name, password and Save Password controls.
bool LogonDialog::OnInit()
{
    m_module.FillLogonDialog();
    return true;
}

void LogonDialog::OnCommand(int id) { m_module.OnLogonCommand(id); }

// Closing the window counts as Exit: the module reports a cancel and destroys the dialog.
void LogonDialog::OnClose() { m_module.OnLogonCommand(cIdExit); }
