// quorweb: the account and file server for tests and the local run. Serves the validate, register and
// change programs and the files of the site folder and its mounts on 127.0.0.1 (and on the --listen
// address), and prints the port it listens on as its first line. Its log goes to standard error, or to
// the --log file, which is kept to two files of --log-limit bytes (10 MB). With --status-file (one per game
// host) it serves the network's status at /status (HTML) and /status.json, to this machine only unless
// --listen is given. With --tls-key and --tls-cert (owner-only PEM files) it also serves HTTPS on
// --tls-port, prints that port after the first one, and then serves the --listen address over HTTPS only:
// plain HTTP stays on loopback.
// Usage: quorweb --accounts FILE [--port N] [--listen ADDRESS] [--words FILE] [--validate PATH]
//                [--register PATH] [--change PATH] [--site FOLDER] [--mount PREFIX=FOLDER]... [--idle
//                SECONDS] [--log FILE] [--log-limit BYTES] [--status-file FILE]...
//                [--tls-port N --tls-key FILE --tls-cert FILE]
#include "AccountService.h"
#include "AccountStore.h"
#include "FormFields.h"
#include "PrivateFile.h"
#include "QuorWebServer.h"
#include "RotatingLogFile.h"
#include "SiteFiles.h"
#include "StatusPage.h"
#include "ToolOptions.h"
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const char cUsage[] = "usage: quorweb --accounts FILE [--port N] [--listen ADDRESS] [--words FILE] "
                      "[--validate PATH] [--register PATH] [--change PATH] [--site FOLDER] "
                      "[--mount PREFIX=FOLDER]... [--idle SECONDS] [--log FILE] [--log-limit BYTES] "
                      "[--status-file FILE]... [--tls-port N --tls-key FILE --tls-cert FILE]\n"
                      "  --status-file FILE  a game host's status file (repeatable): the rooms, players and\n"
                      "                      phases at /status and /status.json, for 127.0.0.1 only\n"
                      "                      unless --listen is given\n";
int Usage() { return ToolUsageError("quorweb", cUsage); }

// A whole number option value within [low, high]; false when it is not one.
bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    if (errno || text.empty() || *end || number < low || number > high)
        return false;
    value = number;
    return true;
}

QuorWebServer::PostHandler Program(
    AccountService& service, AccountService::Reply (AccountService::*program)(const AccountService::Request&))
{
    return [&service, program](const QuorWebServer::PostRequest& request) {
        return (service.*program)(request);
    };
}
} // namespace

