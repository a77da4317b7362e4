/*
 * Copies an 'off4' resource into m_data, checks every offset in it once, and then serves frames
 * straight from those bytes. The big-endian image holds a header and a frame table, a block of
 * fixed-size frame records (a record may borrow another record's parts), then a cel table and
 * compressed cel data that xLZBDecoder reads. GetFrameRecord turns a frame into placed parts,
 * using two buffers in turn. Draw, DrawClipped, GetRects and GetDiffRects walk those parts:
 * external parts go to the delegate art, and internal cels are decoded from m_data in DrawPart on
 * every draw. Release clears the data and the bounds cache but leaves channel hiding as set.
 */
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/Graphics/WinCanvas.h"
#include "XPlat/X/Graphics/xLZBDecoder.h"
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{
// The resource type tag passed to xSrf for loading and for the size query.
constexpr uint32_t cOff4Type = xSrfMakeType("off4");

// Saturates to the 16-bit coordinate range, so 32767 + 10 stays 32767 instead of wrapping to a
// negative value.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Shifts every edge by dx, dy with saturation, so a rectangle pushed past the edge of the plane is
// squeezed rather than wrapped.
xRect Moved(const xRect& r, int dx, int dy)
{
    return {Clamp16(r.left + dx), Clamp16(r.top + dy), Clamp16(r.right + dx), Clamp16(r.bottom + dy)};
}
} // namespace

// Reads a big-endian word at a byte offset with no bounds check. Validate proves that every offset
// read later lies inside m_data.
uint16_t xOf4Strp::Word(size_t at) const { return static_cast<uint16_t>((m_data[at] << 8) | m_data[at + 1]); }

// Records follow the five header words and the frame table of m_lastFrame words. Example: with
// lastFrame 3 and 12 words per record, record 1 starts at byte 16 and record 2 at byte 40.
size_t xOf4Strp::RecordOffset(int record) const
{
    return 2 * (5 + static_cast<size_t>(m_lastFrame) + static_cast<size_t>(record - 1) * m_recordWords);
}

// Gives the 1-based record number from the frame table, where frame 1 is the word at byte 10. Zero
// means no record, and it is also the answer for a frame out of range or when nothing is loaded.
int xOf4Strp::RecordOfFrame(int frame) const
{
    if (m_data.empty() || frame < 1 || frame > m_lastFrame)
        return 0;
    return Word(2 * (4 + static_cast<size_t>(frame)));
}

void xOf4Strp::Load(xSrf* srf, int32_t id, xSpriteArt* delegate)
{
    xAssert(srf);
    // Releasing first means a failed load leaves the strip empty instead of still holding the
    // previous resource.
    Release();
    if (!srf)
        return;
    void* block = nullptr;
    // xProtected runs the fetch and returns any code raised inside it (0 when none), so the
    // failure is traced here before it is raised again.
    const int16_t code =
        xProtected([&] { block = srf->GetResource(cOff4Type, id, cSrfAllFiles, __FILE__, __LINE__); });
    if (code != 0 || !block)
    {
        xTrace("ERROR: xOf4Strp: Offset4 resource hasn't been loaded. ('off4' %d)", static_cast<int>(id));
        // A null block that comes with no code is raised as 6, the same code used for damaged
        // data.
        xThrow(code != 0 ? code : 6);
        return;
    }
    const uint32_t size = srf->GetResourceSize(cOff4Type, id);
    // LoadImage copies the bytes into m_data, which is why the block is released right after,
    // whatever the outcome.
    const bool ok = LoadImage(block, size, delegate);
    xSrfReleaseResource(block, __FILE__, __LINE__);
    if (!ok)
    {
        xTrace("ERROR: xOf4Strp: 'off4' %d is refused as damaged.", static_cast<int>(id));
        xThrow(6);
    }
}

bool xOf4Strp::LoadImage(const void* data, size_t size, xSpriteArt* delegate)
{
    Release();
    m_delegate = delegate;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data gives an empty copy, which Validate refuses as shorter than its header.
    m_data.assign(bytes, bytes + (bytes ? size : 0));
    const char* why = "";
    // Validate fills the header fields and cel tables as it goes, so Release below clears whatever
    // a failed check left half set.
    if (!Validate(why))
    {
        xTrace("ERROR: xOf4Strp: damaged Offset4 data: %s.", why);
        Release();
        return false;
    }
    return true;
}

