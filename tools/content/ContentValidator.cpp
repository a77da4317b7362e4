// The content validator; see the header.
#include "ContentValidator.h"
#include "ContentArt.h"
#include "ContentBuilder.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Filter/FilterResource.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "GameClient/Screens/CompositionUI.h"
#include "GameClient/Text/TextSlotTable.h"
#include "GameClient/UI/DisplayAcronym.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/Graphics/xLZBDecoder.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include "SoundContent.h"
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace
{
constexpr int cMaxTiles = 20;
constexpr int cMaxCelWidth = 1280;

// Big-endian reader over a borrowed byte vector, which must outlive it. Has() is the only bounds
// check: U16, S16 and U32 index directly, so callers test Has() before reading.
struct Bytes
{
    const std::vector<uint8_t>& b;
    // Written as a subtraction so that a huge `at` or `n` cannot overflow. With a 10-byte vector,
    // Has(8, 4) compares 4 with 10 - 8 = 2 and fails; Has(10, 0) succeeds.
    bool Has(size_t at, size_t n) const { return at <= b.size() && n <= b.size() - at; }
    int U16(size_t at) const { return (b[at] << 8) | b[at + 1]; }
    // Reinterprets the same two bytes as signed, so 0xFF 0xFE reads as -2; rectangles use this so
    // they can reach left of or above the origin.
    int S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(size_t at) const { return (static_cast<uint32_t>(U16(at)) << 16) | U16(at + 2); }
};

// Loads the whole file into `out`. It returns false only when the file cannot be opened; a read
// that stops early is not distinguished from a short file.
bool ReadFile(const fs::path& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Builds the message prefix "file: art N: " or "file: art N scene S: ". Scene 0 is treated as
// absent, so a scene numbered 0 cannot be named in a message.
std::string Where(const std::string& file, int32_t art, int scene = 0)
{
    std::string s = file + ": art " + std::to_string(art);
    if (scene)
        s += " scene " + std::to_string(scene);
    return s + ": ";
}

// The LZB stream's output, with faults: a long match nearer than 4 bytes, a match before the output, a
// stream without its end.
bool DecodeLzb(const uint8_t* p, size_t size, size_t limit, std::vector<uint8_t>& out, std::string& fault)
{
    // Layout read here: the first three bytes are copied as they stand. After that, each flag byte
    // governs up to eight items, high bit first. A clear bit is one literal byte. A set bit is a
    // little-endian word whose low 12 bits are the distance back and whose high 4 bits are length
    // - 2. A high nibble of 0 takes the length from the next byte plus 18, and distance 0 ends the
    // stream.
    size_t at = 0;
    out.clear();
    for (; at < 3 && at < size; ++at)
        out.push_back(p[at]);
    while (at < size)
    {
        const uint8_t flags = p[at++];
        for (int bit = 7; bit >= 0; --bit)
        {
            if (!(flags & (1 << bit)))
            {
                if (at >= size)
                    return fault = "stream cut short", false;
                out.push_back(p[at++]);
                continue;
            }
            if (at + 2 > size)
                return fault = "stream cut short", false;
            // Example: bytes 0x05 0x30 give w = 0x3005, distance 5, length 3 + 2 = 5. Bytes 0x02
            // 0x00 followed by 10 give length 28 at distance 2, which is refused below.
            const unsigned w = p[at] | (p[at + 1] << 8);
            at += 2;
            const unsigned distance = w & 0x0FFF;
            if (distance == 0)
                return true;
            unsigned length = (w >> 12) + 2;
            if ((w >> 12) == 0)
            {
                if (at >= size)
                    return fault = "stream cut short", false;
                length = p[at++] + 18u;
                if (distance < 4)
                    return fault = "long match at distance " + std::to_string(distance), false;
            }
            if (distance > out.size())
                return fault = "match before the start of the output", false;
            // Copies one byte at a time so a match may overlap its own output. With distance 1 and
            // length 5, the last byte is repeated five times.
            for (unsigned i = 0; i < length; ++i)
                out.push_back(out[out.size() - distance]);
        }
        // The limit is tested once per flag byte, so the output can pass it by up to one group of
        // eight items before the fault is raised.
        if (out.size() > limit)
            return fault = "stream longer than its cel", false;
    }
    // Running out of input without meeting a distance-0 word counts as a fault even when the
    // output looks complete.
    return fault = "stream without its end", false;
}

// Run stream faults: coverage other than width x height, a 0 in a copy run.
std::string CheckRuns(const std::vector<uint8_t>& runs, long pixels)
{
    // The run stream is a series of (skip, copy) byte pairs, each followed by `copy` palette
    // indices; skipped pixels stay transparent. For a 10-pixel cel, [3, 2, a, b, 5, 0] covers 3 +
    // 2 + 5 + 0 = 10. Bytes left over after full coverage are not examined.
    long covered = 0;
    size_t at = 0;
    while (covered < pixels)
    {
        if (at + 2 > runs.size())
            return "runs cover " + std::to_string(covered) + " of " + std::to_string(pixels) + " pixels";
        // Each pair covers at most 255 + 255 pixels, so a pair whose sum jumps past `pixels` ends
        // the loop and is caught by the exact-coverage test after it.
        const int skip = runs[at], copy = runs[at + 1];
        at += 2;
        if (at + copy > runs.size())
            return "copy run cut short";
        // Index 0 is excluded from copied pixels because it is the transparent value.
        for (int i = 0; i < copy; ++i)
            if (runs[at + i] == 0)
                return "index 0 in a copy run";
        at += copy;
        covered += skip + copy;
    }
    if (covered != pixels)
        return "runs cover " + std::to_string(covered) + " of " + std::to_string(pixels) + " pixels";
    return "";
}

// What is wrong with one cel's stream ("" when nothing): our own reading of the LZB stream and its runs,
// then the client's decoder. A cel already seen (frames share cels, checks repeat) is not decoded again.
std::string CelFault(const uint8_t* data, size_t size, int w, int h)
{
    // Results persist for the life of the process, across Check calls. The key is the byte hash
    // mixed with the width and height, so identical bytes given as a different size are decoded
    // again.
    static std::unordered_map<size_t, std::string> sSeen;
    const size_t key =
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(data), size)) ^
        (static_cast<size_t>(w) << 1) ^ (static_cast<size_t>(h) << 17);
    if (auto hit = sSeen.find(key); hit != sSeen.end())
        return hit->second;
    std::vector<uint8_t> runs;
    std::string fault;
    // Computed in long so that the widest permitted cel (1280) times a height of up to 65535 does
    // not overflow int.
    const long pixels = static_cast<long>(w) * h;
    // Bound on the decoded run stream: three bytes per pixel plus 4096. A 10 x 10 cel allows 4396
    // bytes.
    if (DecodeLzb(data, size, static_cast<size_t>(pixels) * 3 + 4096, runs, fault))
        fault = CheckRuns(runs, pixels);
    // The client's decoder runs only when our own reading found nothing. It must yield exactly `h`
    // rows and not report damage.
    if (fault.empty())
    {
        xLZBDecoder decoder;
        decoder.Begin(data, size, w, h);
        std::vector<uint8_t> row(static_cast<size_t>(w));
        int rows = 0;
        while (decoder.DecodeRow(row.data(), 0, w))
            ++rows;
        if (decoder.Damaged() || rows != h)
            fault = "the client's decoder refuses it";
    }
    sSeen[key] = fault;
    return fault;
}

