/*
 * Keeps a scrolling list of rows and draws the visible window of it into a block of text slots.
 * Row r, column k of the window goes to slot m_firstSlot + r * m_columns + k. Init must run once
 * before anything else: it creates the animate and mouse services, records each slot's original
 * colour 0 and finds each shown row's click rectangle. Every change to the rows, the selection or
 * the top row goes through Redraw. Redraw rewrites all visible slots and keeps an attached scroll
 * bar in step. Startup and Shutdown attach and detach the mouse area and report completion to the
 * parent through Tell.
 */
#include "GameClient/UI/ListControl.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ScrollBarControl.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>

namespace
{

// Always returns at least one column, and each tab starts a new one. "a\tb" gives {"a","b"}, "a\t"
// gives {"a",""}, and null or "" gives {""}.
std::vector<std::string> SplitColumns(const char* text)
{
    std::vector<std::string> out(1);
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p == '\t')
            out.emplace_back();
        else
            out.back() += *p;
    return out;
}
} // namespace

ListControl::ListControl(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("ListControl");
    SetActive(0);
}

ListControl::~ListControl()
{
    // Capture is released only when this list's own mouse service holds it, so the master is not
    // left pointing at the service deleted next.
    if (m_pMouse && MouseService::GetMaster() && MouseService::GetMaster()->GetCaptureHolder() == m_pMouse)
        m_pMouse->ReleaseCapture();
    delete m_pMouse;
    delete m_pAnim;
}

void ListControl::Init(int firstSlot, int lastSlot, int32_t art, int16_t scene, int16_t displayLines,
                       int16_t scrollBackLines, int16_t columns, int16_t depth)
{
    // A set m_pAnim marks a list that is already initialised, so a second call reports and keeps
    // the first setup.
    if (m_pAnim)
    {
        xReportHere("ListControl::Init called twice.");
        return;
    }
    xAssert(columns > 0);
    xAssert(displayLines > 0);
    xAssert(scrollBackLines >= 0);
    // The asserts only report. The clamps below still force columns and displayLines to at least 1
    // and scrollBackLines to at least 0.
    xAssert(lastSlot - firstSlot + 1 >= displayLines * columns);
    m_columns = std::max<int16_t>(columns, 1);
    m_displayLines = std::max<int16_t>(displayLines, 1);
    m_scrollBack = std::max<int16_t>(scrollBackLines, 0);
    // Never more shown rows than the slots can hold.
    const int fit = std::max(0, lastSlot - firstSlot + 1) / m_columns;
    m_displayLines = static_cast<int16_t>(std::max(1, std::min<int>(m_displayLines, fit)));
    m_firstSlot = firstSlot;
    m_lastSlot = lastSlot;
    m_art = art;
    m_scene = scene;
    m_depth = depth;
    SetBounds(cScreenRect);

    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(art, cScreenRect, false);

    TextStrip* strip = AnimateService::GetTextStrips();
    const int layout = ArtContract::ShowLayout();
    const std::vector<const ArtContractRow*> boxes = ArtContract::TextRows(art, scene, layout);
    // Each slot's colour 0 as built is saved, so Redraw can put it back once a row with its own
    // colour scrolls off that slot.
    m_slotColour0.assign(static_cast<size_t>(m_displayLines) * m_columns, xColor{});
    m_rowRects.assign(m_displayLines, xRect{});
    for (int r = 0; r < m_displayLines; ++r)
        for (int k = 0; k < m_columns; ++k)
        {
            // With firstSlot 40 and 2 columns, row 1, column 1 is slot 43. A missing slot keeps a
            // default colour and an empty rectangle.
            const int slot = firstSlot + r * m_columns + k;
            const TextSlot* s = strip ? strip->GetSlot(slot) : nullptr;
            if (!s)
                continue;
            m_slotColour0[static_cast<size_t>(r) * m_columns + k] = s->colors[0];
            // Only a row's first-column box becomes its click rectangle. If several boxes match,
            // the last one wins.
            if (k != 0)
                continue;
            for (const ArtContractRow* b : boxes)
                if (b->box == s->boxId)
                    m_rowRects[r] = xRect{b->left, b->top, b->right, b->bottom};
        }

    // Without a matching scene row, m_area stays empty and the list never takes clicks.
    if (const ArtContractRow* row = ArtContract::FindScene(art, scene, layout))
        m_area = {row->left, row->top, row->right, row->bottom};
    // The mouse area is the list's only while it runs: a stopped list takes no clicks.
    m_pMouse = xNew MouseService(this, false);
    // The bounds stay empty until Startup sets them to m_area.
    m_pMouse->SetBounds({0, 0, 0, 0});
    m_pMouse->SetDepth(depth);
    SetActive(0);
}

