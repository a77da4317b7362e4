// The registry: the start-up table's order and handles, names and type codes, queries and misuse reports.
#include "GameClient/Resource/ResourceService.h"
#include "LockerDouble.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Walks every handle in order and collects the IDs of the children of the named file. If the file
// is not found, the parent is cResNone; the second test then keeps top-level entries, whose parent
// is also cResNone, out of the result.
std::vector<int32_t> ChildIds(const ResourceService& service, const char* file)
{
    ResourceHandle parent = service.FindResource(file, cResTypeSrfFile);
    std::vector<int32_t> ids;
    for (ResourceHandle h = 0; h < service.GetCount(); ++h)
        if (service.GetParent(h) == parent && parent != cResNone)
            ids.push_back(ResourceService::NameToId(service.GetName(h).c_str()));
    return ids;
}

// Both ends are included; if first is greater than last, the result is empty.
std::vector<int32_t> IdRun(int32_t first, int32_t last)
{
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Joins the parts in the order given.
std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts)
{
    std::vector<int32_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
} // namespace

TEST(ResourceRegistry, StartUpTableHasItsHandlesInOrder)
{
    ResourceService service(nullptr);
    ASSERT_EQ(ResourceService::Get(), &service);
    // 3 plain files, 56 SRF files and 152 children make 211 handles, numbered 0 through 210.
    ASSERT_EQ(service.GetCount(), 3 + 56 + 152);

    struct Expected
    {
        ResourceHandle handle;
        const char* name;
        const char* type;
        const char* path;
        ResourceHandle parent;
    };
    // Children have empty paths and name a base-level SRF file as their parent. File paths use
    // backslashes.
    const Expected table[] = {
        {0, "QuorUpd", "File", "QuorUpd", cResNone},
        {1, "Quor____.ttf", "File", "Fonts\\Quor____.ttf", cResNone},
        {2, "Quorsb__.ttf", "File", "Fonts\\Quorsb__.ttf", cResNone},
        {3, "ChatBox.srf", "SrfFile", "Srf\\ChatBox.srf", cResNone},
        {14, "QuorBet.srf", "SrfFile", "Srf\\QuorBet.srf", cResNone},
        {34, "FOVote.srf", "SrfFile", "Srf\\FOVote.srf", cResNone},
        {35, "MComp.srf", "SrfFile", "Music\\MComp.srf", cResNone},
        {44, "Sfx.srf", "SrfFile", "Sfx\\Sfx.srf", cResNone},
        {45, "VComp.srf", "SrfFile", "Voice\\VComp.srf", cResNone},
        {55, "Numbers.srf", "SrfFile", "Voice\\Numbers.srf", cResNone},
        {56, "Filter.srf", "SrfFile", "Filter\\Filter.srf", cResNone},
        {57, "RegFilter.srf", "SrfFile", "Filter\\RegFilter.srf", cResNone},
        {58, "Jovium.srf", "SrfFile", "Srf\\Jovium.srf", cResNone},
        {59, "<24300>", "off4", "", 14},
        {60, "<600>", "off4", "", 58},
        {61, "<7010>", "off4", "", 21},
        {74, "<26000>", "off4", "", 12},
        {75, "<10000>", "off4", "", 3},
        {91, "<23000>", "off4", "", 9},
        {92, "<3000>", "Mn01", "", 35},
        {210, "<1000>", "Text", "", 56},
    };
    for (const Expected& e : table)
    {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(service.GetName(e.handle), e.name);
        EXPECT_EQ(service.GetType(e.handle), e.type);
        EXPECT_EQ(service.GetPath(e.handle), e.path);
        EXPECT_EQ(service.GetParent(e.handle), e.parent);
        // Every entry starts with no update path and no locks.
        EXPECT_EQ(service.GetUpdatePath(e.handle), "");
        EXPECT_EQ(service.GetLockCount(e.handle), 0);
    }

    // Children follow the table's order, not ID order: Sfx gives 2000 and 2014 first, then 2001 to
    // 2008, then 2020.
    EXPECT_EQ(ChildIds(service, "Sfx.srf"),
              Join({{2000, 2014}, IdRun(2001, 2008), {2020}, IdRun(2009, 2013), IdRun(2015, 2019)}));
    EXPECT_EQ(ChildIds(service, "VChoose.srf"), Join({{1216, 1217}, IdRun(1221, 1225), IdRun(1243, 1248)}));
    EXPECT_EQ(ChildIds(service, "VInst.srf"), Join({{1249}, IdRun(1218, 1220), IdRun(1233, 1242)}));
    EXPECT_EQ(ChildIds(service, "VVote.srf"), Join({{1204, 1205, 1212, 1213, 1214, 1227, 1228, 1232}}));
    EXPECT_EQ(ChildIds(service, "Numbers.srf"),
              Join({IdRun(1101, 1120), {1130, 1140, 1150, 1160, 1170, 1180, 1190, 1199}}));
    // A file with no children gives an empty list.
    EXPECT_EQ(ChildIds(service, "RegFilter.srf"), std::vector<int32_t>{});

    EXPECT_EQ(service.FindResource("ChatBox.srf", "SrfFile"), 3);
    // A lookup must match both the name and the type.
    EXPECT_EQ(service.FindResource("ChatBox.srf", "File"), cResNone);
    EXPECT_EQ(service.FindResource("<10000>", "off4"), 75);
    // FindByType gives the first handle of a type, and FindNext steps to the next handle of that
    // type. 58 is the last SrfFile, and 210 is the only Text entry.
    EXPECT_EQ(service.FindByType("SrfFile"), 3);
    EXPECT_EQ(service.FindNext(58), cResNone);
    EXPECT_EQ(service.FindByType("Text"), 210);
    EXPECT_EQ(service.FindNext(210), cResNone);
    EXPECT_EQ(service.FindNext(3), 4);
    // A type with no entries gives cResNone.
    EXPECT_EQ(service.FindByType("snd "), cResNone);

    std::vector<std::string> log;
    LockerDouble controller("controller", log);
    // The controller's two File entries are added after the table, at handles 211 and 212, debug
    // first.
    service.AddControllerResources(&controller);
    EXPECT_EQ(service.FindResource("Quorumatic(debug)", "File"), 211);
    EXPECT_EQ(service.FindResource("Quorumatic", "File"), 212);
}