// A text part's `cel` field holds a box id. The id counts as known if the text slot table has it
// or any text row of the art contract names it.
bool KnownBox(int32_t box)
{
    if (TextSlotTable::Find(box))
        return true;
    for (int i = 0; i < ArtContract::Count(); ++i)
        if (ArtContract::Rows()[i].kind == eArtText && ArtContract::Rows()[i].box == box)
            return true;
    return false;
}

// Meaning of `code`, as the checks read it: the high byte is the channel, bits 0-1 are
// orientation, bits 2-4 equal to 4 mark a pause, and bit 0x20 makes `cel` a text box id rather
// than a cel number.
struct Part
{
    int code, left, top, right, bottom, cel;
};
// The rectangle as stored in the record; `parts` are shifted into the same strip coordinates.
// `shared` is set when the record's first word names another record whose parts this frame uses.
struct FrameInfo
{
    int left, top, right, bottom;
    std::vector<Part> parts;
    bool shared;
};

// Returns one row per distinct non-text scene of `art`, in the order the scenes first appear among
// the contract rows. A scene that FindScene does not resolve is left out, though it is still
// marked as seen.
std::vector<const ArtContractRow*> SceneRows(int32_t art)
{
    std::vector<const ArtContractRow*> out;
    std::set<int16_t> seen;
    for (int i = 0; i < ArtContract::Count(); ++i)
    {
        const ArtContractRow& r = ArtContract::Rows()[i];
        if (r.art == art && r.kind != eArtText && seen.insert(r.scene).second)
            if (const ArtContractRow* s = ArtContract::FindScene(art, r.scene, 800))
                out.push_back(s);
    }
    return out;
}