bool ListControl::CheckRow(int row, const char* what) const
{
    if (row >= 0 && row < GetLineCount())
        return true;
    xTrace("Attention: ListControl: %s of row %d, which the list does not have (%d lines).", what, row,
           GetLineCount());
    return false;
}

// With 10 lines and 4 shown, the top row can be at most 6. A list with fewer lines than it shows
// has 0.
int ListControl::MaxTop() const { return std::max(0, GetLineCount() - m_displayLines); }

void ListControl::Append(Row row)
{
    // This is measured before the append. A view at the bottom keeps following new lines, while a
    // view scrolled up keeps its place.
    const bool following = m_top >= MaxTop();
    // Capacity is displayLines plus scrollBack. Dropping the front shifts every index by one, so a
    // selection on row 0 becomes -1.
    if (GetLineCount() >= GetCapacity())
    {
        // Full: the oldest line goes; the selection and the view follow their lines.
        m_rows.pop_front();
        if (m_selection >= 0)
            --m_selection;
        if (m_top > 0)
            --m_top;
    }
    m_rows.push_back(std::move(row));
    if (following)
        m_top = MaxTop();
    Redraw();
}

void ListControl::AddLine(int16_t colour, const char* text)
{
    Row row;
    row.columns = SplitColumns(text);
    // An index outside 0..3 falls back to 0.
    row.colour = (colour >= 0 && colour <= 3) ? colour : 0;
    Append(std::move(row));
}

void ListControl::AddLine(uint8_t red, uint8_t green, uint8_t blue, const char* text)
{
    Row row;
    row.columns = SplitColumns(text);
    row.ownColour = true;
    // Alpha is 0. Redraw writes this colour into the slot's colour 0 and selects index 0, unless
    // the row is selected or disabled.
    row.rgb = xColor{red, green, blue, 0};
    Append(std::move(row));
}

void ListControl::AddRow(const std::vector<std::string>& columns, int16_t colour)
{
    Row row;
    row.columns = columns;
    row.colour = (colour >= 0 && colour <= 3) ? colour : 0;
    Append(std::move(row));
}

void ListControl::SetCell(int row, int column, const char* text)
{
    if (!CheckRow(row, "SetCell") || column < 0 || column >= m_columns)
        return;
    std::vector<std::string>& columns = m_rows[static_cast<size_t>(row)].columns;
    // A row may hold fewer strings than the list has columns, so it is grown up to the cell being
    // set.
    if (static_cast<int>(columns.size()) <= column)
        columns.resize(static_cast<size_t>(column) + 1);
    columns[static_cast<size_t>(column)] = text ? text : "";
    Redraw();
}

std::string ListControl::GetCell(int row, int column) const
{
    // Unlike the setters, this traces nothing. Any column past the row's stored strings reads as
    // empty.
    if (row < 0 || row >= GetLineCount() || column < 0)
        return {};
    const std::vector<std::string>& columns = m_rows[static_cast<size_t>(row)].columns;
    return column < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(column)] : std::string();
}

void ListControl::SetRowColour(int row, int16_t colour)
{
    if (!CheckRow(row, "SetRowColour") || colour < 0 || colour > 3)
        return;
    m_rows[static_cast<size_t>(row)].colour = colour;
    // Clearing ownColour makes Redraw use the index again, and it restores the slot's saved colour
    // 0.
    m_rows[static_cast<size_t>(row)].ownColour = false;
    Redraw();
}

