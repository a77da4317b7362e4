// Host-name lookups of the Linux socket half: torn down with the sockets.
#pragma once

// Drops every lookup still running (nothing is posted for them) and closes the resolver.
void xPlatLookupCleanup();
// Tests: names are looked up in the hosts file only, so no query ever reaches a name server (an unknown name
// fails with 11001). Takes effect for the next resolver the layer opens.
void xPlatLookupSetFilesOnly(bool filesOnly);
