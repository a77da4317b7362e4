// A scrolling list of coloured lines drawn into a block of text slots: row r, column k of the view is slot
// first + r x columns + k. It keeps the shown rows plus scroll-back rows; a full list drops its oldest line
// (the selection follows its line and is gone with it). Rows can be disabled (colour 3, never selected);
// the selected row is drawn in colour 1, a line with its own red, green and blue sets the slot's colour 0.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/Graphics/xGraphicsTypes.h"
#include "XPlat/X/xFile.h"
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class AnimateService;
class MouseService;
class ScrollBarControl;

class ListControl : public EventHandler
{
public:
    static constexpr int16_t csToTheEnd = 9999;
    static constexpr int16_t csChannel = 0;

    explicit ListControl(EventHandler* pParent);
    ~ListControl() override;
    int16_t Handle(Event& event) override;

    // Slots first..last hold displayLines rows of `columns` slots; scene of art is the list's area (a held
    // frame whose text parts are those slots' boxes).
    void Init(int firstSlot, int lastSlot, int32_t art, int16_t scene, int16_t displayLines,
              int16_t scrollBackLines, int16_t columns, int16_t depth = 0);
    // A scroll bar to keep in step with the view (may be null).
    void SetScrollBar(ScrollBarControl* pBar) { m_pScrollBar = pBar; }

    // A line in a colour index (0-3), or in its own red, green and blue; columns are separated by tabs.
    void AddLine(int16_t colour, const char* text);
    void AddLine(uint8_t red, uint8_t green, uint8_t blue, const char* text);
    // One row from its column texts.
    void AddRow(const std::vector<std::string>& columns, int16_t colour = 0);
    void SetCell(int row, int column, const char* text);
    std::string GetCell(int row, int column) const;
    void SetRowColour(int row, int16_t colour);
    // Every line gone, selection -1, view at the top.
    void Clear();
    int GetLineCount() const { return static_cast<int>(m_rows.size()); }
    int GetCapacity() const { return m_displayLines + m_scrollBack; }
    int GetDisplayLines() const { return m_displayLines; }

    int GetTopRow() const { return m_top; }
    void SetTopRow(int row);
    void ScrollUp(int lines);
    void ScrollDown(int lines);

    // Ignores a disabled row; clamps to the rows there are and scrolls the row into view.
    void SetSelection(int row);
    int GetSelection() const { return m_selection; }
    // Moves the selection by step (+1 down, -1 up) to the nearest enabled row that way; with none, it
    // stays. Without a selection the first enabled row is taken.
    void StepSelection(int step);
    void SetRowEnabled(int row, bool enabled);
    bool IsRowEnabled(int row) const;

    // Writes the kept lines (columns joined by tabs), one a line, to an open file.
    void SaveHistory(xFileHandle file) const;

private:
    struct Row
    {
        std::vector<std::string> columns;
        int16_t colour = 0;
        bool ownColour = false;
        xColor rgb;
        bool enabled = true;
    };

    bool CheckRow(int row, const char* what) const;
    void Append(Row row);
    int MaxTop() const;
    void Redraw();
    void Startup();
    void Shutdown();
    void Click(int16_t x, int16_t y);
    void Tell(uint32_t type, int32_t param0);

    AnimateService* m_pAnim = nullptr;
    MouseService* m_pMouse = nullptr;
    ScrollBarControl* m_pScrollBar = nullptr;
    int m_firstSlot = 0;
    int m_lastSlot = -1;
    int32_t m_art = -1;
    int16_t m_scene = 0;
    int16_t m_displayLines = 1;
    int16_t m_scrollBack = 0;
    int16_t m_columns = 1;
    int16_t m_depth = 0;
    HandlerRect m_area = {0, 0, 0, 0};
    std::deque<Row> m_rows;
    std::vector<xColor> m_slotColour0; // each slot's own colour 0, put back after a line's own colour
    std::vector<xRect> m_rowRects;     // each shown row's rectangle (its first column's box), for clicks
    int m_top = 0;
    int m_selection = -1;
    bool m_opening = false;
};