// For each contract scene, checks that it exists, how far its consecutive frames run, its frame
// count, where its pause marker sits, where its text boxes are placed and its frame rectangles.
// Any frames the contract does not mention are not examined here.
void CheckContract(const std::string& file, int32_t art, const std::map<int, FrameInfo>& frames,
                   ContentReport& report)
{
    const std::vector<const ArtContractRow*> scenes = SceneRows(art);
    std::set<int> starts;
    for (const ArtContractRow* s : scenes)
        starts.insert(s->scene);
    for (const ArtContractRow* s : scenes)
    {
        const std::string where = Where(file, art, s->scene);
        if (!frames.count(s->scene))
        {
            report.errors.push_back(where + "scene missing");
            continue;
        }
        // A scene's extent is the unbroken run of existing frames from its start. If frames 10, 11
        // and 12 exist but 13 does not, `end` is 12.
        int end = s->scene;
        while (frames.count(end + 1))
            ++end;
        // This is the first contract scene starting after this one. With scene 10 of 3 frames and
        // scene 13 present, frames 10 to 14 run on, and because 13 == 10 + 3 this gives only a
        // note.
        const auto next = starts.upper_bound(s->scene);
        if (next != starts.end() && end >= *next)
        {
            // A contract that leaves no free frame before the next scene is the contract's to fix; the
            // scene's own frames are still checked.
            if (*next == s->scene + s->frames)
                report.notes.push_back(where + "the contract leaves no free frame before scene " +
                                       std::to_string(*next));
            else
                report.errors.push_back(where + "frames run to " + std::to_string(end) + ", into scene " +
                                        std::to_string(*next));
            // The extent is clamped so the checks below do not judge the next scene's frames as
            // this scene's.
            end = std::min(end, *next - 1);
        }
        if (end - s->scene + 1 < s->frames)
            report.errors.push_back(where + "has " + std::to_string(end - s->scene + 1) + " of its " +
                                    std::to_string(s->frames) + " frames");
        for (int f = s->scene; f <= end; ++f)
        {
            bool marker = false;
            for (const Part& p : frames.at(f).parts)
                marker = marker || ((p.code >> 2) & 7) == 4;
            // The contract's `rest` names the frame that carries the pause, counting from 1. A
            // scene at 10 with rest 2 expects the marker on frame 11, and on no other frame; a
            // rest of 0 means no marker anywhere.
            const bool wanted = s->rest > 0 && f == s->scene + s->rest - 1;
            if (marker && !wanted)
                report.errors.push_back(where + "stray pause marker on frame " + std::to_string(f));
            if (!marker && wanted)
                report.errors.push_back(where + "pause marker missing on frame " + std::to_string(f));
        }
        const std::vector<const ArtContractRow*> texts = ArtContract::TextRows(art, s->scene, 800);
        // The loop below checks at most cMaxChannels - 1 text rows, so a scene at or past this
        // count gets a note, and its remaining rows go unchecked.
        if (static_cast<int>(texts.size()) >= ContentArt::cMaxChannels)
            report.notes.push_back(where + std::to_string(texts.size()) +
                                   " text boxes, more than a frame's channels can carry");
        // Text boxes are looked for in the scene's first frame only.
        const FrameInfo& first = frames.at(s->scene);
        for (size_t i = 0; i < texts.size() && i + 1 < static_cast<size_t>(ContentArt::cMaxChannels); ++i)
        {
            const ArtContractRow* t = texts[i];
            const bool placed = std::any_of(first.parts.begin(), first.parts.end(), [&](const Part& p) {
                // Compared in strip coordinates, because CheckStrip has already added the frame's
                // top-left to each part.
                return (p.code & 0x20) && p.cel == t->box && p.left == t->left && p.top == t->top &&
                       p.right == t->right && p.bottom == t->bottom;
            });
            if (!placed)
                report.errors.push_back(where + "text box " + std::to_string(t->box) +
                                        " not placed as the contract says");
        }
        // Areas keep their rectangle; every other frame's rectangle is its parts' bounding box.
        if (s->kind != eArtArea)
            for (int f = s->scene; f <= end; ++f)
            {
                // Frames with no parts are skipped, since there is no bounding box to compare.
                const FrameInfo& fi = frames.at(f);
                if (fi.parts.empty())
                    continue;
                // The starting values lie at the ends of the 16-bit range, so the first part
                // replaces all four.
                int l = 32767, t = 32767, r = -32768, b = -32768;
                for (const Part& p : fi.parts)
                {
                    l = std::min(l, p.left);
                    t = std::min(t, p.top);
                    r = std::max(r, p.right);
                    b = std::max(b, p.bottom);
                }
                // All four edges must match exactly. Any difference, even a single pixel, is
                // reported as an error.
                if (l != fi.left || t != fi.top || r != fi.right || b != fi.bottom)
                    report.errors.push_back(where + "frame " + std::to_string(f) +
                                            " rectangle is not its parts' bounding box");
            }
    }
}
} // namespace

