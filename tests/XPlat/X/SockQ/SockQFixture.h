// The HTTP engine over real loopback sockets: a fixture that starts the socket layer and the engine, and a
// recorder of every notification a request gets.
#pragma once
#include "FakeClock.h"
#include "HttpPeer.h"
#include "SockQLoop.h"
#include "XPlat/X/xSockQ.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

struct NotifyRecord
{
    uint16_t type;
    xSockQStatus status;
};

// Everything the engine told each request: notification types in order and the body bytes.
struct Recorder
{
    std::map<xSockQRequest, std::vector<NotifyRecord>> calls;
    std::map<xSockQRequest, std::string> data;
    // Release the request at its final notification, as the HTTP client does.
    bool releaseAtEnd = true;

    static void Proc(xSockQRequest request, uint16_t type, void* userData, xSockQStatus* status,
                     const char* bytes, int32_t length);
    // A request handle is reused once its item is free: what an earlier request got is forgotten.
    xSockQRequest Fresh(xSockQRequest request);
    int Count(xSockQRequest request, uint16_t type) const;
    bool Finished(xSockQRequest request) const;
    const NotifyRecord* Last(xSockQRequest request) const;
};

class SockQFixture : public ::testing::Test
{
protected:
    void TearDown() override;
    // Starts the sockets and the engine (through a proxy when one is given) and creates one queue.
    void Start(const char* proxy = nullptr, int16_t maxRequests = 10);
    xSockQService AddPeer(const HttpPeer& peer, const std::string& path = "");
    xSockQRequest Get(const std::string& cmd);
    xSockQRequest Post(const std::string& cmd, const std::string& body);
    // Runs until the request had its final notification.
    bool RunToEnd(xSockQRequest request, HttpPeer* peer, uint32_t advanceMs = 0, int16_t* code = nullptr);

    FakeClock m_clock;
    Recorder m_rec;
    xSockQHandle m_queue = 0;
    bool m_started = false;
};

// A response of 100 body bytes.
std::string HundredByteAnswer();
const char* const cUserAgent = "QRM/1.0";