// Checks the image from the top down and stores each header field once it is checked. Bytes 0-3
// hold the first-block length, then come version 400, the words per record and the last frame
// number. After them come one word per frame, the records, and from m_firstBlock on the cel table
// and cel data.
bool xOf4Strp::Validate(const char*& why)
{
    const size_t size = m_data.size();
    if (size < 10)
        return why = "shorter than its header", false;
    m_firstBlock = (static_cast<uint32_t>(Word(0)) << 16) | Word(2);
    // The first block must be even in length, hold at least the 10-byte header, and fit in the
    // data.
    if (m_firstBlock % 2 != 0 || m_firstBlock < 10 || m_firstBlock > size)
        return why = "first block length out of range", false;
    if (Word(4) != 400)
        return why = "xoft->offVersion == 400 is NOT TRUE", false;
    m_recordWords = Word(6);
    m_lastFrame = Word(8);
    // Six words is the fixed record head: a shared-record number, four bounds words and a part
    // count.
    if (m_recordWords < 6)
        return why = "frame record size below 6 words", false;
    // The frame table must end inside the first block; for example, lastFrame 3 needs m_firstBlock
    // to be at least 16.
    if (m_lastFrame > 32767 || 2 * (5 + static_cast<size_t>(m_lastFrame)) > m_firstBlock)
        return why = "frame table outside the first block", false;
    // Record k must end inside the first block as a whole, so every word of it can be read later.
    // A k of 0 fails here.
    auto recordInside = [&](int k) {
        return k >= 1 && RecordOffset(k) + 2 * static_cast<size_t>(m_recordWords) <= m_firstBlock;
    };
    // Each part takes six words after the six-word head, so 3 parts need at least 24 words per
    // record, and the count is capped at the 48 channels.
    auto partsInside = [&](size_t at) {
        const int numParts = Word(at + 10);
        return numParts <= cOff4MaxChannels && 6 + 6 * numParts <= m_recordWords;
    };
    for (int f = 1; f <= m_lastFrame; ++f)
    {
        const int k = RecordOfFrame(f);
        if (k == 0)
            continue;
        if (!recordInside(k))
            return why = "frame record outside the first block", false;
        const size_t at = RecordOffset(k);
        const int shared = Word(at);
        // Zero means the record carries its own parts. Otherwise the word names the record whose
        // parts it borrows, while its own bounds are still used.
        if (shared == 0)
        {
            if (!partsInside(at))
                return why = "parts outside their record", false;
            continue;
        }
        if (!recordInside(shared))
            return why = "shared record outside the first block", false;
        const size_t sharedAt = RecordOffset(shared);
        // Only one level of borrowing is allowed, so GetFrameRecord can resolve a shared record
        // with a single lookup.
        if (Word(sharedAt) != 0)
            return why = "shared record is itself shared", false;
        if (!partsInside(sharedAt))
            return why = "parts outside their record", false;
    }
    if (static_cast<size_t>(m_firstBlock) + 4 > size)
        return why = "no cel table", false;
    // The cel table holds a cel count and m_opaqueCels, then 8 bytes per cel: a 32-bit start, a
    // width and a height.
    m_numCels = Word(m_firstBlock);
    m_opaqueCels = Word(m_firstBlock + 2);
    if (static_cast<size_t>(m_firstBlock) + 4 + 8 * static_cast<size_t>(m_numCels) > size)
        return why = "cel table beyond the end", false;
    m_celStart.resize(m_numCels);
    m_celEnd.resize(m_numCels);
    m_celWidth.resize(m_numCels);
    m_celHeight.resize(m_numCels);
    for (int c = 0; c < m_numCels; ++c)
    {
        const size_t at = m_firstBlock + 4 + 8 * static_cast<size_t>(c);
        m_celStart[c] = (static_cast<uint32_t>(Word(at)) << 16) | Word(at + 2);
        m_celWidth[c] = Word(at + 4);
        m_celHeight[c] = Word(at + 6);
        // Only the start is checked here; each cel's end is derived below from the starts.
        if (m_celStart[c] >= size)
            return why = "cel data beyond the end", false;
    }
    // Each cel's data ends where the next one (in address order) begins, or at the resource end.
    std::vector<int> order(m_numCels);
    std::iota(order.begin(), order.end(), 0);
    // Example: starts 100, 40 and 100 in a 300-byte image sort to cels 1, 0, 2. Cel 1 ends at 100,
    // and cels 0 and 2, which share a start, both end at 300 because the inner loop looks for the
    // next strictly greater start.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m_celStart[a] < m_celStart[b]; });
    for (size_t i = 0; i < order.size(); ++i)
    {
        uint32_t end = static_cast<uint32_t>(size);
        for (size_t j = i + 1; j < order.size(); ++j)
            if (m_celStart[order[j]] > m_celStart[order[i]])
            {
                end = m_celStart[order[j]];
                break;
            }
        m_celEnd[order[i]] = end;
    }
    return true;
}