void ContentValidator::CheckStrip(const std::string& file, int32_t art, const std::vector<uint8_t>& strip,
                                  ContentReport& report)
{
    // Strip layout: a U32 byte offset of the cel table, then the version, the record size in
    // 16-bit words and the last frame number. A per-frame record index follows, then fixed-size
    // frame records, then the cel table and the cel data.
    const Bytes b{strip};
    const std::string where = Where(file, art);
    if (!b.Has(0, 10))
        return report.errors.push_back(where + "strip too short"), void();
    const uint32_t first = b.U32(0);
    const int version = b.U16(4), recordWords = b.U16(6), last = b.U16(8);
    if (version != 400)
        return report.errors.push_back(where + "version " + std::to_string(version) + ", not 400"), void();
    // The header and the frame index must fit before the cel table. With last = 3, the index ends
    // at byte 10 + 6 = 16, so `first` must be at least 16. This also makes the index reads below
    // safe.
    if (recordWords < 6 || !b.Has(0, first) || first < 10 + 2u * last)
        return report.errors.push_back(where + "frame table does not fit its block"), void();
    if (!b.Has(first, 4))
        return report.errors.push_back(where + "no cel table"), void();
    // The cel table starts with a count and a count of opaque cels. Its entries are 8 bytes each:
    // a U32 data offset, then the width and the height.
    const int cels = b.U16(first), opaque = b.U16(first + 2);
    if (opaque != cels)
        report.errors.push_back(where + std::to_string(cels - opaque) + " translucent cels");
    if (!b.Has(first + 4, 8u * cels))
        return report.errors.push_back(where + "cel table cut short"), void();

    std::map<int, FrameInfo> frames;
    for (int f = 1; f <= last; ++f)
    {
        // Frame f's record number is at byte 2 * (4 + f): frame 1 at byte 10, directly after the
        // header. Record 0 means the frame does not exist.
        const int record = b.U16(2 * (4 + static_cast<size_t>(f)));
        if (record == 0)
            continue;
        const std::string fwhere = Where(file, art, f);
        // Records are numbered from 1 and start at word 5 + last. With last = 3 and recordWords =
        // 18, record 2 starts at byte 2 * (8 + 18) = 52.
        size_t at = 2 * (5 + static_cast<size_t>(last) + static_cast<size_t>(record - 1) * recordWords);
        // A record must lie inside the strip and end before the cel table. The 12 bytes cover the
        // share word, the rectangle and the part count.
        if (!b.Has(at, 12) || at + 12 > first)
        {
            report.errors.push_back(fwhere + "frame record outside its block");
            continue;
        }
        // A shared frame keeps its own rectangle but reads its part count and parts from record
        // `source`, which is bounds-checked in the same way.
        FrameInfo fi{b.S16(at + 2), b.S16(at + 4), b.S16(at + 6), b.S16(at + 8), {}, b.U16(at) != 0};
        if (fi.shared)
        {
            const int source = b.U16(at);
            at = 2 * (5 + static_cast<size_t>(last) + static_cast<size_t>(source - 1) * recordWords);
            if (!b.Has(at, 12) || at + 12 > first)
            {
                report.errors.push_back(fwhere + "shared record outside its block");
                continue;
            }
        }
        const int numParts = b.U16(at + 10);
        // Each part takes 6 words after the record's 6-word head, so 2 parts need recordWords of
        // at least 18.
        if (numParts > ContentArt::cMaxChannels || 6 + 6 * numParts > recordWords)
        {
            report.errors.push_back(fwhere + std::to_string(numParts) + " parts");
            continue;
        }
        std::set<int> channels;
        for (int i = 0; i < numParts; ++i)
        {
            const size_t p = at + 12 + 12 * static_cast<size_t>(i);
            Part part{b.U16(p), b.S16(p + 2), b.S16(p + 4), b.S16(p + 6), b.S16(p + 8), b.U16(p + 10)};
            // Within one frame, channels must be unique and lie in 1..cMaxChannels; a repeat is
            // reported but the part is still kept.
            const int channel = part.code >> 8;
            if (channel < 1 || channel > ContentArt::cMaxChannels || !channels.insert(channel).second)
                report.errors.push_back(fwhere + "channel " + std::to_string(channel) +
                                        " repeated or out of range");
            if (part.code & 3)
                report.errors.push_back(fwhere + "a part with orientation bits");
            if (part.code & 0x20)
            {
                if (!KnownBox(part.cel))
                    report.errors.push_back(fwhere + "text box " + std::to_string(part.cel) +
                                            " is in no table");
            }
            else if (part.cel < 1 || part.cel > cels)
                report.errors.push_back(fwhere + "cel " + std::to_string(part.cel) + " does not exist");
            // Parts are relative to the frame's top-left; compare in strip coordinates.
            part.left += fi.left;
            part.right += fi.left;
            part.top += fi.top;
            part.bottom += fi.top;
            fi.parts.push_back(part);
        }
        frames[f] = fi;
    }

    // Cel data runs from its own offset to the next entry's offset, and the last cel runs to the
    // end of the strip. Offsets must therefore ascend; a descending pair is reported as data
    // outside the strip.
    for (int c = 1; c <= cels; ++c)
    {
        const size_t at = first + 4 + 8 * static_cast<size_t>(c - 1);
        const uint32_t offset = b.U32(at);
        const int w = b.U16(at + 4), h = b.U16(at + 6);
        const std::string cwhere = where + "cel " + std::to_string(c) + ": ";
        if (w <= 0 || h <= 0 || w > cMaxCelWidth)
        {
            report.errors.push_back(cwhere + "size " + std::to_string(w) + " x " + std::to_string(h));
            continue;
        }
        // The following entry's offset is read here. The Has() test on the cel table above keeps
        // that read in bounds.
        const uint32_t end = c < cels ? b.U32(at + 8) : static_cast<uint32_t>(strip.size());
        if (offset > end || end > strip.size())
        {
            report.errors.push_back(cwhere + "data outside the strip");
            continue;
        }
        const std::string fault = CelFault(strip.data() + offset, end - offset, w, h);
        if (!fault.empty())
            report.errors.push_back(cwhere + fault);
    }
    // Contract checks run on whatever frames were parsed, including frames whose parts had errors.
    CheckContract(file, art, frames, report);
}

