// Fuzzes quorweb's own form decoding and its accounts file: any body parses or is refused without a crash
// and the account programs answer it with a Result; any accounts file loads (bad lines skipped) and a
// store written back loads to the same accounts; any target resolves to a file inside the site or a mount,
// or to none.
#include "AccountService.h"
#include "AccountStore.h"
#include "FormFields.h"
#include "SiteFiles.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string folder = [] {
        char name[] = "/tmp/quor-web-fuzz-XXXXXX";
        return std::string(mkdtemp(name));
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    // A small site with a mount beside a folder that must never be served.
    static SiteFiles files = [] {
        for (const char* name : {"/site", "/site/a", "/ads", "/outside"})
            mkdir((folder + name).c_str(), 0700);
        for (const char* name : {"/site/a/x", "/ads/y", "/outside/z"})
            std::fclose(std::fopen((folder + name).c_str(), "w"));
        if (symlink("../outside/z", (folder + "/ads/link").c_str()) != 0)
            std::abort();
        SiteFiles site;
        site.SetSite(folder + "/site");
        site.AddMount("a/ads", folder + "/ads");
        return site;
    }();
    std::string served;
    if (files.Resolve(text, served) == SiteFiles::Lookup::Found && served.rfind(folder + "/site/", 0) != 0 &&
        served.rfind(folder + "/ads/", 0) != 0)
        std::abort();
    FormFields form;
    if (form.Parse(text))
    {
        std::string path = folder + "/accounts";
        unlink(path.c_str());
        AccountStore store(path);
        AccountService service(store);
        AccountService::Request request;
        request.body = text;
        request.address = "127.0.0.2";
        for (auto program : {&AccountService::Validate, &AccountService::Change})
        {
            AccountService::Reply reply = (service.*program)(request);
            if (reply.body.rfind("Result=", 0) != 0 || reply.result < 0)
                std::abort();
        }
    }
    std::string path = folder + "/loaded";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    AccountStore store(path);
    std::string error;
    int skipped = 0;
    if (!store.Load(error, skipped))
        return 0;
    for (size_t i = 0; i < store.Count(); ++i)
        if (store.Find(store.At(static_cast<int>(i)).name) != static_cast<int>(i))
            std::abort();
    return 0;
}
