// Server traffic through line assembly and digestion as the client does it (bytes through the queues,
// tokenizer copies, formatted digests, parsed events), beside splitting the same bytes at LF with memchr.
#include "GameClient/Event/Event.h"
#include "GameClient/IRC/IRCClient.h"
#include "GameClient/IRC/IRCClientQueue.h"
#include "SocketTestKit.h"
#include "TlsPeer.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <string>

namespace
{
// A room's traffic: welcome replies, joins and parts, chat and the game host's private messages.
std::string RecordedTraffic(int lines)
{
    const char* samples[] = {
        ":irc.quor.test 001 ip2130706433 :Welcome to the Internet Relay Network "
        "ip2130706433!~u@127.0.0.1\r\n",
        ":irc.quor.test 255 ip2130706433 :I have 14 users, 0 services and 0 servers\r\n",
        ":zirezir!~bot@127.0.0.1 PRIVMSG #quor1 :start_comp_round 60 3 3 \"BFG\" \"Famous Last Words\"\r\n",
        ":player7!~p@127.0.0.1 PRIVMSG #quor1 :ha ha that one was good\r\n",
        ":zirezir!~bot@127.0.0.1 PRIVMSG ip2130706433 :vote_list 1 \"Big Fat Goose\" \"Bring Fresh "
        "Grapes\"\r\n",
        ":player9!~p@127.0.0.1 JOIN :#quor1\r\n",
        ":player3!~p@127.0.0.1 PART #quor1 :player3\r\n",
        ":player4!~p@127.0.0.1 QUIT :Quit: see you\r\n",
    };
    std::string traffic;
    for (int i = 0; i < lines; ++i)
        traffic += samples[i % (sizeof samples / sizeof samples[0])];
    return traffic;
}

struct Client
{
    Client()
    {
        IRCSettings settings;
        std::strcpy(settings.nickname, "ip2130706433");
        client.Init(settings);
    }
    // Feeds the bytes in receive-sized pieces and digests every line; with parse, each digest is also
    // made into an event. Returns the lines (or events) made.
    int Digest(const std::string& bytes, bool parse = false)
    {
        IRCClientQueue* queue = client.GetQueue();
        int events = 0;
        char out[513];
        for (size_t at = 0; at < bytes.size(); at += 16384)
        {
            queue->AppendReceived(bytes.data() + at, std::min<size_t>(16384, bytes.size() - at));
            while (queue->GetMessage(out, sizeof out))
            {
                if (!parse)
                {
                    ++events;
                    continue;
                }
                Event event;
                events += client.ParseMessage(out, event) != 0;
            }
        }
        return events;
    }
    IRCClient client{nullptr};
};

constexpr int cLines = 4000;

int SplitAtLf(const std::string& traffic)
{
    int lines = 0;
    const char* p = traffic.data();
    const char* end = p + traffic.size();
    while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))
    {
        ++lines;
        p = lf + 1;
    }
    return lines;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_IrcAssembleDigest(benchmark::State& state)
{
    std::string traffic = RecordedTraffic(cLines);
    Client c;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Digest(traffic));
    double digest = SecondsSince(start);
    // The same bytes split with memchr as often, right after: the ratio of the two times (target: < 50).
    start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        benchmark::DoNotOptimize(SplitAtLf(traffic));
    double baseline = SecondsSince(start);
    state.counters["x_memchr"] = baseline > 0 ? digest / baseline : 0;
    state.SetItemsProcessed(state.iterations() * cLines);
    state.SetLabel("items/s = lines per second");
}
BENCHMARK(BM_IrcAssembleDigest)->Unit(benchmark::kMillisecond);

void BM_IrcMemchrBaseline(benchmark::State& state)
{
    std::string traffic = RecordedTraffic(cLines);
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitAtLf(traffic));
    state.SetItemsProcessed(state.iterations() * cLines);
    state.SetLabel("items/s = lines per second");
}
BENCHMARK(BM_IrcMemchrBaseline)->Unit(benchmark::kMillisecond);

// The same with each digest parsed into the event the game session receives.
void BM_IrcAssembleDigestParse(benchmark::State& state)
{
    std::string traffic = RecordedTraffic(cLines);
    Client c;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Digest(traffic, true));
    state.SetItemsProcessed(state.iterations() * cLines);
}
BENCHMARK(BM_IrcAssembleDigestParse)->Unit(benchmark::kMillisecond);

// One burst of 1000 lines, as one receive may bring it: must take well under a 16 ms frame.
void BM_IrcBurst1000(benchmark::State& state)
{
    std::string burst = RecordedTraffic(1000);
    Client c;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Digest(burst, true));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_IrcBurst1000)->Unit(benchmark::kMillisecond);

// Lines from a loopback server through the IRC queue's socket, in bursts that fit the queue's inbound
// limit: over a plain connection and over TLS (the same bytes, encrypted and decrypted on the way).
constexpr int cBurstLines = 400;
constexpr int cPeerWatchdogMs = 10 * 60 * 1000;

int16_t TrustAnyKey(const char*, const char*) { return 0; }

template <typename SendBurst> void RunLines(benchmark::State& state, xIRCQueue& queue, SendBurst send)
{
    std::string burst = RecordedTraffic(cBurstLines);
    char out[600];
    for (auto _ : state)
    {
        send(burst);
        int lines = 0;
        bool done = PumpUntil([&] {
            while (queue.GetMessage(out, sizeof out))
                ++lines;
            return lines >= cBurstLines;
        });
        if (!done)
        {
            state.SkipWithError("the lines did not all arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * cBurstLines);
}

void BM_IrcLinesPlain(benchmark::State& state)
{
    LoopbackPeer peer;
    xIRCQueue queue;
    queue.Startup();
    queue.Connect("127.0.0.1", peer.Port());
    if (!peer.Accept() || !PumpUntil([&] { return queue.IsConnected(); }))
    {
        state.SkipWithError("no connection");
        return;
    }
    RunLines(state, queue, [&](const std::string& burst) { peer.SendAll(burst); });
}
BENCHMARK(BM_IrcLinesPlain)->Unit(benchmark::kMillisecond);

void BM_IrcLinesTls(benchmark::State& state)
{
    TlsPeer peer({}, cPeerWatchdogMs);
    xIRCQueue queue;
    queue.Startup();
    queue.SetTls(&TrustAnyKey);
    queue.Connect("127.0.0.1", peer.Port());
    if (!PumpUntil([&] { return queue.IsConnected() && peer.HandshakeDone(); }))
    {
        state.SkipWithError("no TLS connection");
        return;
    }
    RunLines(state, queue, [&](const std::string& burst) { peer.Send(burst); });
}
BENCHMARK(BM_IrcLinesTls)->Unit(benchmark::kMillisecond);
} // namespace
