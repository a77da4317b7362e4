// Where the local services and the game host keep their state: $XDG_STATE_HOME/quorumatic/<name>, else
// $HOME/.local/state/quorumatic/<name>; never a shared folder such as /tmp. The folder is its owner's only.
#pragma once
#include <string>

class StateFolder
{
public:
    // The folder for name; false with error when neither variable holds an absolute path.
    static bool Locate(const std::string& name, std::string& folder, std::string& error);
    // Creates folder (with its parents) and makes it owner-only; false with error when it cannot, or when
    // it is not a folder or belongs to another user.
    static bool Prepare(const std::string& folder, std::string& error);
};