// Channel hiding, the delegate and the two record buffers are left as they are.
void xOf4Strp::Release()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_firstBlock = 0;
    m_recordWords = 0;
    m_lastFrame = 0;
    m_numCels = 0;
    m_opaqueCels = 0;
    m_celStart.clear();
    m_celEnd.clear();
    m_celWidth.clear();
    m_celHeight.clear();
    m_boundsCached = false;
    m_bounds = {};
}

// Reads words 1-4 of the frame's own record as signed left, top, right and bottom, even when its
// parts are borrowed. A missing frame gives an empty rectangle.
xRect xOf4Strp::GetFrameBounds(int16_t frame)
{
    const int k = RecordOfFrame(frame);
    if (k == 0)
        return {};
    const size_t at = RecordOffset(k);
    return {static_cast<int16_t>(Word(at + 2)), static_cast<int16_t>(Word(at + 4)),
            static_cast<int16_t>(Word(at + 6)), static_cast<int16_t>(Word(at + 8))};
}

// Takes the union of the bounds of every present frame, computes it once and caches it until
// Release. With no present frame the result stays empty.
xRect xOf4Strp::GetBounds()
{
    if (!m_boundsCached)
    {
        m_bounds = {};
        bool any = false;
        for (int f = 1; f <= m_lastFrame; ++f)
        {
            if (RecordOfFrame(f) == 0)
                continue;
            const xRect r = GetFrameBounds(static_cast<int16_t>(f));
            m_bounds = any ? xRectList::Bounding(m_bounds, r) : r;
            any = true;
        }
        m_boundsCached = true;
    }
    return m_bounds;
}

bool xOf4Strp::IsFrameValid(int16_t frame) { return RecordOfFrame(frame) != 0; }

// The two buffers are used in turn, so a returned reference stays valid until the second call
// after it. GetDiffRects relies on this to hold two records at once. The fields are reset first,
// so a missing frame comes back with valid false and numParts 0.
const xOff4Record& xOf4Strp::GetFrameRecord(int16_t frame, const xPoint& origin, int orientation)
{
    xOff4Record& rec = m_records[m_nextRecord];
    m_nextRecord ^= 1;
    rec.valid = false;
    rec.numParts = 0;
    rec.bounds = {};
    const int k = RecordOfFrame(frame);
    if (k == 0)
        return rec;
    const size_t at = RecordOffset(k);
    const int shared = Word(at);
    // Parts come from the shared record when there is one, while the bounds come from the frame's
    // own record.
    const size_t partsAt = shared ? RecordOffset(shared) : at;
    const xRect bounds = GetFrameBounds(frame);
    rec.valid = true;
    rec.numParts = Word(partsAt + 10);
    if (!xVerify(rec.numParts <= cOff4MaxChannels))
        rec.numParts = 0; // cannot happen after Validate
    const int fw = bounds.Width(), fh = bounds.Height();
    // Places the frame's top-left at origin. Example: bounds (10,20,50,60) with origin (100,100)
    // become (100,100,140,140).
    rec.bounds = Moved(bounds, origin.x - bounds.left, origin.y - bounds.top);
    for (int i = 0; i < rec.numParts; ++i)
    {
        // Parts start after the 12-byte head and take 12 bytes each: code, rectangle and cel.
        const size_t p = partsAt + 12 + 12 * static_cast<size_t>(i);
        xOff4Part& part = rec.parts[i];
        part.code = Word(p);
        const xRect r = {static_cast<int16_t>(Word(p + 2)), static_cast<int16_t>(Word(p + 4)),
                         static_cast<int16_t>(Word(p + 6)), static_cast<int16_t>(Word(p + 8))};
        part.cel = Word(p + 10);
        // Part rectangles are relative to the frame's top-left; mirrored frames move each part across.
        int dx = origin.x, dy = origin.y;
        // Bit 0 mirrors horizontally. A part at 2..10 in a frame 40 wide gets dx = origin.x + 28,
        // so it lands at 30..38 from the origin.
        if (orientation & 1)
            dx += fw - r.right - r.left;
        if (orientation & 2)
            dy += fh - r.right - r.top;
        part.rect = Moved(r, dx, dy);
    }
    return rec;
}

