// The player list panel: its scenes, rows, sort, freeze and counting-up scores.
#include "GameClient/UI/PlayerListUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/TrackingService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Text/TextSlotTable.h"
#include "GameClient/Text/TextStrip.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <string>
#include <utility>


PlayerListUI::PlayerListUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("PlayerListUI");
    SetActive(0);
}

PlayerListUI::~PlayerListUI()
{
    // Each of these is created with xNew in Init and is owned by the panel.
    delete m_pTracking;
    delete m_pDB;
    delete m_pAnim;
}

void PlayerListUI::WidenSlots(int screenWidth)
{
    TextStrip* pText = AnimateService::GetTextStrips();
    // Widening needs a strip, a screen wider than 640 pixels, and a slot table that reaches
    // cLastSlot.
    if (!pText || screenWidth <= 640 || TextSlotTable::Count() <= cLastSlot)
        return;
    const TextSlotRow* table = TextSlotTable::Rows();
    for (int slot = cFirstSlot; slot <= cLastSlot; ++slot)
    {
        const TextSlot* s = pText->GetSlot(slot);
        // Each slot's four sizes as built are compared with its current ones. A slot already
        // widened differs from the table, so it is not widened again.
        const int16_t* built = table[slot].sizes;
        // The strips outlive a rebuild of the show: a slot that is no longer as built has been widened.
        if (!s || !std::equal(built, built + 4, s->sizes))
            continue;
        // Non-zero sizes grow by 2 and zero stays zero: {10,12,0,14} becomes {12,14,0,16}.
        auto wider = [](int16_t size) { return static_cast<int16_t>(size ? size + 2 : 0); };
        pText->SetSizes(slot, wider(built[0]), wider(built[1]), wider(built[2]), wider(built[3]));
    }
}

void PlayerListUI::Init(const char* ownNickname, int rows, int16_t depth)
{
    if (m_pAnim)
    {
        xTrace("ERROR: PlayerListUI::Init() called twice.");
        return;
    }
    m_own = ownNickname ? ownNickname : "";
    // The count is kept within 0..cMaxRows, that is (220 - 193 + 1) / 2 = 14.
    m_visibleRows = std::clamp(rows, 0, cMaxRows);
    m_depth = depth;
    m_pDB = xNew PlayerDBService(this, false);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    // The client area is the animate master's, not the show's 640 x 480.
    int width = 640, height = 480;
    if (AnimateService* pMaster = AnimateService::GetMasterInstance())
    {
        const HandlerRect area = pMaster->GetBounds();
        width = area.right - area.left;
        height = area.bottom - area.top;
    }
    // 1024 x 768 or more gives 15, so sizes 13, 15, 17. 800 x 600 or more gives 9, so 7, 9, 11.
    // Anything else gives 3, so 1, 3, 5.
    const int m = width >= 1024 && height >= 768 ? 15 : width >= 800 && height >= 600 ? 9 : 3;
    m_sizes[0] = m - 2;
    m_sizes[1] = m;
    m_sizes[2] = m + 2;
    WidenSlots(width);
    // The panel is made draggable only when the panel scene has a run area. Otherwise m_pTracking
    // stays null.
    const xRect panel = m_pAnim->GetRunBounds(cScenePanel);
    if (!panel.IsEmpty())
    {
        m_pTracking = xNew TrackingService(this);
        m_pTracking->Init({panel.left, panel.top, panel.right, panel.bottom});
    }
}

void PlayerListUI::Sort(std::vector<Row>& rows, std::vector<int32_t>& times)
{
    // Each pass brings the best remaining row to position i, and times is swapped with it so the
    // two stay paired. Scores {5,7,7} with times {3,2,1} end as 7 (time 1), 7 (time 2), 5 (time
    // 3).
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (rows[j].score > rows[i].score || (rows[j].score == rows[i].score && times[j] < times[i]))
            {
                std::swap(rows[i], rows[j]);
                std::swap(times[i], times[j]);
            }
}

