// The "Jovium Registration" logon dialog: saved user names in an editable list, the password, "Save
// Password", Enter, New Member and Exit. Its commands go to the logon module.
#pragma once
#include "XPlat/X/xDialog.h"

class LogonModule;

class LogonDialog : public xDialog
{
public:
    explicit LogonDialog(LogonModule& module);

protected:
    bool OnInit() override;
    void OnCommand(int id) override;
    void OnClose() override;

private:
    LogonModule& m_module;
};
