// A configuration home (XDG_CONFIG_HOME) of one test's own, so that the registry file it writes is not the
// one of tests running beside it; the earlier value comes back and the folder goes at the end.
#pragma once
#include <string>

class PrivateConfigHome
{
public:
    PrivateConfigHome();
    ~PrivateConfigHome();
    PrivateConfigHome(const PrivateConfigHome&) = delete;
    PrivateConfigHome& operator=(const PrivateConfigHome&) = delete;
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_saved;
    bool m_hadOne = false;
};
