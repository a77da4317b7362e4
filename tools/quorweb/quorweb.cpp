// quorweb: the account and file server for tests and the local run. Serves the validate, register and
// change programs and the files of the site folder and its mounts on 127.0.0.1 (and on the --listen
// address), and prints the port it listens on as its first line.
// Usage: quorweb --accounts FILE [--port N] [--listen ADDRESS] [--words FILE] [--validate PATH]
//                [--register PATH] [--change PATH] [--site FOLDER] [--mount PREFIX=FOLDER]... [--idle
//                SECONDS]
#include "AccountService.h"
#include "AccountStore.h"
#include "FormFields.h"
#include "QuorWebServer.h"
#include "SiteFiles.h"
#include "ToolOptions.h"
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const char cUsage[] = "usage: quorweb --accounts FILE [--port N] [--listen ADDRESS] [--words FILE] "
                      "[--validate PATH] [--register PATH] [--change PATH] [--site FOLDER] "
                      "[--mount PREFIX=FOLDER]... [--idle SECONDS]\n";
int Usage() { return ToolUsageError("quorweb", cUsage); }

QuorWebServer::PostHandler Form(AccountService& service,
                                std::string (AccountService::*program)(const FormFields&, int&))
{
    return [&service, program](const std::string& body, int& result) {
        FormFields form;
        if (!form.Parse(body))
        {
            result = 14;
            return std::string("Result=14&Detail=0");
        }
        return (service.*program)(form, result);
    };
}
} // namespace

int main(int argc, char** argv)
{
    std::string accounts, words, listen, validate = "/accounts/validate", registration = "/accounts/register",
                                         change = "/accounts/change";
    if (int answer = ToolAnswerStandardOption(argc, argv, "quorweb", cUsage); answer >= 0)
        return answer;
    long port = 0;
    long idle = QuorWebServer::cIdleSeconds;
    SiteFiles files;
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
            char* end = nullptr;
            port = std::strtol(value.c_str(), &end, 10);
            if (*end || port < 0 || port > 65535)
                return Usage();
        }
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
            char* end = nullptr;
            idle = std::strtol(value.c_str(), &end, 10);
            if (*end || idle < 1 || idle > 3600)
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
        else if (option == "--validate")
            validate = value;
        else if (option == "--register")
            registration = value;
        else if (option == "--change")
            change = value;
        else
            return Usage();
    }
    if (accounts.empty())
        return Usage();
    // A write over a file-size limit fails with an error instead of ending the server.
    std::signal(SIGXFSZ, SIG_IGN);

    AccountStore store(accounts);
    std::string error;
    int skipped = 0;
    if (!store.Load(error, skipped))
    {
        std::fprintf(stderr, "quorweb: cannot read %s: %s\n", accounts.c_str(), error.c_str());
        return 1;
    }
    if (skipped)
        std::fprintf(stderr, "quorweb: %d lines of %s are not accounts and were skipped\n", skipped,
                     accounts.c_str());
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
    server.SetIdleSeconds(static_cast<unsigned>(idle));
    server.AddPost(validate, Form(service, &AccountService::Validate));
    server.AddPost(registration, Form(service, &AccountService::Register));
    server.AddPost(change, Form(service, &AccountService::Change));
    if (!server.Start(static_cast<uint16_t>(port), listen))
    {
        std::fprintf(stderr, "quorweb: cannot listen on 127.0.0.1%s%s port %ld\n",
                     listen.empty() ? "" : " and ", listen.c_str(), port);
        return 1;
    }
    std::printf("%u\n", server.Port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    server.Stop();
    return 0;
}
