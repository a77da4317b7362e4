// Opening web pages of the service in the user's browser.
#pragma once
#include <cstdint>
#include <string>

struct ClientConfig;

// Opens "http://" + host + (":" + port unless 0) + path, unless the browser is not allowed, web pages are
// suppressed or the path is empty. Returns true when a browser was started.
bool OpenWebPage(bool invokeBrowser, bool suppressed, const char* host, int32_t port, const char* path);
// The same on the configured dispatch web server, as long as InvokeBrowser is non-zero.
bool OpenWebPage(const ClientConfig& config, bool suppressed, const char* path);

// Starts the browser with url. Only http:// URLs with a plain host name are accepted; blanks, quotes and
// control characters in the rest are percent-encoded. Returns true when a browser was started.
bool JInvokeBrowser(const char* url);

// The URL JInvokeBrowser hands on, or "" when it refuses url.
std::string CleanBrowserURL(const char* url);
