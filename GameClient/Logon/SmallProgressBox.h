// The small "Progress" box of an account request: its text, a bar over 30 one-second ticks and Cancel.
// Cancel and the thirtieth tick go to the logon module.
#pragma once
#include "XPlat/X/xDialog.h"

class LogonModule;

class SmallProgressBox : public xDialog
{
public:
    explicit SmallProgressBox(LogonModule& module);
    bool Open(const char* text);
    int Ticks() const { return m_ticks; }

protected:
    void OnCommand(int id) override;
    void OnTimer(int id) override;
    void OnClose() override;

private:
    LogonModule& m_module;
    int m_ticks = 0;
};
