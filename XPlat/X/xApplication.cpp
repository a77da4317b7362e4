// The current application object.
#include "XPlat/X/xApplication.h"

namespace
{
// Whatever xSetApplication last stored, null included; it starts as null.
xApplication* sApplication = nullptr;
}

xApplication* xGetApplication() { return sApplication; }
void xSetApplication(xApplication* application) { sApplication = application; }
