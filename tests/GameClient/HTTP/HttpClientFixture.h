// The HTTP client over real loopback servers: the file, socket, engine and zip layers started, a parent
// handler owning the client, and a recorder of the owner's notifications.
#pragma once
#include "FakeClock.h"
#include "GameClient/HTTP/HTTPClient.h"
#include "HttpPeer.h"
#include "LoopStep.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct OwnerNotice
{
    int16_t type;
    int16_t requestType;
    xSockQRequest id;
    intptr_t a;
    intptr_t b;
    std::string text; // a GET's destination or a POST's bytes at Done
};

class HttpClientFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A started client with the notification procedure (or events to the parent when procedure is false).
    HTTPClient& Client(bool procedure = true);
    void AddPeer(const HttpPeer& peer);
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    bool FileExists(const std::string& name) const;
    std::string FileText(const std::string& name) const;
    xSockQRequest Get(const std::string& name, const std::string& command);
    // Steps the loop (peer first) until done or the real-time watchdog; the raised code ends it too.
    bool Run(HttpPeer* peer, const std::function<bool()>& done, uint32_t advanceMs = 0,
             int watchdogMs = 8000);
    bool RunToFinal(HttpPeer* peer, xSockQRequest id, uint32_t advanceMs = 0);
    int Count(int16_t type) const;
    const OwnerNotice* Final(xSockQRequest id) const;

    static void Proc(int16_t type, int16_t requestType, xSockQRequest id, void* user, intptr_t a, intptr_t b);

    FakeClock m_clock;
    EventHandler m_root{nullptr};
    HTTPClient* m_client = nullptr;
    std::vector<OwnerNotice> m_notices;
    std::string m_folder;
    int16_t m_code = 0;
};

std::string Zeros(size_t n);
