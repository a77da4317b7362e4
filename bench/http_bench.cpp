// Downloads as the client makes them, each beside its baseline in the same run: a compressed download
// unpacked in 16 KB pieces through the stream pool beside zlib inflating the whole stream at once, and an
// 8 MB GET from a loopback server thread into a file beside a plain recv-and-write loop, and the same GET
// over TLS.
#include "ContentPublisher.h"
#include "GameClient/Config/SecureTransport.h"
#include "GameClient/HTTP/HTTPClient.h"
#include "LoopbackListen.h"
#include "TlsPeer.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xUnzip.h"
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
// Input piece size, as data might arrive from the network.
constexpr size_t cPiece = 16384;
// 8 << 20 is 8388608 bytes, the size of every download here.
constexpr size_t cDownload = 8 << 20;

// Deterministic text of exactly n bytes; the varying numbers give deflate real work, and resize
// cuts the last entry short.
std::string Content(size_t n)
{
    std::string s;
    for (long long i = 0; s.size() < n; ++i)
        s += "entry " + std::to_string(i * 7919 % 100003) + (i % 9 ? ", " : "\n");
    s.resize(n);
    return s;
}

// The container as the local run serves content files; the baseline inflates its deflate data.
std::string Container(const std::string& content) { return ContentPublisher::Pack(content); }

void BM_ZipStreamChunks(benchmark::State& state)
{
    // Static, so the content and its container are built once for all runs.
    static const std::string content = Content(cDownload);
    static const std::string container = Container(content);
    // The pool is reset for each run, and cleanup at the end expects every stream to be closed
    // again.
    xUnzipStartup();
    std::vector<char> out(HTTPClient::ZIP_DECOMPRESS_BUFFER_SIZE);
    for (auto _ : state)
    {
        int16_t h = xUnzipOpen();
        size_t total = 0;
        for (size_t at = 0; at < container.size(); at += cPiece)
        {
            size_t length = std::min(cPiece, container.size() - at);
            size_t off = 0;
            // Follows the header's contract: a piece is done only when all of it is taken and the
            // output did not fill up, since a full buffer may leave output still pending.
            for (;;)
            {
                size_t produced = out.size(), used = 0;
                // The result is not checked here; a failed stream shows up at close, which then
                // reports an error.
                xUnzipDecompress(h, out.data(), &produced, container.data() + at + off, length - off, &used);
                total += produced;
                off += used;
                if (off == length && produced < out.size())
                    break;
            }
        }
        // Close without abandon demands a finished stream with a matching checksum, and total must
        // equal the content's length.
        if (!xUnzipClose(h, false) || total != content.size())
            state.SkipWithError("the stream did not unpack");
    }
    xUnzipCleanup();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ZipStreamChunks)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateWhole(benchmark::State& state)
{
    static const std::string content = Content(cDownload);
    // Drops the 16-byte header, leaving the raw deflate data the pool itself inflates.
    static const std::string raw = Container(content).substr(cUnzipHeaderSize);
    // A little room beyond the content, so the single Z_FINISH call does not run out of output
    // space.
    std::vector<char> out(content.size() + 16);
    for (auto _ : state)
    {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
        z.avail_in = static_cast<uInt>(raw.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        int err = inflate(&z, Z_FINISH);
        // The checksum is computed as the pool does, so both sides do the same work.
        uint32_t sum =
            static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.data()),
                                          static_cast<uInt>(z.total_out)));
        benchmark::DoNotOptimize(sum);
        if (err != Z_STREAM_END || z.total_out != content.size())
            state.SkipWithError("inflate failed");
        inflateEnd(&z);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ZlibInflateWhole)->Unit(benchmark::kMillisecond);