void ContentValidator::CheckSound(const std::string& file, int32_t id, const std::vector<uint8_t>& s,
                                  ContentReport& report)
{
    // Fields are little-endian, as in a WAVE header, unlike the big-endian strips.
    const std::string where = file + ": sound " + std::to_string(id) + ": ";
    auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(s[at]) | (s[at + 1] << 8) | (s[at + 2] << 16) |
               (static_cast<uint32_t>(s[at + 3]) << 24);
    };
    auto le16 = [&](size_t at) { return static_cast<int>(s[at] | (s[at + 1] << 8)); };
    // Requires the canonical 44-byte layout: RIFF, WAVE, a fmt chunk at 12 and a data chunk at 36,
    // with no other chunks.
    if (s.size() < 44 || std::string(s.begin(), s.begin() + 4) != "RIFF" ||
        std::string(s.begin() + 8, s.begin() + 16) != "WAVEfmt " ||
        std::string(s.begin() + 36, s.begin() + 40) != "data")
        return report.errors.push_back(where + "not a canonical PCM WAVE"), void();
    // The fmt chunk must be 16 bytes, format 1 (PCM), 1 channel, 22050 Hz, 44100 bytes per second,
    // 2-byte blocks and 16 bits.
    if (le32(16) != 16 || le16(20) != 1 || le16(22) != 1 || le32(24) != 22050 || le32(28) != 44100 ||
        le16(32) != 2 || le16(34) != 16)
        return report.errors.push_back(where + "not 22,050 Hz 16-bit mono PCM (" + std::to_string(le32(24)) +
                                       " Hz)"),
               void();
    // The RIFF size must equal the file size minus 8, and the data size the file size minus 44.
    // Any trailing chunk or padding therefore fails.
    if (le32(4) != s.size() - 8 || le32(40) != s.size() - 44)
        return report.errors.push_back(where + "header sizes do not match the data"), void();
    // A sample count of 0 from the client's decoders is taken as meaning the format is not
    // recognised.
    if (GetSoundSampleCount(s.data(), static_cast<uint32_t>(s.size()), nullptr) == 0)
        report.errors.push_back(where + "the client's decoders do not recognise it");
}