// Only channels 1-48 are drawn, which also keeps the m_hidden index in range for the callers that
// test this first.
bool xOf4Strp::UsablePart(const xOff4Part& p) const
{
    const int channel = p.Channel();
    return channel >= 1 && channel <= cOff4MaxChannels;
}

// The low two flag bits give the draw orientation, which is XORed with each part's own
// orientation, so a mirrored part in a mirrored draw comes out unmirrored. An external part's cel
// is a frame of the delegate art, drawn with param, and nothing is drawn for it without a
// delegate.
void xOf4Strp::Draw(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags, int32_t param)
{
    if (!canvas)
        return;
    const int orientation = flags & 3;
    const xOff4Record& rec = GetFrameRecord(frame, {placement.left, placement.top}, orientation);
    for (int i = 0; i < rec.numParts; ++i)
    {
        const xOff4Part& p = rec.parts[i];
        if (!UsablePart(p) || m_hidden[p.Channel() - 1])
            continue;
        if (p.IsExternal())
        {
            if (m_delegate)
                m_delegate->Draw(canvas, p.rect, static_cast<int16_t>(p.cel),
                                 static_cast<uint16_t>((p.Orientation() ^ orientation) & 3), param);
        }
        else
            DrawPart(canvas, p.rect, p.cel, p.Orientation() ^ orientation, canvas->GetBounds());
    }
}

// Works like Draw but skips parts that miss every dirty rectangle and sends internal cels through
// DrawPartClipped.
void xOf4Strp::DrawClipped(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags,
                           int32_t param, const xRectList& dirty)
{
    if (!canvas)
        return;
    const int orientation = flags & 3;
    const xOff4Record& rec = GetFrameRecord(frame, {placement.left, placement.top}, orientation);
    for (int i = 0; i < rec.numParts; ++i)
    {
        const xOff4Part& p = rec.parts[i];
        if (!UsablePart(p) || m_hidden[p.Channel() - 1] || !dirty.Overlaps(p.rect))
            continue;
        if (p.IsExternal())
        {
            if (m_delegate)
                m_delegate->DrawClipped(canvas, p.rect, static_cast<int16_t>(p.cel),
                                        static_cast<uint16_t>((p.Orientation() ^ orientation) & 3), param,
                                        dirty);
        }
        else
            DrawPartClipped(canvas, p.rect, p.cel, p.Orientation() ^ orientation, dirty);
    }
}

// Each DrawPart call starts a new decoder from the cel's first byte, so drawing piece by piece
// only pays off when few small pieces are dirty.
void xOf4Strp::DrawPartClipped(xCanvas* canvas, const xRect& rect, int cel, int orientation,
                               const xRectList& dirty)
{
    xRectList pieces = dirty;
    pieces.ClipTo(rect);
    uint32_t covered = 0;
    for (int i = 0; i < pieces.Count(); ++i)
        covered += xRectList::Area(pieces[i]);
    // Example: for a 100x100 part, dirty pieces of 30x30 and 20x20 cover 1300, which is under
    // 5000, so two clipped draws are made. Three pieces, or half the area covered, take the single
    // full draw instead.
    if (pieces.Count() >= 1 && pieces.Count() <= 2 && covered < xRectList::Area(rect) / 2)
    {
        for (int i = 0; i < pieces.Count(); ++i)
            DrawPart(canvas, rect, cel, orientation, pieces[i]);
    }
    else
        DrawPart(canvas, rect, cel, orientation, canvas->GetBounds());
}

