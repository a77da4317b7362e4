// errno and c-ares status to socket error numbers.
#include "XPlat/Linux/xSockErrno.h"
#include "XPlat/X/xSock.h"
#include <ares.h>
#include <cerrno>

// Several errno values fold into one code: an unfinished non-blocking connect (EINPROGRESS) reads
// as would-block, EBADF as not a socket, and EPIPE as a reset connection; zero stays zero.
int xSockErrnoToError(int err)
{
    switch (err)
    {
    case 0: return 0;
    case EWOULDBLOCK:
    case EINPROGRESS: return cXSockErrWouldBlock;
    case EINTR: return cXSockErrInterrupted;
    case EACCES:
    case EPERM: return cXSockErrAccess;
    case EFAULT: return cXSockErrFault;
    case EINVAL: return cXSockErrInvalid;
    case EMFILE:
    case ENFILE: return cXSockErrTooManyOpen;
    case EALREADY: return cXSockErrAlready;
    case EBADF:
    case ENOTSOCK: return cXSockErrNotSocket;
    case EMSGSIZE: return cXSockErrMessageSize;
    case ENOPROTOOPT: return cXSockErrNoProtocolOption;
    case EOPNOTSUPP: return cXSockErrNotSupported;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
    case EPROTOTYPE: return cXSockErrFamily;
    case EADDRINUSE: return cXSockErrAddressInUse;
    case EADDRNOTAVAIL: return cXSockErrAddressNotAvailable;
    case ENETDOWN: return cXSockErrNetworkDown;
    case ENETUNREACH: return cXSockErrNetworkUnreachable;
    case ECONNABORTED: return cXSockErrConnectionAborted;
    case ECONNRESET:
    case EPIPE: return cXSockErrConnectionReset;
    case ENOBUFS:
    case ENOMEM: return cXSockErrNoBuffers;
    case EISCONN: return cXSockErrIsConnected;
    case ENOTCONN: return cXSockErrNotConnected;
    case ESHUTDOWN: return cXSockErrShutdown;
    case ETIMEDOUT: return cXSockErrTimedOut;
    case ECONNREFUSED: return cXSockErrRefused;
    case EHOSTUNREACH:
    case EHOSTDOWN: return cXSockErrHostUnreachable;
    // Any errno not listed, such as ENOENT, reports the network as down rather than passing the
    // number through.
    default: return cXSockErrNetworkDown;
    }
}

// For c-ares status codes, a timeout, a refused connection or a server failure is worth retrying,
// while a refused query, a format error or a bad response is not.
int xSockAresToError(int status)
{
    switch (status)
    {
    case ARES_SUCCESS: return 0;
    case ARES_ENODATA: return cXSockErrNoData;
    case ARES_ETIMEOUT:
    case ARES_ECONNREFUSED:
    case ARES_ESERVFAIL: return cXSockErrTryAgain;
    case ARES_EREFUSED:
    case ARES_EFORMERR:
    case ARES_EBADRESP: return cXSockErrNoRecovery;
    case ARES_ENOMEM: return cXSockErrNoBuffers;
    // Every other status, not-found included, reads as host not found.
    default: return cXSockErrHostNotFound;
    }
}
