// Host-name lookups of the Linux socket half: torn down with the sockets.
#pragma once

// Drops every lookup still running (nothing is posted for them) and closes the resolver.
void xPlatLookupCleanup();