namespace
{
void CheckFonts(const std::string& folder, ContentReport& report)
{
    // The library is released at the end; each face is released after its checks.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return report.errors.push_back("Fonts: FreeType cannot start"), void();
    const struct
    {
        const char* file;
        const char* family;
    } fonts[] = {{"Quor____.ttf", "Quor"}, {"Quorsb__.ttf", "Quor SemiBold"}};
    for (const auto& font : fonts)
    {
        const std::string path = folder + "/Fonts/" + font.file,
                          where = std::string("Fonts/") + font.file + ": ";
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        {
            report.errors.push_back(where + "missing or not a font");
            continue;
        }
        // Collects every name id present in the font. The family string is taken from name 1 on
        // platform 1, as a byte string of its stated length.
        std::set<int> ids;
        std::string family;
        for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i)
        {
            FT_SfntName name;
            if (FT_Get_Sfnt_Name(face, i, &name) != 0)
                continue;
            ids.insert(name.name_id);
            if (name.name_id == 1 && name.platform_id == 1)
                family.assign(reinterpret_cast<const char*>(name.string), name.string_len);
        }
        // Names 1, 2, 4 and 6 are required of both fonts. Names 16 and 17 are required of every
        // font except the one whose family is "Quor".
        for (int id : {1, 2, 4, 6})
            if (!ids.count(id))
                report.errors.push_back(where + "name " + std::to_string(id) + " missing");
        if (std::string(font.family) != "Quor" && (!ids.count(16) || !ids.count(17)))
            report.errors.push_back(where + "typographic names 16 and 17 missing");
        // When no platform-1 family name is present, the family comparison is skipped; the
        // missing-id test above is what catches that case.
        if (!family.empty() && family != font.family)
            report.errors.push_back(where + "family '" + family + "', not '" + font.family + "'");
        // Requires a glyph for printable Latin-1: 0x20-0x7E and 0xA0-0xFF, except 0xAD, the soft
        // hyphen.
        for (unsigned c = 0x20; c <= 0xFF; ++c)
            if ((c <= 0x7E || c >= 0xA0) && c != 0xAD && FT_Get_Char_Index(face, c) == 0)
                report.errors.push_back(where + "no glyph for character " + std::to_string(c));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    std::error_code ec;
    // An error code from exists() counts the same as the file being missing.
    if (!fs::exists(folder + "/Fonts/LICENSE-DejaVu.txt", ec))
        report.errors.push_back("Fonts/LICENSE-DejaVu.txt: missing");
}

// Reads an SRF image through the client's reader: its entries, or an error line.
bool ReadSrf(const std::string& rel, const std::vector<uint8_t>& image, std::vector<xSrfEntryInfo>& entries,
             std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>>& data, ContentReport& report)
{
    // The image is added as slot 0, and each entry's bytes are copied into `data` before the
    // resource is released. A nonzero code from xProtected becomes one error line. Entries
    // gathered before the failure stay in the outputs, but callers stop after a false return.
    auto srf = std::make_unique<xSrf>("content check");
    const int16_t code = xProtected(([&] {
        srf->AddImage(0, image.data(), image.size(), rel.c_str(), 0);
        for (uint16_t i = 0; i < srf->CountEntries(0); ++i)
        {
            xSrfEntryInfo e;
            if (!srf->GetEntry(0, i, e))
                continue;
            entries.push_back(e);
            uint8_t* block = static_cast<uint8_t*>(srf->GetResource(e.type, e.id, 0, __FILE__, __LINE__));
            data[{e.type, e.id}].assign(block, block + srf->GetResourceSize(e.type, e.id));
            xSrfReleaseResource(block, __FILE__, __LINE__);
        }
    }));
    if (code != 0)
    {
        report.errors.push_back(rel + ": the client's reader refuses it (code " + std::to_string(code) + ")");
        return false;
    }
    return true;
}

// Packs the first four characters with the first in the high byte, so "Text" becomes 0x54657874.
// Callers must pass at least four characters.
uint32_t TypeOf(const char* t)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(t[i]);
    return v;
}

// Returns the first non-text row with layout 0 for the scene, or null when there is none.
const ArtContractRow* SceneRow(std::span<const ArtContractRow> rows, int32_t art, int16_t scene)
{
    for (const ArtContractRow& r : rows)
        if (r.art == art && r.scene == scene && r.kind != eArtText && r.layout == 0)
            return &r;
    return nullptr;
}
} // namespace