// A blocking server thread on a loopback port that answers every request on a connection with the same
// 8 MB body.
class ServerThread
{
public:
    ServerThread() : m_body(cDownload, 'd')
    {
        // The listening socket and port are set before the thread starts, since Serve reads them.
        m_listen = ListenOnLoopback(4, 0, &m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~ServerThread()
    {
        // Shutting down and closing the listener makes a blocked accept fail, so Serve returns and
        // the join completes.
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_thread.join();
    }
    uint16_t Port() const { return m_port; }

private:
    // Serves one connection at a time; every complete request header on it gets the full response,
    // until the peer closes.
    void Serve()
    {
        std::string header =
            "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) + "\r\n\r\n";
        while (!m_stop)
        {
            // Fails once the destructor has shut the listener down, which ends the thread.
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string in;
            char buf[4096];
            for (;;)
            {
                ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                in.append(buf, static_cast<size_t>(n));
                size_t end;
                // Several requests in one read each get an answer; an incomplete one waits in the
                // input buffer for more bytes.
                while ((end = in.find("\r\n\r\n")) != std::string::npos)
                {
                    in.erase(0, end + 4);
                    // MSG_NOSIGNAL makes a send to a departed peer fail instead of raising
                    // SIGPIPE.
                    send(fd, header.data(), header.size(), MSG_NOSIGNAL);
                    send(fd, m_body.data(), m_body.size(), MSG_NOSIGNAL);
                }
            }
            close(fd);
        }
    }

    std::string m_body;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Count of final notifications; RunGets waits for it to change to know that a download has
// finished.
int sFinals = 0;
void CountFinal(int16_t type, int16_t, xSockQRequest, void*, intptr_t, intptr_t)
{
    // Adds one for each notification of type eHTTPNotifyDone or above.
    sFinals += type >= eHTTPNotifyDone;
}

// Downloads of the same body, one after the other on one kept-alive connection to the loopback port.
void RunGets(benchmark::State& state, uint16_t port)
{
    // mkdtemp fills in the XXXXXX inside this array, so folder names the created directory for the
    // rmdir at the end.
    char folder[] = "/tmp/quor-bench-XXXXXX";
    std::string path = std::string(mkdtemp(folder)) + "/download.bin";
    // Subsystems start in this order and are cleaned up in reverse below.
    xFileStartup(100);
    xSockStartupInfo info{};
    xSockStartup(nullptr, 0x0101, &info, 12);
    xSockQStartup(16, nullptr, 60000, 0);
    xUnzipStartup();
    {
        // Scoped so that root goes away after the client is deleted and before the subsystems are
        // cleaned up.
        EventHandler root(nullptr);
        HTTPClient* client = new HTTPClient(&root);
        client->Init("QRM/1.0");
        client->SetNotifyProc(&CountFinal, nullptr);
        client->AddContentService("127.0.0.1", port);
        for (auto _ : state)
        {
            int before = sFinals;
            client->Get(xFileSpec(path.c_str()), xFileSpec("download.bin"));
            // Drives the loop by hand until the download's final notification: poll, deliver
            // pumped messages, then handle queued events.
            while (sFinals == before)
            {
                xPollRun(1);
                xMessage m;
                while (xPumpTake(&m, false))
                    xPumpDeliver(m);
                root.HandleEvents();
            }
        }
        delete client;
    }
    xUnzipCleanup();
    xSockQCleanup();
    xSockCleanup();
    xFileCleanup();
    std::remove(path.c_str());
    rmdir(folder);
    // Counts only the 8 MB bodies, as the baseline does.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cDownload));
}

void BM_HttpGetLoopback(benchmark::State& state)
{
    // The server outlives all the downloads; its destructor stops the thread afterwards.
    ServerThread server;
    RunGets(state, server.Port());
}
BENCHMARK(BM_HttpGetLoopback)->Unit(benchmark::kMillisecond);

// The same over TLS: the port is marked TLS, the server's key is pinned at first use (in a registry of the
// benchmark's own).
void BM_HttpsGetLoopback(benchmark::State& state)
{
    char home[] = "/tmp/quor-bench-home-XXXXXX";
    // The temporary configuration home receives the pinned key and is removed with remove_all at
    // the end.
    setenv("XDG_CONFIG_HOME", mkdtemp(home), 1);
    TlsPeer server({}, 10 * 60 * 1000);
    // The same header and body as the plain server, so the plain and TLS runs can be compared.
    server.AnswerEveryRequest("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(cDownload) + "\r\n\r\n" +
                              std::string(cDownload, 'd'));
    SecureTransport::SetPorts({}, {server.Port()});
    RunGets(state, server.Port());
    // The port list is reset so that later benchmarks use plain connections.
    SecureTransport::SetPorts({}, {});
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_HttpsGetLoopback)->Unit(benchmark::kMillisecond);

// One connection for all iterations; each one sends a request and writes the body to a file with
// stdio.
void BM_RecvWriteBaseline(benchmark::State& state)
{
    ServerThread server;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(server.Port());
    connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    char folder[] = "/tmp/quor-bench-XXXXXX";
    std::string path = std::string(mkdtemp(folder)) + "/baseline.bin";
    std::vector<char> buffer(cPiece);
    // Sent without its terminating NUL, hence sizeof request - 1.
    const char request[] = "GET /download.bin HTTP/1.0\r\n\r\n";
    for (auto _ : state)
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        size_t got = 0;
        bool header = true;
        // Ends after cDownload body bytes, or when recv reports an error or a closed connection.
        while (got < cDownload)
        {
            ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            const char* p = buffer.data();
            size_t length = static_cast<size_t>(n);
            if (header)
            {
                // The header of this small server ends in the first piece.
                const char* end = static_cast<const char*>(memmem(p, length, "\r\n\r\n", 4));
                // Without a terminator in this read, nothing is skipped.
                size_t skip = end ? static_cast<size_t>(end - p) + 4 : 0;
                p += skip;
                length -= skip;
                header = false;
            }
            std::fwrite(p, 1, length, out);
            got += length;
        }
        std::fclose(out);
    }
    close(fd);
    std::remove(path.c_str());
    rmdir(folder);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cDownload));
}
BENCHMARK(BM_RecvWriteBaseline)->Unit(benchmark::kMillisecond);
} // namespace
