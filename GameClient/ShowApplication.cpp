// Minimal application object: the show window and a clean quit.
#include "GameClient/ShowApplication.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xTrace.h"

// Construction fails with xThrow(2) when the show window cannot be opened, so an application
// object never exists without its window.
ShowApplication::ShowApplication()
{
    xTrace("ShowApplication: Startup.");
    if (!xOpenShowWindow("Quorumatic"))
        xThrow(2);
}

ShowApplication::~ShowApplication()
{
    xCloseShowWindow();
    xTrace("ShowApplication: Shutdown.");
}

void ShowApplication::Start() {}
void ShowApplication::Idle() {}
void ShowApplication::Reset() {}
// Closing only posts the quit message with 0; the window itself is closed later by the destructor.
void ShowApplication::Close() { xPostQuitMessage(0); }
void ShowApplication::Break() {}
