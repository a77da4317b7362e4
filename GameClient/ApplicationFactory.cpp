// The application object the main loop creates.
#include "GameClient/ShowApplication.h"

xApplication* xCreateApplication() { return xNew ShowApplication(); }
