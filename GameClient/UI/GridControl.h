// Rows x columns of controls (buttons, say) shown a window of rows at a time, with optional scroll-up and
// scroll-down buttons that move the window. The grid starts and stops the controls of the shown rows and
// passes their events on to its parent; a button put in the grid reports its row and column as its
// parameters 0 and 1.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <vector>

class ButtonControl;

class GridControl : public EventHandler
{
public:
    explicit GridControl(EventHandler* pParent);
    ~GridControl() override;
    int16_t Handle(Event& event) override;

    // Rows shown (at most the total), total rows and columns, all above 0.
    void Init(int16_t shownRows, int16_t totalRows, int16_t columns);
    // Puts a control (a child the owner made with the grid as parent) at a row and column; the grid deletes
    // its children with itself.
    void SetControl(int row, int column, EventHandler* pControl);
    // The control at a row and column; null out of range.
    EventHandler* GetControl(int row, int column) const;
    // The scroll buttons (push buttons on areas of art), each made once.
    ButtonControl* CreateScrollUpButton(const char* style, int32_t art, int16_t scene, int16_t depth = 0);
    ButtonControl* CreateScrollDownButton(const char* style, int32_t art, int16_t scene, int16_t depth = 0);

    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nCols; }
    int GetShownRows() const { return m_nShown; }
    int GetFirstRow() const { return m_first; }
    // Moves the window of shown rows (within the rows there are), starting and stopping rows as needed.
    void ScrollWindow(int rows);

private:
    bool IsShown(int row) const { return row >= m_first && row < m_first + m_nShown; }
    void StartRow(int row, uint32_t type);
    void Finish(uint32_t doneType);

    std::vector<EventHandler*> m_controls; // row by row
    ButtonControl* m_ScrollWindowUpButton = nullptr;
    ButtonControl* m_ScrollWindowDownButton = nullptr;
    int m_nRows = 1;
    int m_nCols = 1;
    int m_nShown = 1;
    int m_first = 0;
    int m_pending = 0;
    bool m_opening = false;
    bool m_closing = false;
};
