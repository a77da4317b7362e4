/*
 * Holds a row-by-row table of controls and a window of m_nShown rows starting at m_first.
 * ET_Startup and ET_Shutdown go only to the controls of the shown rows and to the scroll buttons.
 * Each message sent is counted in m_pending, and Finish posts ET_StartupDone or ET_ShutdownDone to
 * the parent once every answer has come back. Scroll button clicks move the window, and other
 * events from placed controls are posted on to the parent.
 */
#include "GameClient/UI/GridControl.h"
#include "GameClient/UI/ButtonControl.h"
#include "XPlat/X/xAssert.h"
#include <algorithm>

GridControl::GridControl(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("GridControl");
    SetActive(0);
}

GridControl::~GridControl()
{
    // The grid owns what was put in it (and any other child made on it).
    while (GetChildCount() > 0)
        delete GetChild(GetChildCount() - 1);
}

void GridControl::Init(int16_t shownRows, int16_t totalRows, int16_t columns)
{
    xAssert(totalRows > 0);
    xAssert(columns > 0);
    xAssert(shownRows > 0 && shownRows <= totalRows);
    // Beyond the asserts, the values are clamped, so a bad call still yields at least a 1x1 grid
    // with 1 to m_nRows rows shown.
    m_nRows = std::max<int>(totalRows, 1);
    m_nCols = std::max<int>(columns, 1);
    m_nShown = std::clamp<int>(shownRows, 1, m_nRows);
    m_first = 0;
    m_controls.assign(static_cast<size_t>(m_nRows) * m_nCols, nullptr);
    SetBounds(cScreenRect);
}

void GridControl::SetControl(int row, int column, EventHandler* pControl)
{
    if (!xVerify(row >= 0 && row < m_nRows) || !xVerify(column >= 0 && column < m_nCols))
        return;
    // Index is row * columns + column: with 3 columns, row 2 column 1 is slot 7.
    m_controls[static_cast<size_t>(row) * m_nCols + column] = pControl;
    if (auto* button = dynamic_cast<ButtonControl*>(pControl))
        button->SetNumbers(row, column);
}

EventHandler* GridControl::GetControl(int nRow, int nCol) const
{
    if (!xVerify(nRow >= 0 && nRow < m_nRows) || !xVerify(nCol >= 0 && nCol < m_nCols))
        return nullptr;
    return m_controls[static_cast<size_t>(nRow) * m_nCols + nCol];
}

ButtonControl* GridControl::CreateScrollUpButton(const char* style, int32_t art, int16_t scene, int16_t depth)
{
    // A second call returns the button already made instead of making another.
    if (!xVerify(m_ScrollWindowUpButton == NULL))
        return m_ScrollWindowUpButton;
    m_ScrollWindowUpButton = xNew ButtonControl(this);
    m_ScrollWindowUpButton->Init(style, art, scene, ButtonControl::ePush, depth);
    return m_ScrollWindowUpButton;
}

ButtonControl* GridControl::CreateScrollDownButton(const char* style, int32_t art, int16_t scene,
                                                   int16_t depth)
{
    if (!xVerify(m_ScrollWindowDownButton == NULL))
        return m_ScrollWindowDownButton;
    m_ScrollWindowDownButton = xNew ButtonControl(this);
    m_ScrollWindowDownButton->Init(style, art, scene, ButtonControl::ePush, depth);
    return m_ScrollWindowDownButton;
}

void GridControl::StartRow(int row, uint32_t type)
{
    for (int c = 0; c < m_nCols; ++c)
        if (EventHandler* control = m_controls[static_cast<size_t>(row) * m_nCols + c])
        {
            // Empty slots are skipped, so only controls that were sent a message are waited for.
            ++m_pending;
            SendTo(control, type);
        }
}

void GridControl::ScrollWindow(int rows)
{
    // The first row is kept within 0 to rows - shown: with 10 rows and 4 shown it stays in 0..6,
    // so scrolling down from 6 changes nothing.
    const int first = std::clamp(m_first + rows, 0, m_nRows - m_nShown);
    if (first == m_first)
        return;
    const bool running = IsActive();
    const int old = m_first;
    m_first = first;
    // When the grid is not running, only the window moves; the next ET_Startup starts the rows
    // then shown.
    if (!running)
        return;
    // Rows leaving the window stop; rows coming into it start. Their answers are not waited for.
    const int saved = m_pending;
    // With 4 rows shown, moving from first row 2 to 3 stops row 2 and starts row 6; rows 3 to 5
    // are left running.
    for (int r = old; r < old + m_nShown; ++r)
        if (!IsShown(r))
            StartRow(r, ET_Shutdown);
    for (int r = first; r < first + m_nShown; ++r)
        if (r < old || r >= old + m_nShown)
            StartRow(r, ET_Startup);
    m_pending = saved;
}

void GridControl::Finish(uint32_t doneType)
{
    // Each answer lowers the count, and the done event goes out only when the count reaches 0; it
    // is reset to 0 in case it fell below.
    if (--m_pending > 0)
        return;
    m_pending = 0;
    m_opening = m_closing = false;
    if (doneType == ET_ShutdownDone)
        SetActive(0);
    if (m_pParent)
        PostTo(m_pParent, doneType);
}

int16_t GridControl::Handle(Event& event)
{
    const uint32_t type = event.GetType();
    switch (type)
    {
    case ET_Startup:
        SetActive(1);
        SetVisible(1);
        m_opening = true;
        m_closing = false;
        // The closing Finish releases this hold, so a grid with no controls and no scroll buttons
        // posts ET_StartupDone at once.
        m_pending = 1; // held until every start is sent
        for (int r = m_first; r < m_first + m_nShown; ++r)
            StartRow(r, ET_Startup);
        for (ButtonControl* b : {m_ScrollWindowUpButton, m_ScrollWindowDownButton})
            if (b)
            {
                ++m_pending;
                SendTo(b, ET_Startup);
            }
        Finish(ET_StartupDone);
        return 1;
    case ET_Shutdown:
        m_opening = false;
        m_closing = true;
        m_pending = 1;
        for (int r = m_first; r < m_first + m_nShown; ++r)
            StartRow(r, ET_Shutdown);
        for (ButtonControl* b : {m_ScrollWindowUpButton, m_ScrollWindowDownButton})
            if (b)
            {
                ++m_pending;
                SendTo(b, ET_Shutdown);
            }
        Finish(ET_ShutdownDone);
        return 1;
    case ET_StartupDone:
        // Answers count only while their phase is running, so late or stray answers are dropped.
        if (m_opening)
            Finish(ET_StartupDone);
        return 1;
    case ET_ShutdownDone:
        if (m_closing)
            Finish(ET_ShutdownDone);
        return 1;
    default:
        break;
    }
    EventHandler* source = event.GetSource();
    if (source && (source == m_ScrollWindowUpButton || source == m_ScrollWindowDownButton))
    {
        if (type == ET_ButtonClick)
            ScrollWindow(source == m_ScrollWindowUpButton ? -1 : 1);
        return 1;
    }
    // The controls' own events (button presses and selections) go on to the owner.
    if (m_pParent && std::find(m_controls.begin(), m_controls.end(), source) != m_controls.end())
    {
        // A copy is posted, so the event the grid was handed is not the one the parent receives.
        Event copy(event);
        PostTo(m_pParent, copy);
        return 1;
    }
    return EventHandler::Handle(event);
}