// Cels are 1-based, so cel 1 reads index 0. The size is clamped to the 16-bit range.
xRect xOf4Strp::GetCelBounds(int cel) const
{
    if (!IsCelValid(cel))
        return {};
    return {0, 0, Clamp16(m_celWidth[cel - 1]), Clamp16(m_celHeight[cel - 1])};
}

// Draws only on a WinCanvas, writing into its row pointers; any other canvas is ignored. The
// visible area is the intersection of rect, clip and the target's bounds.
void xOf4Strp::DrawPart(xCanvas* canvas, const xRect& rect, int cel, int orientation, const xRect& clip)
{
    WinCanvas* win = dynamic_cast<WinCanvas*>(canvas);
    if (!win || !IsCelValid(cel))
        return;
    const xBlitTarget target = win->GetTarget();
    if (!target.rows)
        return;
    const xRect visible = xRectList::Intersection(xRectList::Intersection(rect, clip), target.bounds);
    if (visible.IsEmpty())
        return;
    const int width = m_celWidth[cel - 1], height = m_celHeight[cel - 1];
    if (width == 0 || height == 0)
        return;
    const uint32_t start = m_celStart[cel - 1];
    xLZBDecoder decoder;
    // The decoder reads the bytes from the cel's start up to the end that Validate derived.
    decoder.Begin(m_data.data() + start, m_celEnd[cel - 1] - start, width, height);
    // The fast path needs no mirroring and a rect the same size as the cel, so source rows and
    // columns map one to one onto the canvas from visible.top.
    if (orientation == 0 && rect.Width() == width && rect.Height() == height)
    {
        // Straight into the canvas rows: skip runs leave the canvas as it is, index 0 is written.
        decoder.SkipRows(visible.top - rect.top);
        const int x0 = visible.left - rect.left, x1 = visible.right - rect.left;
        for (int y = visible.top; y < visible.bottom; ++y)
            decoder.DecodeRow(target.rows[y] + visible.left, x0, x1);
        return;
    }
    if (width > cOff4MaxLineWidth)
        return; // the line buffer holds at most 1280 pixels
    uint8_t line[cOff4MaxLineWidth];
    xRowWriter writer;
    // BeginRows and NextRow return how many source rows to skip before the next row the writer
    // needs, or cRowsDone. The loop decodes only those rows into line.
    uint16_t skip = xBlit::BeginRows(writer, target, rect, visible, width, height, orientation, line);
    int row = 0;
    while (skip != cRowsDone && row < height)
    {
        decoder.SkipRows(skip);
        row += skip;
        if (row >= height)
            break;
        // The line is cleared for each row, so pixels the decoder skips read as index 0 instead of
        // the previous row's values.
        std::memset(line, 0, width);
        decoder.DecodeRow(line, 0, width);
        ++row;
        skip = xBlit::NextRow(writer);
    }
}

// Adds each part's placed rectangle with tolerance 9000 and depth 4, whatever its channel or
// hiding. An external part with a delegate adds the delegate's rectangles instead.
void xOf4Strp::GetRects(xRectList& out, const xRect& placement, int16_t frame, uint16_t flags, int32_t param)
{
    const int orientation = flags & 3;
    const xOff4Record& rec = GetFrameRecord(frame, {placement.left, placement.top}, orientation);
    for (int i = 0; i < rec.numParts; ++i)
    {
        const xOff4Part& p = rec.parts[i];
        if (p.IsExternal() && m_delegate)
            m_delegate->GetRects(out, p.rect, static_cast<int16_t>(p.cel),
                                 static_cast<uint16_t>((p.Orientation() ^ orientation) & 3), param);
        else
            out.AddRect(p.rect, 9000, 4);
    }
}