std::vector<std::string> ContentValidator::CheckAcronymRoom(std::span<const ArtContractRow> rows)
{
    // The largest width and height among the acronym art's non-text rows stand for every letter.
    int widest = 0, tallest = 0;
    for (const ArtContractRow& r : rows)
        if (r.art == DisplayAcronym::cArt && r.kind != eArtText)
        {
            widest = std::max(widest, r.right - r.left);
            tallest = std::max(tallest, r.bottom - r.top);
        }
    struct Box
    {
        std::string name;
        int left, top, right, bottom;
    };
    std::vector<Box> others;
    // Up to three rectangles must stay clear: the timer bar, the timer mark across its whole
    // travel, and the count highlight. Any of them may be missing from the rows and is then not
    // checked.
    const ArtContractRow* bar = SceneRow(rows, TimerControl::cArt, TimerControl::cSceneBar);
    if (bar)
        others.push_back({bar->name, bar->left, bar->top, bar->right, bar->bottom});
    // The mark moves from the bar's left end by up to the bar's width.
    if (const ArtContractRow* mark = SceneRow(rows, TimerControl::cArt, TimerControl::cSceneMark))
        others.push_back({mark->name, mark->left, mark->top, mark->right + (bar ? bar->right - bar->left : 0),
                          mark->bottom});
    if (const ArtContractRow* lit = SceneRow(rows, CompositionUI::cArt, CompositionUI::eSceneCountHighlight))
        others.push_back({lit->name, lit->left, lit->top, lit->right, lit->bottom});
    std::vector<std::string> faults;
    // For 3 to 7 letters, the acronym box is centred on cAcronymX and sits on cAcronymY. With
    // widest 20 and 5 letters, it spans cAcronymX - 50 to cAcronymX + 50. Rectangles that only
    // touch do not count as overlapping.
    for (int letters = 3; letters <= 7; ++letters)
    {
        const int width = letters * widest;
        const int left = CompositionUI::cAcronymX - width / 2, right = left + width;
        const int top = CompositionUI::cAcronymY - tallest, bottom = CompositionUI::cAcronymY;
        for (const Box& o : others)
            if (left < o.right && o.left < right && top < o.bottom && o.top < bottom)
                faults.push_back("art contract: the letters of a " + std::to_string(letters) +
                                 "-letter acronym overlap " + o.name);
    }
    return faults;
}

