/*
 * Draws the show's text slots: Load builds one slot per row of the built-in slot table and divides
 * a 600 by 900 stretch canvas into bands, one per stretch buffer. A frame number picks the work,
 * its last digit the mode and the rest the box id: modes 0 and 1 draw directly, 2 and 3 draw into
 * the slot's band, 4 and 5 stretch that band onto the target, and 6 to 9 select a colour. Drawing
 * goes through Fit, which tries the slot's font sizes in order, LayOut and LayOutOnce, which wrap,
 * balance and shorten the text, and DrawLines, which aligns it and records the drawn rect. Setters
 * mark slots dirty and drop cached layouts, and GetRects and GetDiffRects use those flags to
 * report what must be repainted. Load must run before drawing, and the buffer modes work only when
 * Load was given a mix canvas.
 */
#include "GameClient/Text/TextStrip.h"
#include "GameClient/Text/TextSlotTable.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xFont.h"
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstring>

namespace
{
// Load divides this canvas into bands: buffer 1 takes rows 0 to 300, and each buffer k from 2
// takes the 100-row band starting at 300 + 100 * (k - 2). For example, buffer 3 covers rows 400 to
// 500.
constexpr int16_t cStretchWidth = 600;
constexpr int16_t cStretchHeight = 900;
// Text drawn into a stretch buffer uses this fixed colour; the slot's own colour is looked up and
// passed to the stretch by StretchBufferInto.
constexpr xColor cBufferTextColor = {238, 238, 238, 0};
// An inverted rect, so IsEmpty holds until DrawLines merges in the first line's bounds; DrawText
// turns a result that is still empty into a zero rect.
constexpr xRect cNothingDrawn = {32000, 32000, -32000, -32000};

xRect Moved(const xRect& r, int dx, int dy)
{
    return {static_cast<int16_t>(r.left + dx), static_cast<int16_t>(r.top + dy),
            static_cast<int16_t>(r.right + dx), static_cast<int16_t>(r.bottom + dy)};
}

// Counts runs of characters other than ' '; only the space separates words, so "a  bc\td" gives 2.
int CountWords(const std::string& line)
{
    int words = 0;
    bool inWord = false;
    for (char c : line)
    {
        const bool space = c == ' ';
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}
} // namespace

TextStrip::~TextStrip() { Release(); }

// Slots are appended in table order, so slot i holds row i. Release also unregisters fonts, so
// LoadFont must be called again after Load. Without a mix canvas the slots and bands are still set
// up, but there is no stretch canvas, so modes 2 to 5 draw nothing.
void TextStrip::Load(WinStretchCanvas* mix)
{
    xAssert(mix);
    Release();
    const TextSlotRow* rows = TextSlotTable::Rows();
    for (int i = 0; i < TextSlotTable::Count(); ++i)
    {
        const TextSlotRow& row = rows[i];
        const int slot = AddSlot(row.boxId);
        TextSlot& s = m_slots[slot];
        s.font = row.font;
        std::copy(std::begin(row.sizes), std::end(row.sizes), s.sizes);
        s.alignment = row.alignment;
        s.spacing = row.spacing;
        s.maxLines = row.maxLines;
        s.characters = row.characters;
        s.buffer = row.buffer;
        for (int c = 0; c < 4; ++c)
            s.colors[c] = {row.colors[3 * c], row.colors[3 * c + 1], row.colors[3 * c + 2], 0};
        s.currentColor = s.colors[0];
    }
    // Buffer 0 gets no band; DrawMode and StretchBufferInto treat buffer 0 as no buffer.
    m_buffers[1].rectPossible = {0, 0, cStretchWidth, 300};
    for (int k = 2; k < eNumStretchBuffers; ++k)
        m_buffers[k].rectPossible = {0, static_cast<int16_t>(300 + 100 * (k - 2)), cStretchWidth,
                                     static_cast<int16_t>(400 + 100 * (k - 2))};
    if (!mix)
        return;
    m_stretch = xNew WinStretchCanvas();
    // The stretch canvas is made on the mix canvas's screen.
    m_stretch->Init(mix->GetScreen(), cStretchWidth, cStretchHeight);
    const xRect b = m_stretch->GetBounds();
    xTrace("TextStrip::Load() stretch buffer width = %d, height = %d", b.Width(), b.Height());
}

// Shared by Load and the destructor: it empties slots and buffers, unregisters each font that
// LoadFont registered, and frees the stretch canvas.
void TextStrip::Release()
{
    m_slots.clear();
    for (StretchBuffer& b : m_buffers)
        b = StretchBuffer();
    for (const std::string& path : m_fonts)
        xFontUnregisterFile(path.c_str());
    m_fonts.clear();
    delete m_stretch;
    m_stretch = nullptr;
}

// A duplicate positive box id is traced but still added. FindSlot and GetRects then find only the
// earlier slot, while Draw draws both. Ids of 0 or less are never checked for duplicates.
int TextStrip::AddSlot(int16_t boxId)
{
    const int used = FindSlot(boxId);
    if (boxId > 0 && used >= 0)
        xTrace(
            "ERROR: This TextBoxID is already used!\n         TextBoxID = %d, TextSlot used = %d, TextSlot "
            "trying to use = %d",
            boxId, used, GetNumSlots());
    TextSlot s;
    s.boxId = boxId;
    s.currentColor = s.colors[0];
    m_slots.push_back(s);
    return GetNumSlots() - 1;
}

// Ids of zero or less never match, so such slots cannot be found by id.
int TextStrip::FindSlot(int16_t boxId) const
{
    if (boxId <= 0)
        return -1;
    for (int i = 0; i < GetNumSlots(); ++i)
        if (m_slots[i].boxId == boxId)
            return i;
    return -1;
}

const TextSlot* TextStrip::GetSlot(int slot) const
{
    return slot >= 0 && slot < GetNumSlots() ? &m_slots[slot] : nullptr;
}

bool TextStrip::CheckSlot(int slot) const
{
    // Slot numbers come from screens and peers: a bad one is reported and refused.
    if (slot < 0 || slot >= GetNumSlots())
    {
        xTrace("ERROR: TextStrip: slot %d is out of range (0-%d); the call is ignored.", slot,
               GetNumSlots() - 1);
        return false;
    }
    return true;
}

void TextStrip::LoadFont(const char* file)
{
    // Each failure is traced and raised with xThrow(14). Only fonts that registered are
    // remembered, so Release unregisters exactly those.
    if (GetNumFonts() >= cMaxFonts)
    {
        xTrace("TextStrip::LoadFont -- Font array index is out of bounds.");
        xThrow(14);
        return;
    }
    xFileSpec found;
    if (!file || !xFileFindOnPath(file, &found))
    {
        xTrace("Cannot find %s.", file ? file : "(none)");
        xThrow(14);
        return;
    }
    if (xFontRegisterFile(found.c_str()) == 0)
    {
        xTrace("Windows reports that it didn't really add fonts %s.", found.c_str());
        xThrow(14);
        return;
    }
    m_fonts.push_back(found.c_str());
}

void TextStrip::SetText(int slot, const char* text)
{
    if (!CheckSlot(slot))
        return;
    TextSlot& s = m_slots[slot];
    if (!text)
        s.text.clear();
    else
    {
        // characters counts a terminator, so text keeps at most characters - 1 characters:
        // characters 20 stores the first 19 of a longer text, and 0 or 1 stores nothing.
        const size_t keep = s.characters > 1 ? static_cast<size_t>(s.characters - 1) : 0;
        const size_t length = std::strlen(text);
        if (length > keep)
            xTrace("Slot %d is only %d characters.  Needs more.", slot, s.characters);
        s.text.assign(text, std::min(length, keep));
    }
    // Dropping the lines and layoutRect keeps Fit from reusing the old layout on the next draw.
    s.lines.clear();
    s.layoutRect = {};
    s.markLine = -1;
    s.dirty = true;
}

void TextStrip::GetText(int slot, char* buffer, int length) const
{
    if (!buffer || length <= 0 || !CheckSlot(slot))
        return;
    const std::string& t = m_slots[slot].text;
    // Copies at most length - 1 characters and always terminates; with length 5 and text "hello
    // world" the buffer gets "hell".
    const size_t n = std::min(t.size(), static_cast<size_t>(length - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
}

void TextStrip::SetColorIndex(int slot, int index)
{
    if (!CheckSlot(slot))
        return;
    if (index < 0 || index >= 4)
    {
        xTrace("ERROR: TextStrip: colour index %d of slot %d is out of range; ignored.", index, slot);
        return;
    }
    TextSlot& s = m_slots[slot];
    // Only a real colour change marks the slot dirty, so selecting the same colour again causes no
    // repaint.
    if (!(s.currentColor == s.colors[index]))
        s.dirty = true;
    s.currentColor = s.colors[index];
}

void TextStrip::SetEditSlot(int slot, bool edit)
{
    if (CheckSlot(slot))
        m_slots[slot].editSlot = edit;
}

// Each setter changes an input of the layout, so it clears layoutRect to keep Fit's cache from
// matching and marks the slot dirty.
#define TEXTSTRIP_SETTER(Name, field)                                                                        \
    void TextStrip::Name(int slot, int16_t value)                                                            \
    {                                                                                                        \
        if (!CheckSlot(slot))                                                                                \
            return;                                                                                          \
        m_slots[slot].field = value;                                                                         \
        m_slots[slot].layoutRect = {};                                                                       \
        m_slots[slot].dirty = true;                                                                          \
    }
TEXTSTRIP_SETTER(SetFont, font)
TEXTSTRIP_SETTER(SetAlignment, alignment)
TEXTSTRIP_SETTER(SetSpacing, spacing)
TEXTSTRIP_SETTER(SetMaxLines, maxLines)
TEXTSTRIP_SETTER(SetCharacters, characters)
#undef TEXTSTRIP_SETTER

void TextStrip::SetBuffer(int slot, int16_t buffer)
{
    if (!CheckSlot(slot))
        return;
    // Buffer 0 is accepted here, but drawing treats it as no buffer.
    if (buffer < 0 || buffer >= eNumStretchBuffers)
    {
        xTrace("ERROR: TextStrip: stretch buffer %d for slot %d is out of range; ignored.", buffer, slot);
        return;
    }
    m_slots[slot].buffer = buffer;
}

void TextStrip::SetSizes(int slot, int16_t s0, int16_t s1, int16_t s2, int16_t s3)
{
    if (!CheckSlot(slot))
        return;
    TextSlot& s = m_slots[slot];
    s.sizes[0] = s0;
    s.sizes[1] = s1;
    s.sizes[2] = s2;
    s.sizes[3] = s3;
    s.layoutRect = {};
    s.dirty = true;
}

void TextStrip::SetColor(int slot, int index, const xColor& color)
{
    if (!CheckSlot(slot) || index < 0 || index >= 4)
        return;
    m_slots[slot].colors[index] = color;
    m_slots[slot].dirty = true;
}

void TextStrip::Draw(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags, int32_t)
{
    // The last decimal digit of frame is the mode and the rest is the box id, so frame 1234 draws
    // box 1230 in mode 4. Every slot with that box id is drawn.
    const int16_t box = static_cast<int16_t>(frame - frame % 10);
    for (int i = 0; i < GetNumSlots(); ++i)
        if (m_slots[i].boxId == box)
            DrawMode(canvas, placement, frame, flags, i);
}

void TextStrip::DrawClipped(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags,
                            int32_t param, const xRectList& dirty)
{
    // Buffer draws (modes 2 and 3) and colour changes (6 and up) run even when the placement is
    // outside the dirty list; the other modes draw only when the dirty list overlaps the
    // placement.
    const int mode = frame % 10;
    if (mode == 2 || mode == 3 || mode >= 6 || dirty.Overlaps(placement))
        Draw(canvas, placement, frame, flags, param);
}

void TextStrip::DrawMode(xCanvas* canvas, const xRect& placement, int16_t n, uint16_t flags, int slot)
{
    TextSlot& s = m_slots[slot];
    s.placement = placement;
    // Negative frames give a negative mode here and are reported. Mode 1 and mode 3 draw italic;
    // mode 4 passes the two flip flags to the stretch, and mode 5 passes none. Modes 6 to 9 select
    // colours 0 to 3.
    const int mode = n % 10;
    if (mode < 0)
    {
        xReportHere("Illegal text slot mode");
        return;
    }
    if (mode >= 6)
    {
        SetColorIndex(slot, mode - 6);
        return;
    }
    if (mode == 4 || mode == 5)
    {
        if (mode == 5 && (flags & 3))
            xReportHere("You cannot flip text unless it is doing a strecth!");
        StretchBufferInto(canvas, placement, slot, mode == 4 ? flags & 3 : 0);
        return;
    }
    const bool italic = mode == 1 || mode == 3;
    if (mode == 0 || mode == 1)
    {
        // Direct drawing needs a WinCanvas; any other canvas is skipped without a trace.
        WinCanvas* target = dynamic_cast<WinCanvas*>(canvas);
        if (target)
            DrawText(target, placement, slot, italic, false, flags);
        return;
    }
    // Modes 2 and 3: into the slot's stretch buffer.
    const int index = s.buffer;
    if (index <= 0 || !m_stretch)
    {
        xTrace("ERROR: There is no stretch buffer assigned to this TextSlot!");
        return;
    }
    if (index >= eNumStretchBuffers && !m_solidBackground)
    {
        xTrace("ERROR: TextStrip: stretch buffer %d of slot %d is out of range.", index, slot);
        return;
    }
    StretchBuffer& b = m_buffers[index < eNumStretchBuffers ? index : 0];
    if (index >= eNumStretchBuffers)
        return; // no area exists for such a buffer
    const bool fitsWide = placement.Width() <= b.rectPossible.Width();
    const bool fitsHigh = placement.Height() <= b.rectPossible.Height();
    xAssert(fitsWide);
    xAssert(fitsHigh);
    // Clear the area, then draw into the placement moved into it (clipped to the area).
    const xBlitTarget t = m_stretch->GetTarget();
    // The whole band is zeroed before drawing, so text left by an earlier draw in the same buffer
    // does not remain.
    for (int y = b.rectPossible.top; y < b.rectPossible.bottom && t.rows; ++y)
        std::memset(t.rows[y] + b.rectPossible.left, 0, static_cast<size_t>(b.rectPossible.Width()));
    // The placement is moved so its top-left sits at the band's top-left, then clipped to the
    // band: placement (100,50)-(400,120) in buffer 2 becomes (0,300)-(300,370).
    xRect rect = Moved(placement, b.rectPossible.left - placement.left, b.rectPossible.top - placement.top);
    rect = xRectList::Intersection(rect, b.rectPossible);
    // The buffer records the slot that last drew into it; StretchBufferInto stretches it only for
    // that slot.
    b.rectInUse = rect;
    b.slot = slot;
    DrawText(m_stretch, rect, slot, italic, true, flags);
    const xRect& drawn = m_slots[slot].drawnRect;
    // painted covers only the pixels the text touched inside the band, so the stretch copies just
    // that part.
    b.painted = xRectList::Intersection(drawn, b.rectPossible);
}

void TextStrip::StretchBufferInto(xCanvas* canvas, const xRect& placement, int slot, int mirror)
{
    TextSlot& s = m_slots[slot];
    WinStretchCanvas* target = dynamic_cast<WinStretchCanvas*>(canvas);
    if (!target || !m_stretch || s.buffer <= 0 || s.buffer >= eNumStretchBuffers)
        return;
    const StretchBuffer& b = m_buffers[s.buffer];
    if (b.slot != slot || b.painted.IsEmpty())
        return;
    target->Open();
    // The slot's current colour is set on the target only to read back its colour index, which is
    // passed to Stretch together with eBlitColorKey.
    target->SetColor(s.currentColor);
    const uint8_t index = target->GetColorIndex();
    target->Close();
    target->Stretch(placement, m_stretch, b.painted, index, mirror, nullptr, eBlitColorKey);
    s.dirty = false;
}

void TextStrip::DrawText(WinCanvas* target, const xRect& rect, int slot, bool italic, bool inBuffer,
                         uint16_t flags)
{
    TextSlot& s = m_slots[slot];
    target->Open();
    target->ResetState();
    // Flip flags are only reported; the text is still drawn unflipped.
    if (flags & 3)
        xReportHere("You cannot flip text unless it is in a stretch buffer!");
    s.drawnRect = cNothingDrawn;
    // When Fit fails (empty text or no lines), nothing is drawn and drawnRect ends as a zero rect.
    if (Fit(slot, target, rect, italic))
    {
        s.dirty = false;
        target->SetColor(inBuffer ? cBufferTextColor : s.currentColor);
        if (s.alignment < 0 || s.alignment > 5)
            xReportHere("Unknown slot alignment");
        DrawLines(slot, target, rect);
    }
    if (s.drawnRect.IsEmpty())
        s.drawnRect = {};
    target->Close();
}

void TextStrip::SelectFont(WinCanvas* canvas, const TextSlot& s, int16_t size)
{
    // Uses the slot's italic field, which Fit sets, rather than an argument.
    canvas->SetFont({s.font, size, static_cast<int16_t>(s.italic ? cFontStyleItalic : 0)});
}

TextStrip::Metrics TextStrip::GetMetrics(WinCanvas* canvas, const TextSlot& s)
{
    int ascent = 0, descent = 0, leading = 0;
    const int full = canvas->GetFontMetrics(&ascent, &descent, &leading);
    Metrics m;
    // Height, ascent and descent are scaled to 8/9: full 45 and leading 9 give height 32. A
    // nonzero spacing makes the line pitch leading + height * (spacing + 10) / 100, so spacing 90
    // keeps the font's pitch, and spacing 110 with height 32 and leading 9 raises the leading to
    // 15.
    m.height = (full - leading) * 8 / 9;
    m.ascent = ascent * 8 / 9;
    m.descent = descent * 8 / 9;
    m.leading = leading;
    if (s.spacing != 0)
        m.leading = leading + m.height * (s.spacing + 10) / 100 - m.height;
    return m;
}

bool TextStrip::Fit(int slot, WinCanvas* canvas, const xRect& rect, bool italic)
{
    TextSlot& s = m_slots[slot];
    if (s.text.empty())
        return false;
    // Same italic, existing lines and the same rect size reuse the previous layout; only the font
    // is selected again.
    if (s.italic == italic && !s.lines.empty() && rect.Width() == s.layoutRect.Width() &&
        rect.Height() == s.layoutRect.Height())
    {
        SelectFont(canvas, s, s.currentSize);
        return true;
    }
    s.italic = italic;
    s.dirty = true;
    // With a line limit, the smallest listed size (the last nonzero before the first zero) is
    // checked: maxLines lines need maxLines * (height + leading) - leading pixels. For example, 3
    // lines of height 20 with leading 4 need 68. A shorter rect is only reported, and the layout
    // still runs.
    if (s.maxLines > 0)
    {
        if (s.sizes[0] == 0)
        {
            xReportHere("First font size must be nonzero.");
            return false;
        }
        int16_t smallest = s.sizes[0];
        for (int16_t size : s.sizes)
            if (size != 0)
                smallest = size;
            else
                break;
        SelectFont(canvas, s, smallest);
        const Metrics m = GetMetrics(canvas, s);
        const int need = s.maxLines * (m.height + m.leading) - m.leading;
        if (rect.Height() < need)
        {
            xTrace("You are drawing text slot %d with a rect that is too small.", slot);
            xTrace("In the smallest font (%d), it needs a height of %d pixels to display %d lines.", smallest,
                   need, s.maxLines);
            xTrace("You only gave it a rect with a height of %d pixels.", rect.Height());
            xReportHere("Text placement rect too small");
        }
    }
    // Sizes are tried in list order until one lays out the whole text; if none does, the last size
    // tried stays with its shortened lines.
    for (int16_t size : s.sizes)
    {
        if (size == 0)
            break;
        s.currentSize = size;
        SelectFont(canvas, s, size);
        if (LayOut(slot, canvas, rect))
            break;
    }
    s.layoutRect = rect;
    SelectFont(canvas, s, s.currentSize);
    // True whenever at least one line exists, even if the text was cut with "...".
    return !s.lines.empty();
}

bool TextStrip::LayOut(int slot, WinCanvas* canvas, const xRect& rect)
{
    bool whole = LayOutOnce(slot, canvas, rect);
    // Balancing: a last line with fewer than half the words of the line before narrows the rect.
    auto unbalanced = [&] {
        const std::vector<std::string>& l = m_slots[slot].lines;
        return l.size() >= 2 && 2 * CountWords(l.back()) < CountWords(l[l.size() - 2]);
    };
    if (!whole || !unbalanced())
        return whole;
    // Each attempt takes 20 pixels off both sides, at most three times and never below 200 wide: a
    // 320-wide rect tries 280, 240 and 200. If none balances, the full-width layout is made again
    // so the lines match rect.
    xRect narrow = rect;
    for (int attempt = 0; attempt < 3 && narrow.Width() - 40 >= 200; ++attempt)
    {
        narrow.left = static_cast<int16_t>(narrow.left + 20);
        narrow.right = static_cast<int16_t>(narrow.right - 20);
        if (LayOutOnce(slot, canvas, narrow) && !unbalanced())
            return true;
    }
    return LayOutOnce(slot, canvas, rect);
}

bool TextStrip::LayOutOnce(int slot, WinCanvas* canvas, const xRect& rect)
{
    TextSlot& s = m_slots[slot];
    s.lines.clear();
    s.markLine = -1;
    // The cursor mark: only an edit slot's first one; any other is drawn as a space.
    std::string text = s.text;
    int mark = -1;
    // Only a one-line edit slot keeps a cursor; its position is recorded and the mark removed, so
    // it takes no width.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != cTextCursorMark)
            continue;
        if (s.editSlot && mark < 0 && s.maxLines == 1)
        {
            mark = static_cast<int>(i);
            text.erase(i, 1);
            --i;
        }
        else
        {
            xTrace("TextStrip: slot %d holds a 0x7F that is not its cursor; drawn as a space.", slot);
            text[i] = ' ';
        }
    }
    // Tabs become spaces before measuring.
    for (char& c : text)
        if (c == '\t')
            c = ' ';
    const Metrics m = GetMetrics(canvas, s);
    const int width = rect.Width();
    size_t pos = 0;
    int y = rect.top;
    bool whole = true;
    auto fits = [&](const std::string& line) { return canvas->TextWidth(line.c_str()) <= width; };
    auto atBreak = [&](size_t p) { return p < text.size() && (text[p] == '\n' || text[p] == '\r'); };
    while (pos < text.size())
    {
        // Text left over when the line limit or the rect's bottom is reached makes the layout
        // incomplete.
        if ((s.maxLines > 0 && static_cast<int>(s.lines.size()) >= s.maxLines) || y + m.height > rect.bottom)
        {
            whole = false;
            break;
        }
        // True when this is the last line that can fit, by line count or because a further line
        // would pass the bottom; overflow on such a line ends it with "..." instead of wrapping.
        const bool lastRoom = (s.maxLines > 0 && static_cast<int>(s.lines.size()) + 1 == s.maxLines) ||
                              y + m.height + m.leading + m.height > rect.bottom;
        const size_t lineStart = pos;
        std::string line;
        bool overflow = false;
        while (pos < text.size() && !atBreak(pos))
        {
            // Each piece is the spaces before a word plus the word, so "ab cd" is taken as "ab"
            // then " cd", and a wrapped line never ends in spaces.
            size_t end = pos;
            while (end < text.size() && text[end] == ' ')
                ++end;
            while (end < text.size() && text[end] != ' ' && !atBreak(end))
                ++end;
            std::string candidate = line + text.substr(pos, end - pos);
            if (fits(candidate))
            {
                line = candidate;
                pos = end;
                continue;
            }
            overflow = true;
            // A word too wide even for an empty line, or overflow on the last line with room, gets
            // the ellipsis; otherwise the line ends and the word wraps.
            if (line.empty() || lastRoom)
            {
                // The line ends in "...": three dots replace the last characters until it fits.
                std::string full = candidate;
                // With alignment 5, whole words are first dropped from the end so the ellipsis
                // follows a word when that fits; otherwise characters are cut from the overflowing
                // candidate.
                if (s.alignment == 5)
                    while (!line.empty() && !fits(line + "...") && line.find(' ') != std::string::npos)
                        line.erase(line.find_last_of(' '));
                if (s.alignment == 5 && !line.empty() && fits(line + "..."))
                    full = line;
                size_t cut = full.size();
                // cut can fall to 0, leaving "..." alone.
                while (cut > 0 && !fits(full.substr(0, cut) + "..."))
                    --cut;
                line = full.substr(0, cut) + "...";
                whole = false;
            }
            break;
        }
        // A line cut with "..." ends the layout.
        if (overflow && !whole)
        {
            s.lines.push_back(line);
            break;
        }
        // The line ends here: skip the break ("\n", "\r", "\r\n" or "\n\r") and the spaces after a wrap.
        if (atBreak(pos))
        {
            const char first = text[pos++];
            if (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r') && text[pos] != first)
                ++pos;
        }
        else
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
        // The cursor goes to the first line whose range from lineStart up to pos holds it; the
        // column is clamped to the line's length because the skipped spaces or break are not in
        // the line.
        if (mark >= 0 && s.markLine < 0 && static_cast<size_t>(mark) >= lineStart &&
            (static_cast<size_t>(mark) <= pos || pos >= text.size()))
        {
            s.markLine = static_cast<int>(s.lines.size());
            s.markColumn = std::min(mark - static_cast<int>(lineStart), static_cast<int>(line.size()));
        }
        s.lines.push_back(line);
        y += m.height + m.leading;
    }
    // A cursor in empty text still gets one empty line so it can be drawn.
    if (mark >= 0 && s.markLine < 0 && s.lines.empty() && s.maxLines != 0)
    {
        s.lines.push_back("");
        s.markLine = 0;
        s.markColumn = 0;
    }
    // Whole only when no line was cut and all of the text was used.
    return whole && pos >= text.size();
}

void TextStrip::DrawLines(int slot, WinCanvas* canvas, const xRect& rect)
{
    TextSlot& s = m_slots[slot];
    const Metrics m = GetMetrics(canvas, s);
    const int n = static_cast<int>(s.lines.size());
    // Alignment 3 puts the block at the top, 4 at the bottom, and others centre it vertically;
    // horizontally, 0 is left, 2 right, and others centred. Two lines of height 20 with leading 4
    // form a block of 44, so in a rect 100 high the first baseline is top + 28 + ascent.
    const int block = n * m.height + (n - 1) * m.leading;
    int baseline;
    if (s.alignment == 3)
        baseline = rect.top + m.ascent;
    else if (s.alignment == 4)
        baseline = rect.bottom - block + m.ascent;
    else
        baseline = rect.top + (rect.Height() - block) / 2 + m.ascent;
    for (int i = 0; i < n; ++i)
    {
        const std::string& line = s.lines[i];
        const int w = canvas->TextWidth(line.c_str());
        int x = rect.left;
        if (s.alignment == 2)
            x = rect.right - w;
        else if (s.alignment != 0)
            x = rect.left + (rect.Width() - w) / 2;
        const xPoint at = {static_cast<int16_t>(x), static_cast<int16_t>(baseline)};
        canvas->MoveTo(at);
        canvas->DrawText(line.c_str());
        // drawnRect grows to the bounds of every line drawn; DrawMode clips it to the band to give
        // the buffer's painted area.
        xRect bounds = canvas->TextBounds(at.x, at.y, line.c_str());
        if (!bounds.IsEmpty())
            s.drawnRect = s.drawnRect.IsEmpty() ? bounds : xRectList::Bounding(s.drawnRect, bounds);
        if (i == s.markLine)
        {
            // The cursor is a one-pixel bar at the width of the text before the mark column, 2
            // pixels shorter than the line's ascent and descent at each end.
            const int markX =
                x + canvas->TextWidth(line.substr(0, static_cast<size_t>(s.markColumn)).c_str());
            const xRect lineBox = {static_cast<int16_t>(x), static_cast<int16_t>(baseline - m.ascent),
                                   static_cast<int16_t>(x + w + 1),
                                   static_cast<int16_t>(baseline + m.descent)};
            const xRect bar = {static_cast<int16_t>(markX), static_cast<int16_t>(lineBox.top + 2),
                               static_cast<int16_t>(markX + 1), static_cast<int16_t>(lineBox.bottom - 2)};
            canvas->FillRect(bar);
            s.drawnRect = s.drawnRect.IsEmpty() ? bar : xRectList::Bounding(s.drawnRect, bar);
        }
        baseline += m.height + m.leading;
    }
}

void TextStrip::GetRects(xRectList& out, const xRect& placement, int16_t frame, uint16_t, int32_t)
{
    // Modes that draw at the placement add it as a rect; modes 6 and up add none but mark the
    // box's slot dirty so its next draw counts as changed. Modes 2 and 3 add nothing.
    const int mode = frame % 10;
    if (mode == 0 || mode == 1 || mode == 4 || mode == 5)
        out.AddRect(placement, 9000, 4);
    else if (mode >= 6)
    {
        // FindSlot gives the first slot with the box id, so a duplicate id marks only that one.
        const int slot = FindSlot(static_cast<int16_t>(frame - mode));
        if (slot >= 0)
            m_slots[slot].dirty = true;
    }
}

void TextStrip::GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t flagsA,
                             int32_t paramA, const xRect& placementB, int16_t frameB, uint16_t flagsB,
                             int32_t paramB)
{
    // Any change in frame, flags, param or placement reports the rects; otherwise only a dirty
    // slot of the same box does.
    if (frameA != frameB || flagsA != flagsB || paramA != paramB || !(placementA == placementB))
    {
        GetRects(out, placementA, frameA, flagsA, paramA);
        return;
    }
    const int16_t box = static_cast<int16_t>(frameA - frameA % 10);
    for (const TextSlot& s : m_slots)
        if (s.boxId == box && s.dirty)
        {
            GetRects(out, placementA, frameA, flagsA, paramA);
            return;
        }
}
