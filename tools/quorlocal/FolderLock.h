// An exclusive hold on a folder for as long as this process keeps the object: a lock on a file in it, which
// another process (or another FolderLock) cannot take meanwhile. The lock ends with the process, however it
// ends, and is not passed on to the programs it starts.
#pragma once
#include <string>

class FolderLock
{
public:
    static constexpr const char* cFileName = "quorlocal.lock";

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False (with the reason) when another holds the folder or its lock file cannot be made.
    bool Take(const std::string& folder, std::string& error);

private:
    int m_fd = -1;
};
