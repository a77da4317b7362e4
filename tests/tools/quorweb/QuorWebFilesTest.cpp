// quorweb's files through an independent client (python3's http.client and raw sockets): the target
// rules, the mounts and their confinement, the answer's headers, keep-alive, and the head limit.
#include "QuorWebProcess.h"
#include "SiteFiles.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// Reads targets (one a line) and fetches them on one connection; prints per answer its status, whether
// Content-Length matched the body, whether all headers fit in 511 bytes, and the body in hex.
const char* cTableClient = R"(import http.client, sys
port = int(sys.argv[1])
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
for target in open(sys.argv[2], encoding="latin-1").read().split("\n")[:-1]:
    conn.putrequest("GET", target, skip_accept_encoding=True)
    conn.endheaders()
    r = conn.getresponse()
    body = r.read()
    head = len("HTTP/1.1 200 OK\r\n") + sum(len(k) + len(v) + 4 for k, v in r.getheaders()) + 2
    print(r.status, int(r.getheader("Content-Length") == str(len(body))), int(head <= 511), body.hex())
    if r.will_close:
        conn.close()
)";

// Sends each argument's request text (with "\n" written as \n) on one socket and prints each answer's
// first line, or "closed" when the server closed the connection instead.
const char* cRawClient = R"(import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
for request in sys.argv[2:]:
    data = b""
    try:
        s.sendall(request.replace("\\n", "\r\n").encode())
        while b"\r\n\r\n" not in data:
            piece = s.recv(65536)
            if not piece:
                break
            data += piece
    except OSError:
        data = b""
    if not data:
        print("closed")
        break
    print(data.split(b"\r\n")[0].decode())
    head, _, rest = data.partition(b"\r\n\r\n")
    length = [int(l.split(b":")[1]) for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")]
    while length and not request.startswith("HEAD") and len(rest) < length[0]:
        rest += s.recv(65536)
)";

// A silent peer and a one-byte-a-second peer hold connections while 4 MB are fetched; then 64 connections
// are held open and a 65th waits until one of them closes; finally an idle connection is closed by the
// server.
const char* cPeersClient = R"(import http.client, socket, sys, time
port = int(sys.argv[1])
def connect(source="127.0.0.1"):
    return socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(source, 0))
silent = connect()
slow = connect()
slow.sendall(b"G")
start = time.monotonic()
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
conn.request("GET", "/big.bin")
r = conn.getresponse()
body = r.read()
print("big", r.status, len(body), int(time.monotonic() - start < 5))
slow.sendall(b"E")
conn.close()
silent.close()
slow.close()
time.sleep(0.5)
# From four addresses: one address may hold only 16.
held = [connect("127.0.0.%d" % (2 + i // 16)) for i in range(64)]
extra = connect("127.0.0.6")
extra.sendall(b"GET /a/x HTTP/1.0\r\n\r\n")
extra.settimeout(0.8)
try:
    early = extra.recv(100)
except socket.timeout:
    early = None
held[0].close()
extra.settimeout(10)
print("extra", "waits" if early is None else "answered", extra.recv(100).split(b"\r\n")[0].decode())
for s in held:
    s.close()
time.sleep(0.5)
idle = connect()
start = time.monotonic()
try:
    data = idle.recv(100)
except OSError:
    data = b""
print("idle", len(data), int(time.monotonic() - start < 8))
)";

// Six threads from six addresses validate a right password over and over (each a hash, never over a
// budget); meanwhile a 4 MB file is fetched through a small receive buffer, then a small one 128 times on
// one connection (each a turn of the server's poll thread), and the host validates too.
const char* cFloodClient = R"(import http.client, socket, sys, threading, time
port = int(sys.argv[1])
running = True
done = [0]
def validate(source="127.0.0.1"):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=20, source_address=(source, 0))
    c.request("POST", "/accounts/validate", "Name=Flood&Password=secret")
    body = c.getresponse().read()
    c.close()
    return body
def flood(source):
    while running:
        validate(source)
        done[0] += 1
threads = [threading.Thread(target=flood, args=("127.0.0.%d" % (3 + i),)) for i in range(6)]
for t in threads:
    t.start()
time.sleep(0.5)
start = time.monotonic()
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
s.settimeout(20)
s.connect(("127.0.0.1", port))
s.sendall(b"GET /big.bin HTTP/1.0\r\n\r\n")
pieces = []
while True:
    piece = s.recv(65536)
    if not piece:
        break
    pieces.append(piece)
print("big", len(b"".join(pieces).partition(b"\r\n\r\n")[2]), int(time.monotonic() - start < 5))
start = time.monotonic()
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
sizes = set()
for i in range(128):
    conn.request("GET", "/a/x")
    sizes.add(len(conn.getresponse().read()))
print("small", sorted(sizes), int(time.monotonic() - start < 5))
start = time.monotonic()
answer = validate()
print("host", answer[:9].decode(), int(time.monotonic() - start < 2))
running = False
for t in threads:
    t.join()
print("flood", int(done[0] >= 6))
)";

