// The master/slave pattern of the services, in its table and child forms.
#include "GameClient/Event/EventService.h"
#include "FakeClock.h"
#include "RecordingHandler.h"
#include "TraceCapture.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Both classes are file-level objects shared by every test here, so whichever master is registered
// in pMaster carries over between tests; the deletion test expects deleting a master to reset
// pMaster to null.
ServiceClass sTableClass("TableTestService", "Table Test Service", eServiceTable);
ServiceClass sChildClass("ChildTestService", "Child Test Service", eServiceChild);

// A service whose master records what its slaves hand over and counts initialisations.
class TestService : public EventService
{
public:
    // bMaster picks the role. The tests expect a master to be stored in serviceClass.pMaster, and
    // a slave to be registered with that master.
    TestService(EventHandler* pParent, bool bMaster, ServiceClass& serviceClass)
        : EventService(pParent, bMaster, serviceClass)
    {
    }
    // A slave passes the event to the base Handle, which hands it over to the master. The master
    // records the type and returns 7, so a 7 seen at the sender shows that the event reached the
    // master synchronously.
    int16_t Handle(Event& event) override
    {
        if (!IsMaster())
            return EventService::Handle(event);
        handled.push_back(event.GetType());
        return 7;
    }
    // Event types in the order the master received them. It stays empty on slaves.
    std::vector<uint32_t> handled;
    // Counts InitializeMaster calls. The construction test expects 1 on the master and 0 on the
    // slave after both call Initialize.
    int initialized = 0;

protected:
    void InitializeMaster() override { ++initialized; }
};

// True only when exactly one trace line holds the text in parentheses. For example, "(ERROR: x)"
// on two lines gives n = 2 and the check fails, so a repeated report fails as surely as a missing
// one.
bool ReportedOnce(const TraceCapture& trace, const std::string& text)
{
    int n = 0;
    for (const std::string& line : trace.Lines())
        n += line.find("(" + text + ")") != std::string::npos;
    return n == 1;
}
} // namespace

TEST(Services, MasterAndSlaveConstructionReports)
{
    FakeClock clock;
    TraceCapture trace;
    // A parent is needed because slaves must have one; only the orphan case passes nullptr.
    RecordingHandler root(nullptr, "Root");
    {
        // Built before any master exists, so it reports once at construction. Its destructor still
        // finds no master and reports the deleted-master text.
        TestService early(&root, false, sTableClass);
        EXPECT_TRUE(ReportedOnce(trace, "ERROR: TableTestService master not instantiated yet."));
    }
    EXPECT_TRUE(ReportedOnce(trace, "ERROR: TableTestService master has already been deleted."));

    TestService master(&root, true, sTableClass);
    // A master's name is the class name, "MASTER(", its serial and ")". A slave's name leaves out
    // MASTER.
    EXPECT_EQ(master.GetName(), "TableTestServiceMASTER(" + std::to_string(master.GetSerial()) + ")");
    EXPECT_EQ(sTableClass.pMaster, &master);
    {
        TestService second(&root, true, sTableClass);
        EXPECT_TRUE(ReportedOnce(trace, "ERROR: TableTestService master already instantiated."));
    }
    sTableClass.pMaster = &master; // the second master took the class pointer and gave it up

    // The orphan is reported but still registered. The slave count is 2: the orphan plus the
    // slave.
    TestService orphan(nullptr, false, sTableClass);
    EXPECT_TRUE(ReportedOnce(trace, "ERROR: A TableTestService slave must have a parent."));
    TestService slave(&root, false, sTableClass);
    EXPECT_EQ(slave.GetName(), "TableTestService(" + std::to_string(slave.GetSerial()) + ")");
    EXPECT_EQ(slave.GetMaster(), &master);
    EXPECT_EQ(master.GetSlaveCount(), 2);

    // Initialize on a slave only reports. InitializeMaster runs once, on the master.
    slave.Initialize();
    EXPECT_TRUE(ReportedOnce(trace, "Attention: A TableTestService slave does not get initialized."));
    master.Initialize();
    EXPECT_EQ(master.initialized, 1);
    EXPECT_EQ(slave.initialized, 0);
}

