// The small progress box.
#include "GameClient/Logon/SmallProgressBox.h"
#include "GameClient/Logon/LogonDialogIds.h"
#include "GameClient/Logon/LogonModule.h"

namespace
{
const xControlSpec cControls[] = {
    {cIdProgressText, eCtlText, 12, 12, 300, 18, "", 0},
    {cIdProgressBar, eCtlProgress, 12, 40, 300, 16, "", 0},
    {cIdProgressCancel, eCtlButton, 116, 70, 90, 24, "Cancel", 0},
};
constexpr int cTimer = 1;
} // namespace

// 3 is the number of entries in cControls.
SmallProgressBox::SmallProgressBox(LogonModule& module)
    : xDialog("Progress", 330, 110, cControls, 3), m_module(module)
{
}

bool SmallProgressBox::Open(const char* text)
{
    // Reset before creating, so a reopened box counts its ticks again from zero.
    m_ticks = 0;
    if (!CreateModeless(eUnregistered))
        return false;
    SetItemText(cIdProgressText, text);
    SetProgress(cIdProgressBar, 0, LogonModule::cProgressTicks);
    SetTimer(cTimer, 1000);
    return true;
}

void SmallProgressBox::OnCommand(int id)
{
    if (id == cIdProgressCancel)
        m_module.OnProgressCancel();
}

void SmallProgressBox::OnTimer(int)
{
    // Each 1000 ms timer tick adds one step. The timer is killed at cProgressTicks, so the
    // time-out reaches the module only once.
    SetProgress(cIdProgressBar, ++m_ticks, LogonModule::cProgressTicks);
    if (m_ticks >= LogonModule::cProgressTicks)
    {
        KillTimer(cTimer);
        m_module.OnProgressTimedOut();
    }
}

// Closing the box goes to the module exactly like its Cancel button.
void SmallProgressBox::OnClose() { m_module.OnProgressCancel(); }