TEST(ResourceRegistry, OnlyOneServiceAndTheAccessorFollowsIt)
{
    // The accessor is null when no service exists.
    EXPECT_EQ(ResourceService::Get(), nullptr);
    {
        ResourceService first(nullptr);
        TraceCapture trace;
        long before = xAssertFailureCount();
        {
            // A second service raises one assertion and does not replace the accessor. Its
            // destruction leaves the accessor on the first service.
            ResourceService second(nullptr);
            EXPECT_EQ(xAssertFailureCount(), before + 1);
            EXPECT_TRUE(trace.Contains("Error: Only one ResourceService can be created"));
            EXPECT_EQ(ResourceService::Get(), &first);
        }
        EXPECT_EQ(ResourceService::Get(), &first);
        // The service's own name is built from its serial number.
        EXPECT_EQ(first.GetName(), "ResourceService(" + std::to_string(first.GetSerial()) + ")");
    }
    EXPECT_EQ(ResourceService::Get(), nullptr);
}

TEST(ResourceRegistry, NamesAndTypeCodes)
{
    // Negative IDs keep their sign inside the angle brackets.
    EXPECT_EQ(ResourceService::IdToName(10000), "<10000>");
    EXPECT_EQ(ResourceService::IdToName(-5), "<-5>");
    struct NameCase
    {
        const char* name;
        int32_t id;
    };
    // A name without angle brackets, an empty name, or a null pointer gives -1. Values past the
    // int32 range are clamped: <99999999999> gives INT32_MAX.
    const NameCase names[] = {{"<10000>", 10000},
                              {"<-5>", -5},
                              {"ChatBox.srf", -1},
                              {"", -1},
                              {"<0>", 0},
                              {"<2147483647>", 2147483647},
                              {"<-2147483648>", INT32_MIN},
                              {"<99999999999>", INT32_MAX}};
    for (const NameCase& c : names)
        EXPECT_EQ(ResourceService::NameToId(c.name), c.id) << c.name;
    EXPECT_EQ(ResourceService::NameToId(nullptr), -1);

    struct TypeCase
    {
        const char* name;
        uint32_t code;
    };
    // Only the type names listed with nonzero codes convert. "snd" without its trailing space, the
    // registry type "SrfFile", "STR " and "" all give 0.
    const TypeCase types[] = {{"off4", 0x6F666634}, {"Mn01", 0x4D6E3031}, {"snd ", 0x736E6420},
                              {"Text", 0x54657874}, {"Ver ", 0x56657220}, {"snd", 0},
                              {"SrfFile", 0},       {"STR ", 0},          {"", 0}};
    for (const TypeCase& c : types)
        EXPECT_EQ(ResourceService::TypeNameToCode(c.name), c.code) << c.name;
}

