// Opening a URL in the user's web browser.
#pragma once

// Starts the user's browser (detached) with url as its one argument. Returns true when it was started.
bool xOpenBrowser(const char* url);
