// The small dialog that asks for a corrected user name or e-mail address: its title and three lines are
// set by state (4, 8, 12: user name; 11: e-mail); OK checks the value and hands it to the logon module.
#pragma once
#include "XPlat/X/xDialog.h"

class LogonModule;

class CorrectionDialog : public xDialog
{
public:
    CorrectionDialog(LogonModule& module);
    // False for a state without a text (the dialog is not opened).
    bool Open(int state);

protected:
    void OnCommand(int id) override;
    void OnClose() override;

private:
    LogonModule& m_module;
    int m_state = -1;
};
