// Game client progress over the start-up progress window.
#include "GameClient/Progress/DialogProgress.h"
#include "GameClient/Progress/ProgressDialog.h"

DialogProgress::DialogProgress(ProgressNotify notify, void* context) : m_notify(notify), m_context(context)
{
    // The window counts as up only if ProgressCreate returned a window. This object is passed as
    // the callback's user pointer.
    m_up = ProgressCreate(xGetShowWindow(), &DialogProgress::OnProgress, this) != 0;
}

DialogProgress::~DialogProgress() { Close(); }

void DialogProgress::OnProgress(int type, int, void* user)
{
    auto* self = static_cast<DialogProgress*>(user);
    // Clearing the flag here keeps Close from destroying the window a second time.
    if (type == eProgressNotifyDestroyed)
        self->m_up = false;
    // Any notice other than Cancel, including the window's end, reaches the owner as
    // eProgressClosed.
    if (self->m_notify)
        self->m_notify(type == eProgressNotifyCancel ? eProgressCanceled : eProgressClosed, self->m_context);
}

void DialogProgress::SetTitle(const char* text) { ProgressSetTitle(text); }
void DialogProgress::SetText(const char* text) { ProgressSetStatus(text); }
void DialogProgress::ResetBar() { ProgressResetBytes(); }

void DialogProgress::EnableCancel(bool enable)
{
    if (enable)
        ProgressEnableCancel();
    else
        ProgressDisableCancel();
}

void DialogProgress::SetSecondsRemaining(int seconds) { ProgressStartTimeEstimate(seconds); }

void DialogProgress::Close()
{
    // ProgressDestroy calls back into OnProgress, so notify hears eProgressClosed from within
    // Close, including when the destructor runs.
    if (m_up)
        ProgressDestroy();
    m_up = false;
}