TEST(Services, TableFormHoldsTwentySlaves)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    TestService master(&root, true, sTableClass);
    std::vector<std::unique_ptr<TestService>> slaves;
    // Twenty slaves fill the table without a report.
    for (int i = 0; i < 20; ++i)
        slaves.push_back(std::make_unique<TestService>(&root, false, sTableClass));
    EXPECT_FALSE(trace.Contains("too many"));
    // The twenty-first slave is reported and left unregistered, so the count stays 20 and its
    // GetMaster is null.
    auto extra = std::make_unique<TestService>(&root, false, sTableClass);
    EXPECT_TRUE(ReportedOnce(trace, "ERROR: TableTestService::AddSlave() added too many slaves."));
    EXPECT_EQ(master.GetSlaveCount(), 20);
    EXPECT_EQ(extra->GetMaster(), nullptr);
    // A freed slot is taken by the next slave.
    slaves[3].reset();
    // Destroying slave 3 freed index 3. The new slave takes that index rather than going to the
    // end.
    auto late = std::make_unique<TestService>(&root, false, sTableClass);
    EXPECT_EQ(master.GetSlave(3), late.get());
    // Removing a slave that never registered reports and changes nothing.
    master.RemoveSlave(extra.get());
    EXPECT_TRUE(ReportedOnce(trace, "ERROR: TableTestService::RemoveSlave() couldn't find slave."));
    extra.reset(); // never registered: leaves quietly
    EXPECT_EQ(master.GetSlaveCount(), 20);
}

TEST(Services, ChildFormSlaveHasTwoParentsAndAPassFromEach)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    // Raw new so that the master can be deleted while its slave lives on.
    auto* master = new TestService(&root, true, sChildClass);
    RecordingHandler owner(&root, "Owner");
    // The slave's parent is the owner, yet the master also lists it as child 0, which gives it two
    // parents.
    auto* slave = new TestService(&owner, false, sChildClass);
    EXPECT_EQ(slave->GetParent(), &owner);
    ASSERT_EQ(master->GetChildCount(), 1);
    EXPECT_EQ(master->GetChild(0), slave);
    EXPECT_EQ(owner.GetChild(0), slave);

    // Queued at the slave: delivered by whichever parent's pass comes first, even with the owner frozen.
    owner.SetActive(0);
    // The synchronous startup starts the slave even though the owner is inactive. The posted key
    // then waits in the slave's queue.
    owner.SendTo(slave, ET_Startup);
    owner.PostTo(slave, ET_Key);
    root.HandleEvents();
    // Only ET_Key reaches the master; the startup is not handed over.
    EXPECT_EQ(master->handled, (std::vector<uint32_t>{ET_Key}));

    delete master;
    // Deleting the master reports the active slaves but not the has-children report, and detaches
    // the slave from it.
    EXPECT_TRUE(ReportedOnce(trace, "Attention: There are active ChildTestService slaves for this master."));
    EXPECT_FALSE(trace.Contains("being deleted while it has children"));
    EXPECT_EQ(slave->GetParent(), &owner); // still the owner's child
    EXPECT_EQ(slave->GetMaster(), nullptr);
    // A key posted after the master is gone, with the owner active again, so the next pass reaches
    // the slave.
    owner.PostTo(slave, ET_Key);
    owner.SetActive(1);
    root.HandleEvents(); // nothing to hand over any more, and nothing touches the deleted master
    delete slave;
    EXPECT_TRUE(ReportedOnce(trace, "ERROR: ChildTestService master has already been deleted."));
    // Deleting the slave reports the missing master and removes it from the owner.
    EXPECT_EQ(owner.GetChildCount(), 0);
}