int main(int argc, char** argv)
{
    std::string accounts, words, listen, logFile,
        validate = "/accounts/validate", registration = "/accounts/register", change = "/accounts/change";
    if (int answer = ToolAnswerStandardOption(argc, argv, "quorweb", cUsage); answer >= 0)
        return answer;
    long port = 0, tlsPort = 0;
    std::string tlsKey, tlsCertificate;
    long idle = QuorWebServer::cIdleSeconds;
    long logLimit = RotatingLogFile::cRotateBytes;
    SiteFiles files;
    std::vector<std::string> statusFiles;
    for (int i = 1; i < argc; ++i)
    {
        std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        std::string value = argv[++i];
        if (option == "--accounts")
            accounts = value;
        else if (option == "--port")
        {
            if (!ParseNumber(value, 0, 65535, port))
                return Usage();
        }
        else if (option == "--tls-port")
        {
            if (!ParseNumber(value, 0, 65535, tlsPort))
                return Usage();
        }
        else if (option == "--tls-key")
            tlsKey = value;
        else if (option == "--tls-cert")
            tlsCertificate = value;
        else if (option == "--listen")
        {
            unsigned char address[16];
            if (inet_pton(AF_INET, value.c_str(), address) != 1 &&
                inet_pton(AF_INET6, value.c_str(), address) != 1)
                return Usage();
            listen = value;
        }
        else if (option == "--idle")
        {
            if (!ParseNumber(value, 1, 3600, idle))
                return Usage();
        }
        else if (option == "--log")
            logFile = value;
        else if (option == "--log-limit")
        {
            if (!ParseNumber(value, 1024, 1024L * 1024 * 1024, logLimit))
                return Usage();
        }
        else if (option == "--site")
            files.SetSite(value);
        else if (option == "--mount")
        {
            size_t equals = value.find('=');
            if (equals == std::string::npos ||
                !files.AddMount(value.substr(0, equals), value.substr(equals + 1)))
                return Usage();
        }
        else if (option == "--words")
            words = value;
        else if (option == "--status-file")
            statusFiles.push_back(value);
        else if (option == "--validate")
            validate = value;
        else if (option == "--register")
            registration = value;
        else if (option == "--change")
            change = value;
        else
            return Usage();
    }
    if (accounts.empty() || tlsKey.empty() != tlsCertificate.empty())
        return Usage();
    // A write over a file-size limit fails with an error instead of ending the server.
    std::signal(SIGXFSZ, SIG_IGN);
    RotatingLogFile log;
    if (!log.Open(logFile, logLimit))
    {
        std::fprintf(stderr, "quorweb: cannot write %s\n", logFile.c_str());
        return 1;
    }

    AccountStore store(accounts);
    std::string error;
    int skipped = 0;
    if (!store.Load(error, skipped))
    {
        log.Printf("quorweb: cannot read %s: %s", accounts.c_str(), error.c_str());
        return 1;
    }
    if (skipped)
        log.Printf("quorweb: %d lines of %s are not accounts and were skipped", skipped, accounts.c_str());
    AccountService service(store);
    if (!words.empty())
    {
        std::ifstream in(words);
        std::vector<std::string> list;
        for (std::string line; std::getline(in, line);)
            list.push_back(line);
        service.AddWords(list);
    }

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    QuorWebServer server;
    server.SetFiles(&files);
    server.SetLog(&log);
    server.SetIdleSeconds(static_cast<unsigned>(idle));
    server.AddPost(validate, Program(service, &AccountService::Validate));
    server.AddPost(registration, Program(service, &AccountService::Register));
    server.AddPost(change, Program(service, &AccountService::Change));
    if (!statusFiles.empty())
    {
        // Other machines see the status only when quorweb serves them at all.
        bool hostOnly = listen.empty();
        server.AddPage(
            "/status",
            [&statusFiles] {
                return QuorWebServer::Page{
                    "text/html; charset=utf-8",
                    StatusPage::Html(StatusPage::Read(statusFiles), std::time(nullptr))};
            },
            hostOnly);
        server.AddPage(
            "/status.json",
            [&statusFiles] {
                return QuorWebServer::Page{
                    "application/json", StatusPage::Json(StatusPage::Read(statusFiles), std::time(nullptr))};
            },
            hostOnly);
    }
    // With TLS, other machines get HTTPS only.
    bool tls = !tlsKey.empty();
    std::string keyPem, certificatePem;
    for (auto [path, text] : {std::pair{&tlsKey, &keyPem}, std::pair{&tlsCertificate, &certificatePem}})
        if (tls && PrivateFile::Read(*path, *text, error) != PrivateFile::eRead)
        {
            log.Printf("quorweb: %s", error.c_str());
            return 1;
        }
    if (!server.Start(static_cast<uint16_t>(port), tls ? "" : listen))
    {
        log.Printf("quorweb: cannot listen on 127.0.0.1%s%s port %ld", listen.empty() ? "" : " and ",
                   listen.c_str(), port);
        return 1;
    }
    if (tls && !server.StartTls(static_cast<uint16_t>(tlsPort), listen, keyPem, certificatePem))
    {
        log.Printf("quorweb: cannot serve HTTPS on 127.0.0.1%s%s port %ld", listen.empty() ? "" : " and ",
                   listen.c_str(), tlsPort);
        server.Stop();
        return 1;
    }
    if (tls)
        std::printf("%u %u\n", server.Port(), server.TlsPort());
    else
        std::printf("%u\n", server.Port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    server.Stop();
    return 0;
}
