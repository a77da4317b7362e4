// The game client's progress calls on the "Startup Progress" window over the show window.
#pragma once
#include "GameClient/Client/ClientProgress.h"

class DialogProgress : public ClientProgress
{
public:
    // Opens the window; notify hears of Cancel and of the window's end.
    DialogProgress(ProgressNotify notify, void* context);
    ~DialogProgress() override;
    bool IsUp() const { return m_up; }

    void SetTitle(const char* text) override;
    void SetText(const char* text) override;
    void ResetBar() override;
    void EnableCancel(bool enable) override;
    void SetSecondsRemaining(int seconds) override;
    void Close() override;

private:
    static void OnProgress(int type, int zero, void* user);

    ProgressNotify m_notify;
    void* m_context;
    bool m_up = false;
};