TEST(ResourceRegistry, MisuseIsReportedAndCarriesOn)
{
    ResourceService service(nullptr);
    TraceCapture trace;
    struct MisuseCase
    {
        const char* what;
        std::function<void()> act;
        const char* report;
    };
    // Each misuse below is reported and the service carries on. The cases run in array order, and
    // that order matters: 211 is past the end only until the child-of-a-child case, which still
    // adds an entry at 211. AddChildResource takes the ID, the type and the parent handle.
    const MisuseCase cases[] = {
        {"name of -1", [&] { EXPECT_EQ(service.GetName(-1), ""); }, "Error: Invalid Resource Handle."},
        {"type past the end", [&] { EXPECT_EQ(service.GetType(211), ""); },
         "Error: Invalid Resource Handle."},
        {"lock count", [&] { EXPECT_EQ(service.GetLockCount(5000), 0); }, "Error: Invalid Resource Handle."},
        {"find next", [&] { EXPECT_EQ(service.FindNext(-7), cResNone); }, "Error: Invalid Resource Handle."},
        {"child of a bad parent", [&] { EXPECT_EQ(service.AddChildResource(1, "off4", 999), cResNone); },
         "Error: Invalid Resource Handle."},
        {"child of a child", [&] { EXPECT_EQ(service.AddChildResource(5, "off4", 75), 211); },
         "Error: The parent resource must be a base-level resource (e.g. a file)."},
        {"duplicate file", [&] { service.AddResource("ChatBox.srf", "SrfFile", "Srf\\ChatBox.srf"); },
         "Error: A duplicate resource is being added to the ResourceService."},
        {"duplicate child", [&] { service.AddChildResource(10000, "off4", 3); },
         "Error: A duplicate resource is being added to the ResourceService."},
        {"lock without user", [&] { service.Lock(3, nullptr); }, "user != NULL is NOT TRUE"},
        {"unlock without lock", [&] { service.Unlock(3, &service); },
         "Error: The resource being unlocked has not been locked by this event handler."},
        {"update of a child", [&] { service.SetUpdateFile(75, "x"); }, "r->m_Parent == cResNone is NOT TRUE"},
    };
    for (const MisuseCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        trace.Clear();
        long before = xAssertFailureCount();
        c.act();
        // Each case must add exactly one assertion failure. The trace is cleared first, so the
        // report found comes from this case.
        EXPECT_EQ(xAssertFailureCount(), before + 1);
        EXPECT_TRUE(trace.Contains(c.report));
    }
    // None of the misuse left a lock on file 3 or an update path on child 75.
    EXPECT_EQ(service.GetLockCount(3), 0);
    EXPECT_EQ(service.GetUpdatePath(75), "");
}