void ListControl::Clear()
{
    m_rows.clear();
    m_selection = -1;
    m_top = 0;
    Redraw();
}

void ListControl::SetTopRow(int row)
{
    m_top = std::clamp(row, 0, MaxTop());
    Redraw();
}

// A count of csToTheEnd (9999) or more jumps to the top. A negative count moves nothing.
void ListControl::ScrollUp(int lines) { SetTopRow(lines >= csToTheEnd ? 0 : m_top - std::max(lines, 0)); }

void ListControl::ScrollDown(int lines)
{
    SetTopRow(lines >= csToTheEnd ? MaxTop() : m_top + std::max(lines, 0));
}

void ListControl::SetSelection(int row)
{
    if (m_rows.empty())
    {
        m_selection = -1;
        Redraw();
        return;
    }
    // The row is clamped first. If the clamped row is disabled, the selection and the view stay as
    // they were.
    row = std::clamp(row, 0, GetLineCount() - 1);
    if (!m_rows[static_cast<size_t>(row)].enabled)
        return;
    m_selection = row;
    // The view scrolls by the least amount: with top 0, 4 shown, selecting row 6 sets top 3.
    if (row < m_top)
        m_top = row;
    else if (row >= m_top + m_displayLines)
        m_top = row - m_displayLines + 1;
    Redraw();
}

void ListControl::StepSelection(int step)
{
    const int count = GetLineCount();
    // Without a selection the search starts at row 0 and goes down whatever the step. If no
    // enabled row is found before an end, nothing changes.
    int row = m_selection < 0 ? 0 : m_selection + step;
    if (m_selection < 0)
        step = 1;
    for (; row >= 0 && row < count; row += step)
        if (m_rows[static_cast<size_t>(row)].enabled)
        {
            SetSelection(row);
            return;
        }
}

void ListControl::SetRowEnabled(int row, bool enabled)
{
    if (!CheckRow(row, "SetRowEnabled"))
        return;
    m_rows[static_cast<size_t>(row)].enabled = enabled;
    // A row that becomes disabled loses the selection, leaving none.
    if (!enabled && m_selection == row)
        m_selection = -1;
    Redraw();
}

bool ListControl::IsRowEnabled(int row) const
{
    return row >= 0 && row < GetLineCount() && m_rows[static_cast<size_t>(row)].enabled;
}

void ListControl::SaveHistory(xFileHandle file) const
{
    for (const Row& row : m_rows)
    {
        std::string line;
        // {"a","b","c"} is written as "a\tb\tc".
        for (size_t k = 0; k < row.columns.size(); ++k)
            line += (k ? "\t" : "") + row.columns[k];
        xFileWriteLine(file, line.c_str());
    }
}

void ListControl::Redraw()
{
    TextStrip* strip = AnimateService::GetTextStrips();
    if (strip)
        for (int r = 0; r < m_displayLines; ++r)
        {
            const int index = m_top + r;
            // Window rows past the last line get empty text and colour index 0.
            const Row* row = index < GetLineCount() ? &m_rows[static_cast<size_t>(index)] : nullptr;
            for (int k = 0; k < m_columns; ++k)
            {
                const int slot = m_firstSlot + r * m_columns + k;
                if (!strip->GetSlot(slot))
                    continue;
                const size_t kept = static_cast<size_t>(r) * m_columns + k;
                strip->SetColor(slot, 0, row && row->ownColour ? row->rgb : m_slotColour0[kept]);
                int16_t colour = 0;
                if (row)
                    colour = !row->enabled ? 3 : index == m_selection ? 1 : row->ownColour ? 0 : row->colour;
                strip->SetColorIndex(slot, colour);
                const bool has = row && k < static_cast<int>(row->columns.size());
                strip->SetText(slot, has ? row->columns[static_cast<size_t>(k)].c_str() : "");
            }
        }
    // Slot texts are updated even while inactive, but the channel is redrawn only while the list
    // runs.
    if (m_pAnim && IsActive())
        m_pAnim->RedrawChannel(csChannel);
    if (m_pScrollBar)
        m_pScrollBar->SetRange(GetLineCount(), m_displayLines, m_top);
}

