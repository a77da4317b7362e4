// Screen doubles for the UI manager.
#include "ScreenDoubles.h"
#include "RecordingUser.h"

namespace
{
// A 40-byte xObject, zero-filled, that a double allocates on its start so memory tracking sees
// growth; the double's destructor frees each one, so none outlives the double.
struct Leak : xObject
{
    char bytes[40] = {};
};

// The waiting screen answers the current state while another screen is up, so it takes events at once.
bool HoldsParentEvents(UIScreenId id)
{
    // The nine ids listed take their parent's events straight through EventHandler::Post. Every
    // other id goes through MyEventHandler::Post.
    switch (id)
    {
    case eScreenWaiting:
    case eScreenChatBox:
    case eScreenPlayerList:
    case eScreenControlPanel:
    case eScreenRoomChooser:
    case eScreenInstructions:
    case eScreenIntroduction:
    case eScreenSponsorAd:
    case eScreenJovium:
        return false;
    default:
        return true;
    }
}
} // namespace

ScreenDouble::ScreenDouble(EventHandler* pParent, UIScreenId screenId, int16_t baseDepth,
                           ScreenDoubleFactory& factory)
    : MyEventHandler(pParent), id(screenId), depth(baseDepth), m_factory(factory),
      m_holdsParentEvents(HoldsParentEvents(screenId))
{
    SetName(UIManager::ScreenName(id));
    // Registers under its id and overwrites any double already there, so Live(id) always names the
    // newest double of that screen.
    m_factory.live[id] = this;
    m_factory.log.push_back(std::string(UIManager::ScreenName(id)) + " create");
}

ScreenDouble::~ScreenDouble()
{
    // Each pointer is cast back to Leak, the type it was allocated as, before it is deleted.
    for (xObject* pLeak : m_leaks)
        delete static_cast<Leak*>(pLeak);
    // The slot is cleared only if it still names this double, so deleting an older double of the
    // same id leaves a newer one registered.
    if (m_factory.live[id] == this)
        m_factory.live[id] = nullptr;
    m_factory.log.push_back(std::string(UIManager::ScreenName(id)) + " delete");
}

int16_t ScreenDouble::Post(const Event& event)
{
    return m_holdsParentEvents ? MyEventHandler::Post(event) : EventHandler::Post(event);
}

int16_t ScreenDouble::Handle(Event& event)
{
    // Lines read "<screen> <event type>", then the parameters if DescribeParams gives any, so
    // tests can match an exact line with Count or a fragment with Lines.
    std::string line = std::string(UIManager::ScreenName(id)) + " " + event.GetTypeName();
    const std::string params = DescribeParams(event);
    if (!params.empty())
        line += " " + params;
    m_factory.log.push_back(line);
    if (event.GetType() == ET_Startup)
    {
        // Besides turning active, the start allocates leakOnStart[id] Leak objects; with 3, the
        // screen holds three more tracked objects than when it started.
        SetActive(1);
        for (int i = 0; i < m_factory.leakOnStart[id]; ++i)
            m_leaks.push_back(xNew Leak);
    }
    else if (event.GetType() == ET_Shutdown)
    {
        // Arms the countdown that HandleEvents runs down. With exitPasses 0, Answer runs inside
        // this Handle, in the same pass.
        m_answerIn = m_factory.exitPasses;
        if (m_answerIn == 0)
            Answer();
    }
    // Every event, start and stop included, still reaches the base handler after it is logged.
    return MyEventHandler::Handle(event);
}

void ScreenDouble::HandleEvents()
{
    MyEventHandler::HandleEvents();
    // The count only moves while it is positive, and -1 means no stop is pending. With exitPasses
    // 2, Handle sets it to 2, the next pass makes it 1, and the pass after that makes it 0 and
    // answers.
    if (m_answerIn > 0 && --m_answerIn == 0)
        Answer();
}

void ScreenDouble::Answer()
{
    // Resetting to -1 keeps later passes from answering a second time. Finish goes through here
    // too, even when no stop came.
    m_answerIn = -1;
    SetActive(0);
    // A double with no parent goes inactive without telling anyone.
    if (GetParent())
        PostTo(GetParent(), ET_ShutdownDone);
}

