// The player list panel: the room's players from the player database, by score (ties by the earlier score
// time), the own row highlighted, in rows of two text slots (name, score). While frozen it ignores the
// database and shows the scores counting up; the panel can be dragged.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <string>
#include <vector>

class AnimateService;
class PlayerDBService;
class TrackingService;

class PlayerListUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 11000;
    static constexpr int16_t cScenePanel = 1;
    static constexpr int16_t cSceneList = 3;
    // Row r, column k is slot cFirstSlot + r * cColumns + k.
    static constexpr int cFirstSlot = 193;
    static constexpr int cLastSlot = 220;
    static constexpr int cColumns = 2;
    static constexpr int cMaxRows = (cLastSlot - cFirstSlot + 1) / cColumns;
    // Colour indices of a row.
    static constexpr int cColourNormal = 0;
    static constexpr int cColourOwn = 1;

    struct Row
    {
        std::string nickname;
        std::string name;
        int16_t score = 0;
        int colour = cColourNormal;
    };

    explicit PlayerListUI(EventHandler* pParent);
    ~PlayerListUI() override;
    int16_t Handle(Event& event) override;
    // After the events: the refresh, when started, needed and not frozen.
    void HandleEvents() override;

    // The own nickname and the rows to show (at most 14).
    void Init(const char* ownNickname, int rows, int16_t depth = 0);

    const std::vector<Row>& GetRows() const { return m_rows; }
    // The row sizes the list is laid out with: m - 2, m, m + 2 for the screen size.
    const int* GetSizes() const { return m_sizes; }
    bool IsStarted() const { return m_started; }
    bool IsFrozen() const { return m_frozen; }
    bool IsRefreshNeeded() const { return m_refreshNeeded; }
    AnimateService* GetAnimate() const { return m_pAnim; }
    TrackingService* GetTracking() const { return m_pTracking; }

    // Exchange sort of a copy of the table: descending score, equal scores by ascending time.
    static void Sort(std::vector<Row>& rows, std::vector<int32_t>& times);

private:
    void Refresh();
    void TraceList();
    void Add(const char* name, int16_t score);
    void Increment(const char* nickname, int16_t points);
    void ShowRow(size_t row);
    void ClearRows();
    void Redraw();
    // Slots 193-220 are bigger on screens wider than 640 pixels, once for the life of the text strips.
    static void WidenSlots(int screenWidth);

    AnimateService* m_pAnim = nullptr;
    PlayerDBService* m_pDB = nullptr;
    TrackingService* m_pTracking = nullptr;
    std::string m_own;
    int m_visibleRows = 0;
    int m_sizes[3] = {};
    int16_t m_depth = 0;
    std::vector<Row> m_rows; // what is shown, in order
    int16_t m_waitingFor = 0;
    bool m_started = false;
    bool m_starting = false;
    bool m_refreshNeeded = false;
    bool m_frozen = false;
};