ContentReport ContentValidator::Check(const std::string& folder, const Options& options)
{
    ContentReport report;
    for (const std::string& fault :
         CheckAcronymRoom({ArtContract::Rows(), static_cast<size_t>(ArtContract::Count())}))
        report.errors.push_back(fault);
    const uint32_t off4 = xSrfMakeType("off4"), text = xSrfMakeType("Text"), mn01 = xSrfMakeType("Mn01"),
                   ver = xSrfMakeType("Ver ");
    // Maps each registered (type, id) to the file that should hold it; this is used both for what
    // is missing and for what is misplaced.
    std::map<std::pair<uint32_t, int32_t>, std::string> owner;
    for (const StandardResourceTable::Child& c : StandardResourceTable::Children())
        owner[{TypeOf(c.type), c.id}] = c.file;
    for (const StandardResourceTable::SrfFile& file : StandardResourceTable::SrfFiles())
    {
        const std::string rel = std::string(file.folder) + "/" + file.name;
        std::vector<uint8_t> image;
        if (!ReadFile(fs::path(folder) / rel, image))
        {
            // A missing file in a sound folder is only a note when options allow sound to be
            // absent.
            if (SoundContent::IsSoundFolder(file.folder) && options.allowMissingSound)
                report.notes.push_back(rel + ": missing (sound not built)");
            else
                report.errors.push_back(rel + ": missing");
            continue;
        }
        std::vector<xSrfEntryInfo> entries;
        std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> data;
        if (!ReadSrf(rel, image, entries, data, report))
            continue;
        std::set<std::pair<uint32_t, int32_t>> have;
        for (const xSrfEntryInfo& e : entries)
            have.insert({e.type, e.id});
        // Every SRF file must carry 'Ver ' 1.
        if (!have.count({ver, 1}))
            report.errors.push_back(rel + ": no version text 'Ver ' 1");
        for (const auto& [key, name] : owner)
            if (name == file.name && !have.count(key))
            {
                char t[5];
                report.errors.push_back(rel + ": " + xSrfTypeToText(key.first, t) + " " +
                                        std::to_string(key.second) + " missing");
            }
        for (const xSrfEntryInfo& e : entries)
        {
            char t[5];
            xSrfTypeToText(e.type, t);
            const auto o = owner.find({e.type, e.id});
            const bool registeredHere = o != owner.end() && o->second == file.name;
            // 'Ver ' 1 is allowed in any file, and Text 1000 only in RegFilter.srf, without being
            // registered.
            const bool extra = (e.type == ver && e.id == 1) ||
                               (std::string(file.name) == "RegFilter.srf" && e.type == text && e.id == 1000);
            if (!registeredHere && !extra)
                report.errors.push_back(
                    rel + ": " + t + " " + std::to_string(e.id) +
                    (o != owner.end() ? " belongs in " + o->second : " is registered nowhere"));
            // Type-specific checks run even on entries just reported as misplaced.
            if (e.type == off4)
                CheckStrip(rel, e.id, data[{e.type, e.id}], report);
            else if (e.type == mn01)
                CheckSound(rel, e.id, data[{e.type, e.id}], report);
            else if (e.type == text && e.id == 1000)
            {
                const std::vector<uint8_t>& bytes = data[{e.type, e.id}];
                FilterResource::Contents contents;
                const FilterResource::Result result =
                    FilterResource::Parse(bytes.data(), bytes.size(), contents);
                if (result != FilterResource::eOk)
                    report.errors.push_back(
                        rel + ": Text 1000: the filter does not decode (" +
                        (result == FilterResource::eBadChecksum ? "wrong checksum" : "bad length or line") +
                        ")");
                else if (!options.sourcesFolder.empty())
                {
                    // The filter's patterns must equal the source lines in order; this is checked
                    // only when a sources folder is given.
                    std::vector<std::string> source;
                    ContentBuilder::ReadLines(options.sourcesFolder + "/filter.txt", source);
                    if (source != contents.patterns)
                        report.errors.push_back(rel + ": Text 1000: the filter differs from its source");
                }
            }
        }
    }

    // The background tiles: the first frame's size decides how many cover each client area.
    std::vector<uint8_t> tileImage;
    // Frame 1's record number is read from byte 10. That record's right - left and bottom - top
    // give the tile size.
    if (ReadFile(fs::path(folder) / "Srf/Tile.srf", tileImage))
    {
        std::vector<xSrfEntryInfo> entries;
        std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> data;
        if (ReadSrf("Srf/Tile.srf", tileImage, entries, data, report) &&
            data.count({off4, ContentArt::cTileArt}))
        {
            const std::vector<uint8_t>& s = data[{off4, ContentArt::cTileArt}];
            const Bytes b{s};
            if (b.Has(0, 12) && b.U16(8) >= 1 && b.U16(10) >= 1)
            {
                const size_t at =
                    2 * (5 + static_cast<size_t>(b.U16(8)) + static_cast<size_t>(b.U16(10) - 1) * b.U16(6));
                if (b.Has(at, 12))
                {
                    const int w = b.S16(at + 6) - b.S16(at + 2), h = b.S16(at + 8) - b.S16(at + 4);
                    // Tiles needed is the rounded-up count across times the rounded-up count down.
                    // A 128 x 128 tile at 800 x 600 needs 7 * 5 = 35, over the limit of 20. A
                    // non-positive size fails at all three client sizes.
                    for (const auto& [cw, ch] :
                         {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}})
                        if (w <= 0 || h <= 0 || ((cw + w - 1) / w) * ((ch + h - 1) / h) > cMaxTiles)
                            report.errors.push_back("Srf/Tile.srf: art 7140: more than 20 tiles at " +
                                                    std::to_string(cw) + " x " + std::to_string(ch));
                }
            }
        }
    }

    // The sound step's checks are skipped when sound may be missing.
    CheckFonts(folder, report);
    // sound: the sound step's own checks of its files (lengths, peaks, canonical form).
    if (!options.allowMissingSound)
        for (const std::string& fault : SoundContent::Check(folder))
            // A missing file is reported once, by the table check above.
            if (std::find(report.errors.begin(), report.errors.end(), fault) == report.errors.end())
                report.errors.push_back(fault);

    // The local ads: ads.txt names each file, which holds the ad art and its jingle.
    std::vector<std::string> ads;
    // Each line's text before its first comma is the file name; a line without a comma is used
    // whole.
    if (!ContentBuilder::ReadLines(folder + "/local-ads/ads.txt", ads) || ads.empty())
        report.errors.push_back("local-ads/ads.txt: missing or empty");
    for (const std::string& line : ads)
    {
        const std::string name = line.substr(0, line.find(','));
        const std::string rel = "local-ads/" + name;
        std::vector<uint8_t> image;
        if (!ReadFile(fs::path(folder) / rel, image))
        {
            report.errors.push_back(rel + ": missing");
            continue;
        }
        std::vector<xSrfEntryInfo> entries;
        std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> data;
        if (!ReadSrf(rel, image, entries, data, report))
            continue;
        // Each ad file must hold strip off4 30000, checked like any other strip, and jingle 'snd '
        // 1, checked as a canonical WAVE.
        if (!data.count({off4, 30000}))
            report.errors.push_back(rel + ": off4 30000 missing");
        else
            CheckStrip(rel, 30000, data[{off4, 30000}], report);
        const uint32_t snd = xSrfMakeType("snd ");
        if (!data.count({snd, 1}))
        {
            if (options.allowMissingSound)
                report.notes.push_back(rel + ": jingle missing (sound not built)");
            else
                report.errors.push_back(rel + ": snd  1 missing");
        }
        else
            CheckSound(rel, 1, data[{snd, 1}], report);
    }
    return report;
}