// Lowercase hex, two digits a byte, the same text that Python's bytes.hex() prints, so expected
// bodies compare with the table client's last column; for example "a x" becomes 612078.
std::string Hex(const std::string& text)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Each test gets a fresh tree: a site, an ads folder mounted into it at quorumatic/ads, and an
// outside folder reachable only through a link in ads, with quorweb started on it.
class QuorWebFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-web-files-XXXXXX";
        m_folder = mkdtemp(pattern);
        std::filesystem::create_directories(m_folder + "/site/quorumatic/dispatch/client");
        std::filesystem::create_directories(m_folder + "/site/quorumatic/content/1.1.0/Srf");
        std::filesystem::create_directories(m_folder + "/site/a");
        std::filesystem::create_directories(m_folder + "/ads");
        std::filesystem::create_directories(m_folder + "/outside");
        Write("site/quorumatic/dispatch/client/Dispatch.ini", "[Dispatch]\n");
        Write("site/quorumatic/content/1.1.0/Srf/ChatBox.srf", "chat box");
        Write("site/a/x", "a x");
        Write("ads/Sponsor1.srf", "sponsor one");
        Write("outside/secret", "secret");
        // Leak.srf leads out of every served folder and Across.srf, by a relative path, from the
        // mount into the site; the target test expects 404 for both.
        std::filesystem::create_symlink(m_folder + "/outside/secret", m_folder + "/ads/Leak.srf");
        std::filesystem::create_symlink("../site/a/x", m_folder + "/ads/Across.srf");
        Write("table.py", cTableClient);
        Write("raw.py", cRawClient);
        m_server = std::make_unique<QuorWebProcess>(QUORWEB_PATH, m_folder + "/accounts");
        // The mount maps the target prefix quorumatic/ads onto the ads folder outside --site, so
        // plain /ads is not found; under this --idle value the peers test expects an idle
        // connection ended within 8 seconds.
        m_server->AddArguments(
            {"--site", m_folder + "/site", "--mount", "quorumatic/ads=" + m_folder + "/ads", "--idle", "2"});
        // A failed start is a fatal failure in SetUp, so gtest skips the test body and the
        // server's error is shown.
        ASSERT_TRUE(m_server->Start()) << m_server->Error();
    }
    void TearDown() override
    {
        m_server.reset();
        std::filesystem::remove_all(m_folder);
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_folder + "/" + name, std::ios::binary) << text;
    }
    // Runs a shell command and returns its standard output only; standard error passes through to
    // the test's own, and a failed popen gives an empty string, which no expectation matches.
    std::string Run(const std::string& command)
    {
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return output;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
        return output;
    }
    // The port the started server reports, as text for the client scripts' command lines.
    std::string Port() const { return std::to_string(m_server->Port()); }

    std::string m_folder;
    std::unique_ptr<QuorWebProcess> m_server;
};
} // namespace