void PlayerListUI::Redraw()
{
    // Only the list channel is redrawn, and only while its scene plays.
    if (m_pAnim && m_pAnim->IsChannelActive(1))
        m_pAnim->RedrawChannel(1);
}

void PlayerListUI::ShowRow(size_t row)
{
    TextStrip* pText = AnimateService::GetTextStrips();
    // Rows past m_visibleRows stay in m_rows but get no slots.
    if (!pText || row >= static_cast<size_t>(m_visibleRows))
        return;
    const Row& r = m_rows[row];
    const int slot = cFirstSlot + static_cast<int>(row) * cColumns;
    const std::string score = std::to_string(r.score);
    // The name column shows the name, or the nickname when there is no name.
    pText->SetText(slot, r.name.empty() ? r.nickname.c_str() : r.name.c_str());
    pText->SetText(slot + 1, score.c_str());
    pText->SetColorIndex(slot, r.colour);
    pText->SetColorIndex(slot + 1, r.colour);
}

void PlayerListUI::ClearRows()
{
    m_rows.clear();
    // Every slot of the block is cleared and set to the normal colour, including slots past
    // m_visibleRows.
    if (TextStrip* pText = AnimateService::GetTextStrips())
        for (int slot = cFirstSlot; slot <= cLastSlot; ++slot)
        {
            pText->SetText(slot, nullptr);
            pText->SetColorIndex(slot, cColourNormal);
        }
}

void PlayerListUI::Refresh()
{
    ClearRows();
    std::vector<int32_t> times;
    for (int i = 0; i < PlayerDBService::GetPlayerCount(); ++i)
    {
        const PlayerRecord* p = PlayerDBService::GetPlayer(i);
        if (!p)
            continue;
        Row r;
        r.nickname = p->nickname;
        r.name = p->name;
        r.score = p->score;
        // The own row is found by nickname, not by name.
        r.colour = p->nickname == m_own ? cColourOwn : cColourNormal;
        m_rows.push_back(r);
        times.push_back(p->time);
    }
    // times holds each record's time at the same index as its row, so ties go to the earlier time.
    Sort(m_rows, times);
    for (size_t i = 0; i < m_rows.size(); ++i)
        ShowRow(i);
    Redraw();
    // Cleared here, so a later ET_PlayerList or thaw must set it again before the next refresh.
    m_refreshNeeded = false;
    xTrace("PlayerListUI: Refresh");
}

void PlayerListUI::HandleEvents()
{
    EventHandler::HandleEvents();
    // Running after the whole batch of events means several updates in one batch cost a single
    // refresh.
    if (m_started && m_refreshNeeded && !m_frozen)
        Refresh();
}

void PlayerListUI::TraceList()
{
    xTrace("PlayerListUI: Got player list update:");
    for (int i = 0; i < PlayerDBService::GetPlayerCount(); ++i)
        if (const PlayerRecord* p = PlayerDBService::GetPlayer(i))
            xTrace("     #%d - nick=\"%s\", score=%d, name=\"%s\"", i + 1, p->nickname.c_str(), p->score,
                   p->name.c_str());
}

void PlayerListUI::Add(const char* name, int16_t score)
{
    xTrace("PlayerListUI: Add \"%s\" = %d", name, score);
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        Row& r = m_rows[i];
        // A row is matched by its displayed text, its name or else its nickname, against the given
        // name.
        if ((r.name.empty() ? r.nickname : r.name) == name)
        {
            r.score = score;
            ShowRow(i);
            Redraw();
            return;
        }
    }
    // A new row has no nickname, so Increment and the own-row colour never match it.
    Row r;
    r.name = name;
    r.score = score;
    m_rows.push_back(r);
    ShowRow(m_rows.size() - 1);
    Redraw();
}