void ListControl::Tell(uint32_t type, int32_t param0)
{
    // With no parent the notification is dropped.
    if (!m_pParent)
        return;
    Event event(type);
    event.SetParam(0, param0);
    PostTo(m_pParent, event);
}

void ListControl::Startup()
{
    SetActive(1);
    SetVisible(1);
    m_pMouse->SetBounds(m_area);
    xTrace("ListControl: Startup");
    Redraw();
    // This is set before Play, so the scene's ET_AnimateWaiting or ET_AnimateDone reports
    // ET_StartupDone. Without loaded art it is reported at once.
    m_opening = true;
    if (m_pAnim && m_pAnim->IsArtLoaded())
    {
        AnimatePlayRequest request;
        request.channel = csChannel;
        request.first = m_scene;
        request.depth = m_depth;
        m_pAnim->Play(request);
    }
    else
    {
        m_opening = false;
        Tell(ET_StartupDone, 0);
    }
}

void ListControl::Shutdown()
{
    m_opening = false;
    if (m_pAnim)
        m_pAnim->StopScene(csChannel);
    if (m_pMouse)
        m_pMouse->SetBounds({0, 0, 0, 0});
    SetActive(0);
    Tell(ET_ShutdownDone, 0);
}

void ListControl::Click(int16_t x, int16_t y)
{
    // Mouse points are screen-area coordinates; the row rectangles are in the list's own.
    const HandlerRect origin = GetScreenBounds();
    for (int r = 0; r < m_displayLines; ++r)
    {
        const xRect& b = m_rowRects[static_cast<size_t>(r)];
        // Rectangles are half-open once offset by the list's origin. With origin.left 100, left 10
        // and right 200, x from 110 to 309 hits.
        if (b.IsEmpty() || x < b.left + origin.left || x >= b.right + origin.left || y < b.top + origin.top ||
            y >= b.bottom + origin.top)
            continue;
        const int row = m_top + r;
        // A hit on an empty, disabled or already selected row ends the search without any event.
        if (row >= GetLineCount() || !m_rows[static_cast<size_t>(row)].enabled || row == m_selection)
            return;
        SetSelection(row);
        Tell(ET_ListSelectionChanged, m_selection);
        return;
    }
}

int16_t ListControl::Handle(Event& event)
{
    int32_t param = 0;
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 1;
    case ET_Shutdown:
        Shutdown();
        return 1;
    case ET_MouseButtonDown:
        // Only presses from the list's own mouse service count, and only while it runs.
        if (event.GetSource() == m_pMouse && IsActive())
        {
            int16_t x = 0, y = 0;
            event.GetParam(2, x);
            event.GetParam(3, y);
            Click(x, y);
        }
        return 1;
    case ET_MouseButtonUp:
    case ET_MouseMove:
        return 1;
    case ET_ScrollLineUp:
        ScrollUp(1);
        Tell(ET_ListUserScrollUp, m_top);
        return 1;
    case ET_ScrollLineDown:
        ScrollDown(1);
        Tell(ET_ListUserScrollDown, m_top);
        return 1;
    case ET_ScrollPageUp:
        // A page is one line less than the view, but at least one: with 5 shown rows it scrolls 4.
        ScrollUp(std::max(1, m_displayLines - 1));
        Tell(ET_ListUserScrollUp, m_top);
        return 1;
    case ET_ScrollPageDown:
        ScrollDown(std::max(1, m_displayLines - 1));
        Tell(ET_ListUserScrollDown, m_top);
        return 1;
    case ET_ScrollTrack:
    case ET_ScrollPosition:
        // Track and position events move the view to param 0 (SetTopRow clamps it) and notify no
        // one.
        param = static_cast<int32_t>(event.GetParam(0));
        SetTopRow(param);
        return 1;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        // Only the first animate signal after Startup reports; later ones from the running scene
        // are ignored.
        if (event.GetSource() == m_pAnim && m_opening)
        {
            m_opening = false;
            Tell(ET_StartupDone, 0);
        }
        return 1;
    default:
        return EventHandler::Handle(event);
    }
}
