// Maps errno values and c-ares status codes onto the socket error numbers the portable layer tests.
#pragma once

int xSockErrnoToError(int err);
int xSockAresToError(int status);