TEST(Services, SlaveStartAndShutdownAnswerTheParent)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    TestService master(&root, true, sTableClass);
    RecordingHandler owner(&root, "Owner");
    TestService slave(&owner, false, sTableClass);

    // A slave that has not started returns 0 and hands nothing to its master.
    EXPECT_EQ(owner.SendTo(&slave, ET_Key), 0); // not started: not handed over
    EXPECT_TRUE(master.handled.empty());
    // ownerGets is what the owner holds after one pass, because the slave's answers are posted,
    // not sent. A null report means no assertion at all.
    struct Step
    {
        uint32_t send;
        const char* report;
        std::vector<uint32_t> ownerGets;
    } steps[] = {
        {ET_Shutdown, "Attention: Table Test Service slave shutdown before startup.", {}},
        {ET_Startup, nullptr, {ET_StartupDone}},
        {ET_Startup, "Attention: Table Test Service slave started up more than once.", {ET_StartupDone}},
        {ET_Shutdown, nullptr, {ET_ShutdownDone}},
    };
    for (const Step& s : steps)
    {
        // The trace and types are cleared per step so that ReportedOnce and the type list see only
        // this step.
        trace.Clear();
        owner.types.clear();
        owner.SendTo(&slave, s.send);
        root.HandleEvents();
        EXPECT_EQ(owner.types, s.ownerGets) << EventTypeName(s.send);
        if (s.report)
            EXPECT_TRUE(ReportedOnce(trace, s.report)) << s.report;
        else
            EXPECT_FALSE(trace.Contains("Assertion Failed")) << EventTypeName(s.send);
    }
    // Starts the slave again after the final shutdown step, since only a started slave hands
    // events over.
    owner.SendTo(&slave, ET_Startup);
    EXPECT_EQ(owner.SendTo(&slave, ET_QuorResponse), 7); // handed synchronously to the master
    EXPECT_EQ(master.handled, (std::vector<uint32_t>{ET_QuorResponse}));
}

TEST(Services, MasterBroadcastReachesEveryStartedSlavesParent)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    TestService master(&root, true, sTableClass);
    RecordingHandler a(&root, "A"), b(&root, "B"), c(&root, "C");
    TestService slaveA(&a, false, sTableClass), slaveB(&b, false, sTableClass),
        slaveC(&c, false, sTableClass);
    a.SendTo(&slaveA, ET_Startup);
    b.SendTo(&slaveB, ET_Startup);
    root.HandleEvents();
    // Drops the ET_StartupDone answers so that only the broadcast is left to compare.
    a.types.clear();
    b.types.clear();

    Event list(ET_PlayerList);
    list.SetParam(0, int32_t{3});
    // The tests expect the post to reach the master's own parent with the master as source, and
    // each started slave's parent with that slave as source.
    master.PostToUsers(list);
    root.HandleEvents();
    EXPECT_EQ(root.types.back(), static_cast<uint32_t>(ET_PlayerList));
    EXPECT_EQ(root.sources.back(), &master);
    EXPECT_EQ(a.types, (std::vector<uint32_t>{ET_PlayerList}));
    EXPECT_EQ(a.sources.back(), &slaveA);
    EXPECT_EQ(b.types, (std::vector<uint32_t>{ET_PlayerList}));
    EXPECT_EQ(b.sources.back(), &slaveB);
    EXPECT_TRUE(c.types.empty()); // not started: its slave posts nothing
}

TEST(Services, MasterDeletedFirstTableForm)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    auto* master = new TestService(&root, true, sTableClass);
    TestService slave(&root, false, sTableClass);
    // The master goes first: the deletion reports its active slaves and clears pMaster.
    delete master;
    EXPECT_TRUE(ReportedOnce(trace, "Attention: This TableTestService has active slaves."));
    EXPECT_EQ(sTableClass.pMaster, nullptr);
    slave.SendTo(&slave, ET_Startup);
    // With no master, the started slave hands nothing over and returns 0.
    EXPECT_EQ(slave.SendTo(&slave, ET_Key), 0);
}