void ScreenDouble::Finish() { Answer(); }

void ScreenDouble::Flush()
{
    m_factory.log.push_back(std::string(UIManager::ScreenName(id)) + " flush");
    MyEventHandler::Flush();
}

EventHandler* ScreenDoubleFactory::Make(EventHandler* pParent, UIScreenId id, int16_t depth)
{
    // A missing screen yields null, which the UI manager must take as a screen this build lacks.
    if (missing[id])
        return nullptr;
    return new ScreenDouble(pParent, id, depth, *this);
}

EventHandler* ScreenDoubleFactory::CreateChatBox(EventHandler* p, int16_t d)
{
    return Make(p, eScreenChatBox, d);
}
EventHandler* ScreenDoubleFactory::CreatePlayerList(EventHandler* p, int16_t d, const char* nickname)
{
    // A null nickname is stored as an empty string.
    playerListNickname = nickname ? nickname : "";
    return Make(p, eScreenPlayerList, d);
}
EventHandler* ScreenDoubleFactory::CreateRoomChooser(EventHandler* p, int16_t d)
{
    return Make(p, eScreenRoomChooser, d);
}
EventHandler* ScreenDoubleFactory::CreateInstructions(EventHandler* p)
{
    // Screens created without a depth get 0 from Make's default.
    return Make(p, eScreenInstructions);
}
EventHandler* ScreenDoubleFactory::CreateIntroduction(EventHandler* p)
{
    return Make(p, eScreenIntroduction);
}
EventHandler* ScreenDoubleFactory::CreateWaitingToPlay(EventHandler* p) { return Make(p, eScreenWaiting); }
EventHandler* ScreenDoubleFactory::CreateStartingGame(EventHandler* p) { return Make(p, eScreenStarting); }
EventHandler* ScreenDoubleFactory::CreateComposition(EventHandler* p) { return Make(p, eScreenComposition); }
EventHandler* ScreenDoubleFactory::CreateVoting(EventHandler* p) { return Make(p, eScreenVoting); }
EventHandler* ScreenDoubleFactory::CreateCategories(EventHandler* p) { return Make(p, eScreenCategories); }
EventHandler* ScreenDoubleFactory::CreateAds(EventHandler* p, int16_t d) { return Make(p, eScreenAds, d); }
EventHandler* ScreenDoubleFactory::CreateSponsorAd(EventHandler* p, int16_t d)
{
    return Make(p, eScreenSponsorAd, d);
}
EventHandler* ScreenDoubleFactory::CreateJovium(EventHandler* p) { return Make(p, eScreenJovium); }
EventHandler* ScreenDoubleFactory::CreateFaceoffSegue(EventHandler* p)
{
    return Make(p, eScreenFaceoffSegue);
}
EventHandler* ScreenDoubleFactory::CreateFaceoffRules(EventHandler* p)
{
    return Make(p, eScreenFaceoffRules);
}
EventHandler* ScreenDoubleFactory::CreateFaceoffVoting(EventHandler* p)
{
    return Make(p, eScreenFaceoffVoting);
}
EventHandler* ScreenDoubleFactory::CreateFaceoffSummary(EventHandler* p)
{
    return Make(p, eScreenFaceoffSummary);
}
EventHandler* ScreenDoubleFactory::CreateControlPanel(EventHandler* p, int16_t d)
{
    return Make(p, eScreenControlPanel, d);
}

bool ScreenDoubleFactory::IsInputOpen(const EventHandler* pScreen)
{
    const auto* pDouble = dynamic_cast<const ScreenDouble*>(pScreen);
    // Gives false for null and for any handler that is not a ScreenDouble.
    return pDouble && pDouble->inputOpen;
}

std::vector<std::string> ScreenDoubleFactory::Lines(const std::string& what) const
{
    std::vector<std::string> found;
    // Matches a substring anywhere in the line. Count, below, needs the whole line to be equal.
    for (const std::string& line : log)
        if (line.find(what) != std::string::npos)
            found.push_back(line);
    return found;
}

int ScreenDoubleFactory::Count(const std::string& line) const
{
    int n = 0;
    for (const std::string& l : log)
        n += l == line;
    return n;
}