void PlayerListUI::Increment(const char* nickname, int16_t points)
{
    const PlayerRecord* p = PlayerDBService::FindPlayer(nickname);
    if (!p)
    {
        // The server named someone the table does not hold: a trace line, the list stays as it is.
        xTrace("PlayerList: Player nickname '%s' not found in database", nickname);
        return;
    }
    // The shown score lags the database by points: a record at 40 with 15 points shows 25. A
    // result below 1 changes nothing.
    const int shown = p->score - points;
    if (shown < 1)
        return;
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        Row& r = m_rows[i];
        if (r.nickname != nickname)
            continue;
        r.score = static_cast<int16_t>(shown);
        // The colour is set again from the nickname, so an incremented row is always back to own
        // or normal.
        r.colour = r.nickname == m_own ? cColourOwn : cColourNormal;
        ShowRow(i);
        Redraw();
        return;
    }
}

int16_t PlayerListUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        // A repeated ET_Startup while starting or started is ignored.
        if (m_started || m_starting)
            return 0;
        SetActive(1);
        m_starting = true;
        m_waitingFor = 0;
        if (m_pAnim)
        {
            for (int16_t scene : {cScenePanel, cSceneList})
            {
                AnimatePlayRequest r;
                // The panel goes on channel 0 and the list on channel 1, and each play adds one
                // awaited signal.
                r.channel = static_cast<int16_t>(scene == cScenePanel ? 0 : 1);
                r.first = scene;
                // The rows lie on the panel.
                r.depth = static_cast<int16_t>(scene == cScenePanel ? m_depth : m_depth + 1);
                m_pAnim->Play(r);
                ++m_waitingFor;
            }
        }
        if (m_pDB)
            SendTo(m_pDB, ET_Startup);
        // With no animate service, a waiting signal is built with the same null source and handled
        // at once. It passes the source check, counts 1 down to 0 and completes the startup.
        if (m_waitingFor == 0)
        {
            Event done(ET_AnimateWaiting);
            done.SetSource(m_pAnim);
            m_waitingFor = 1;
            return Handle(done);
        }
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        // Both scenes hold; missing art ends them at once.
        if (pSource != m_pAnim || !m_starting || m_waitingFor <= 0 || --m_waitingFor > 0)
            return 0;
        m_starting = false;
        m_started = true;
        // The first table is drawn from HandleEvents right after startup.
        m_refreshNeeded = true;
        if (m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        xTrace("PlayerListUI: Startup");
        return 0;
    case ET_Shutdown:
        if (!m_started && !m_starting)
            return 0;
        // Both flags are cleared first, so a second ET_Shutdown is ignored.
        m_started = m_starting = false;
        if (m_pDB)
            SendTo(m_pDB, ET_Shutdown);
        if (m_pAnim)
            for (int16_t c = 0; c < 2; ++c)
                if (m_pAnim->IsChannelActive(c))
                    m_pAnim->StopScene(c);
        SetActive(0);
        if (m_pParent)
            PostTo(m_pParent, ET_ShutdownDone);
        xTrace("PlayerListUI: Shutdown");
        return 0;
    case ET_PlayerList:
        TraceList();
        m_refreshNeeded = true;
        return 0;
    case ET_PlayerListAdd:
        Add(event.GetText(0).c_str(), static_cast<int16_t>(event.GetNumber(1)));
        return 0;
    case ET_PlayerListFreeze:
        // Param 0 is the freeze flag: non-zero freezes, zero thaws.
        m_frozen = static_cast<int16_t>(event.GetNumber(0)) != 0;
        // Thawed, the list shows the table again.
        if (!m_frozen)
            m_refreshNeeded = true;
        return 0;
    case ET_PlayerListIncrementScore:
        // Counting-up scores apply only while frozen. Otherwise the database refresh is what
        // updates the list.
        if (m_frozen)
            Increment(event.GetText(0).c_str(), static_cast<int16_t>(event.GetNumber(1)));
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
