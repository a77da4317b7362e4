// The single running copy per program file: an flock on a lock file named from the canonical program path.
#pragma once
#include <string>

// Returns true when this process now holds the lock; false when another copy of the same program file
// holds it. The lock is held until the process ends or xReleaseInstanceLock.
bool xAcquireInstanceLock(const char* programPath);
void xReleaseInstanceLock();
// True when some process holds the lock for programPath now; does not take it.
bool xInstanceLockHeld(const char* programPath);
// The lock file's path for programPath ("" when there is no place for one).
std::string xInstanceLockPath(const char* programPath);