TEST_F(QuorWebFiles, TargetsResolveByTheClientsRulesAndStayInsideTheirMounts)
{
    struct Case
    {
        const char* target;
        int status;
        const char* body;
    };
    // Double slashes collapse, a backslash parts like a slash, names match without regard to case,
    // escaped separators count as separators and the query is dropped; dot segments, NUL, control
    // bytes and cut escapes give 400, while links leaving their folder, folders themselves and an
    // unmounted /ads give 404.
    const Case cases[] = {
        {"//quorumatic/dispatch/client/Dispatch.ini", 200, "[Dispatch]\n"},
        {"/quorumatic/ads\\Sponsor1.srf", 200, "sponsor one"},
        {"/QUORUMATIC/content/1.1.0/srf\\CHATBOX.SRF", 200, "chat box"},
        {"/quorumatic%2Fads%5csponsor1.srf?ignored=1", 200, "sponsor one"},
        {"/../etc/passwd", 400, nullptr},
        {"/a/%2e%2e/%2e%2e/x", 400, nullptr},
        {"/a\\..\\..\\x", 400, nullptr},
        {"/a/./x", 400, nullptr},
        {"/a/x%00", 400, nullptr},
        {"/a/x%1f", 400, nullptr},
        {"/a/x%4", 400, nullptr},
        {"/quorumatic/ads/Leak.srf", 404, nullptr},
        {"/quorumatic/ads/Across.srf", 404, nullptr},
        {"/quorumatic/ads/", 404, nullptr},
        {"/quorumatic/dispatch", 404, nullptr},
        {"/ads/Sponsor1.srf", 404, nullptr},
        {"/quorumatic/dispatch/client/Missing.ini", 404, nullptr},
    };
    // One target a line with a final newline; the client splits on newlines and drops the empty
    // last piece.
    std::string targets;
    for (const Case& c : cases)
        targets += std::string(c.target) + "\n";
    Write("targets", targets);
    // The table client fetches all targets on one connection and prints one line each, in case
    // order.
    std::istringstream lines(
        Run("python3 " + m_folder + "/table.py " + Port() + " " + m_folder + "/targets"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        int status = 0, lengthMatches = 0, headFits = 0;
        std::string body;
        // The three numbers, then the rest of the line, which keeps the space before the hex body;
        // a 404 body is read but not compared.
        lines >> status >> lengthMatches >> headFits;
        std::getline(lines, body);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(lengthMatches, 1);
        EXPECT_EQ(headFits, 1);
        if (c.body)
        {
            EXPECT_EQ(body, " " + Hex(c.body));
        }
    }
    std::string log = m_server->Log();
    // The log records the target as the client sent it, backslash included, with the status.
    EXPECT_NE(log.find("quorweb: GET /quorumatic/ads\\Sponsor1.srf 200"), std::string::npos) << log;
}

TEST_F(QuorWebFiles, HeadOtherMethodsKeepAliveAndTheLimitOnHeads)
{
    std::string raw = "python3 " + m_folder + "/raw.py " + Port();
    // The raw client prints only each answer's first line and does not wait for a body after HEAD.
    EXPECT_EQ(Run(raw + " 'HEAD /a/x HTTP/1.0\\n\\n'"), "HTTP/1.0 200 OK\n");
    EXPECT_EQ(Run(raw + " 'GET /a/x HTTP/1.0\\n\\n'"), "HTTP/1.0 200 OK\n");
    EXPECT_EQ(Run(raw + " 'DELETE /a/x HTTP/1.1\\nHost: x\\n\\n'"), "HTTP/1.1 405 Method Not Allowed\n");
    // Two requests on one connection, in either version (the old one when it asks for keep-alive).
    EXPECT_EQ(Run(raw + " 'GET /a/x HTTP/1.1\\nHost: x\\n\\n' 'GET /quorumatic/ads/Sponsor1.srf "
                        "HTTP/1.1\\nHost: x\\n\\n'"),
              "HTTP/1.1 200 OK\nHTTP/1.1 200 OK\n");
    // An HTTP/1.0 request with Connection: Keep-Alive keeps the connection, and one without it,
    // even answered with 404, closes it, so the fourth request finds it closed.
    EXPECT_EQ(Run(raw +
                  " 'HEAD /a/x HTTP/1.0\\nConnection: Keep-Alive\\n\\n' 'GET /a/x HTTP/1.0\\nConnection: "
                  "Keep-Alive\\n\\n' 'GET /nothing HTTP/1.0\\n\\n' 'GET /a/x HTTP/1.0\\n\\n'"),
              "HTTP/1.0 200 OK\nHTTP/1.0 200 OK\nHTTP/1.0 404 Not Found\nclosed\n");
    // A 10 KB request line is refused and the connection closed.
    std::string output = Run(raw + " 'GET /" + std::string(10240, 'a') +
                             " HTTP/1.1\\nHost: x\\n\\n' 'GET /a/x HTTP/1.1\\nHost: x\\n\\n'");
    // Any 4xx status passes; the second request must find the connection closed.
    EXPECT_TRUE(output.rfind("HTTP/1.1 4", 0) == 0) << output;
    EXPECT_NE(output.find("\nclosed\n"), std::string::npos) << output;
}

// NormalizedText returns the cleaned path, or an empty string for a refusal; three dots is a name
// and stays, the query is cut before any check so its dots do no harm, while an escaped dot still
// forms a refused dot segment.
TEST(SiteFiles, EveryTargetIsCleanedOrRefused)
{
    struct Case
    {
        const char* target;
        const char* clean; // empty: refused
    };
    const Case cases[] = {
        {"//a//b/", "/a/b"}, {"\\a\\b", "/a/b"}, {"/a%2fb", "/a/b"}, {"/a?b=..", "/a"},
        {"/", "/"},          {"/a/../b", ""},    {"/a/%2E", ""},     {"/a/%", ""},
        {"/a/%zz", ""},      {"/a\x7f", ""},     {"/a%0a", ""},      {"/...", "/..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(SiteFiles::NormalizedText(c.target), c.clean);
    }
}

TEST_F(QuorWebFiles, SlowAndSilentPeersHoldUpNobodyAndLimitsHold)
{
    std::string big(4 * 1024 * 1024, '\0');
    // Bytes vary with the offset rather than repeating one value; the client checks only status,
    // length and time.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + (i >> 12));
    Write("site/big.bin", big);
    Write("peers.py", cPeersClient);
    // The big file arrives complete within 5 s beside the silent and slow peers, the 65th
    // connection gets no answer within 0.8 s but then a 200, and the idle connection gives no data
    // and ends within 8 s.
    EXPECT_EQ(Run("python3 " + m_folder + "/peers.py " + Port()),
              "big 200 4194304 1\nextra waits HTTP/1.0 200 OK\nidle 0 1\n");
}

TEST_F(QuorWebFiles, FilesAndTheHostsChecksAreServedDuringAFloodOfPasswordChecks)
{
    // Registers the account that the flood threads and the host check validate.
    ASSERT_EQ(m_server->Post("/accounts/register", "Email=f@x.org&Name=Flood&Password=secret"), "Result=0");
    std::string big(4 * 1024 * 1024, 'b');
    Write("site/big.bin", big);
    Write("flood.py", cFloodClient);
    // small [3] means all 128 answers carried the 3-byte body of site/a/x; host Result=0& is the
    // start of the final validation, answered within 2 s; flood 1 means the six threads finished
    // at least six validations together.
    EXPECT_EQ(Run("python3 " + m_folder + "/flood.py " + Port()),
              "big 4194304 1\nsmall [3] 1\nhost Result=0& 1\nflood 1\n");
}
