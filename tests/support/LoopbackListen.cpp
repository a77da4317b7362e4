// A listening socket on a free loopback port.
#include "LoopbackListen.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int ListenOnLoopback(int backlog, int flags, uint16_t* port)
{
    *port = 0;
    int fd = socket(AF_INET, SOCK_STREAM | flags, 0);
    if (fd < 0)
        return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // sin_port is left at zero, so the kernel picks a free port, and getsockname then reads which
    // one it chose.
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
    {
        // On any failure the socket is closed and *port stays 0.
        close(fd);
        return -1;
    }
    *port = ntohs(sa.sin_port);
    return fd;
}