// Collects the areas of frame A that differ from frame B. B is fetched before A, and the two
// record buffers keep both alive together. When B is missing, the whole of A is returned.
void xOf4Strp::GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t flagsA,
                            int32_t paramA, const xRect& placementB, int16_t frameB, uint16_t flagsB,
                            int32_t paramB)
{
    const xOff4Record& b = GetFrameRecord(frameB, {placementB.left, placementB.top}, flagsB & 3);
    if (!b.valid)
    {
        GetRects(out, placementA, frameA, flagsA, paramA);
        return;
    }
    const xOff4Record& a = GetFrameRecord(frameA, {placementA.left, placementA.top}, flagsA & 3);
    for (int i = 0; i < a.numParts; ++i)
    {
        const xOff4Part& pa = a.parts[i];
        const xOff4Part* match = nullptr;
        // Parts are matched by channel. The search starts at position i in b, so when both frames
        // list their parts in the same order the first probe hits.
        for (int j = 0; j < b.numParts && !match; ++j)
        {
            const xOff4Part& pb = b.parts[(i + j) % b.numParts];
            if (pb.Channel() == pa.Channel())
                match = &pb;
        }
        const int oa = (pa.Orientation() ^ flagsA) & 3;
        // A part differs when it has no match or its external kind, cel, combined orientation,
        // placed rectangle or param changed.
        bool differs = !match || match->IsExternal() != pa.IsExternal();
        if (!differs)
            differs = match->cel != pa.cel || ((match->Orientation() ^ flagsB) & 3) != oa ||
                      !(match->rect == pa.rect) || paramA != paramB;
        if (!differs)
        {
            // An unchanged external part may still have changed inside (a text slot given new text): its
            // art says what to redraw.
            if (pa.IsExternal() && m_delegate)
                m_delegate->GetDiffRects(out, pa.rect, static_cast<int16_t>(pa.cel),
                                         static_cast<uint16_t>(oa), paramA, match->rect,
                                         static_cast<int16_t>(match->cel),
                                         static_cast<uint16_t>((match->Orientation() ^ flagsB) & 3), paramB);
            continue;
        }
        // A changed part adds A's whole part, or the delegate's rectangles for an external part.
        if (pa.IsExternal() && m_delegate)
            m_delegate->GetRects(out, pa.rect, static_cast<int16_t>(pa.cel), static_cast<uint16_t>(oa),
                                 paramA);
        else
            out.AddRect(pa.rect, 9000, 4);
    }
}

// The origin is the frame's own top-left plus offset, so the parts keep their frame coordinates
// shifted by offset, unmirrored.
void xOf4Strp::AddFrameRects(xRectList& list, int16_t frame, const xPoint& offset)
{
    const xRect bounds = GetFrameBounds(frame);
    const xOff4Record& rec =
        GetFrameRecord(frame, {Clamp16(bounds.left + offset.x), Clamp16(bounds.top + offset.y)}, 0);
    for (int i = 0; i < rec.numParts; ++i)
        list.AddRect(rec.parts[i].rect, 9000, 4);
}

// Returns the channel of the first part whose marker field equals kind, or 0 when none matches or
// the frame is missing. Placement does not matter here, so the origin is zero.
int xOf4Strp::FindMarker(int16_t frame, int kind)
{
    const xOff4Record& rec = GetFrameRecord(frame, {}, 0);
    for (int i = 0; i < rec.numParts; ++i)
        if (rec.parts[i].Marker() == kind)
            return rec.parts[i].Channel();
    return 0;
}

// Channel 0 hides all 48 channels, and 1-48 hide one. Anything else fails xVerify and changes
// nothing.
void xOf4Strp::HideChannel(int channel)
{
    if (!xVerify(channel >= 0 && channel <= cOff4MaxChannels))
        return;
    if (channel == 0)
        std::fill(std::begin(m_hidden), std::end(m_hidden), true);
    else
        m_hidden[channel - 1] = true;
}

void xOf4Strp::ShowChannel(int channel)
{
    if (!xVerify(channel >= 0 && channel <= cOff4MaxChannels))
        return;
    if (channel == 0)
        std::fill(std::begin(m_hidden), std::end(m_hidden), false);
    else
        m_hidden[channel - 1] = false;
}

// A channel out of range is reported as not hidden.
bool xOf4Strp::IsChannelHidden(int channel) const
{
    return channel >= 1 && channel <= cOff4MaxChannels && m_hidden[channel - 1];
}
