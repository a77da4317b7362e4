// The files an update may replace only with a download whose signature verifies, and that an update
// script may never rename or delete: the client and its updater, any executable file, any shared library,
// the settings files Quor.ini and WinLog.ini, and the chat log QuorLog.txt.
#pragma once
#include <string>

// path names a file below folder (taken as written); after folder, '\', '/' and ':' all separate. Names
// are compared without regard to letter case and with or without ".exe"; the file is looked up as the file
// layer finds it (any letter case) and through symbolic links. A path that climbs out of folder, or that
// a link leads out of it or to the folder itself, is protected.
bool IsProtectedFile(const std::string& path, const std::string& folder);
