// The content validator against broken copies of a built content set: each fault made in one file gives
// exactly one error line that names the file and, for art, the art id and scene.
#include "ContentValidator.h"
#include "ArtSkeleton.h"
#include "BuiltContent.h"
#include "FilterEncoder.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "Off4StripBuilder.h"
#include "SrfWriter.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <tuple>

namespace
{
using Bytes = std::vector<uint8_t>;
// Art 1100, whose strip the validator expects to find in StandBy.srf according to the cases below.
constexpr int32_t cStandBy = 1100;

// How a test strip of the stand-by art (two held scenes with one text box each) is spoiled.
struct StripFault
{
    // Frames are numbered from the scene's own number, so these extra frames take numbers that
    // belong to later scenes.
    int extraFramesOfFirstScene = 0; // frames after scene 1's own
    bool dropSecondMarker = false;
    bool strayMarker = false; // a second frame of scene 1 with a marker too
    bool zeroInCopy = false;
    int shrinkSecondText = 0; // pixels off the second scene's text box
};

// For each non-text contract row of the stand-by art, in contract order, the strip gets a solid
// cel the size of the scene, the scene's text boxes as external parts on channel 2, and a marker
// on the frame the row's rest names; each fault changes one of these.
Bytes StandByStrip(const StripFault& fault)
{
    Off4StripBuilder builder;
    int scenesSeen = 0;
    for (int i = 0; i < ArtContract::Count(); ++i)
    {
        const ArtContractRow& s = ArtContract::Rows()[i];
        if (s.art != cStandBy || s.kind == eArtText)
            continue;
        ++scenesSeen;
        const int w = s.right - s.left, h = s.bottom - s.top;
        // Every pixel is 40, so the only 0 is the one zeroInCopy writes at index 5 of the first
        // scene.
        Bytes pixels(static_cast<size_t>(w) * h, 40);
        if (fault.zeroInCopy && scenesSeen == 1)
            pixels[5] = 0;
        Off4BuildPart cel;
        cel.right = w;
        cel.bottom = h;
        cel.cel = builder.AddCel(pixels.data(), nullptr, w, h, true);
        std::vector<Off4BuildPart> parts{cel};
        for (const ArtContractRow* t : ArtContract::TextRows(cStandBy, s.scene, 800))
        {
            Off4BuildPart text;
            text.channel = 2;
            text.external = true;
            // Text boxes are made relative to the scene's top-left corner, as the cel is, and
            // shrinkSecondText pulls in only the right edge of the second scene's boxes.
            text.left = t->left - s.left;
            text.top = t->top - s.top;
            text.right = t->right - s.left - (scenesSeen == 2 ? fault.shrinkSecondText : 0);
            text.bottom = t->bottom - s.top;
            // For an external part, cel carries the text slot's box number.
            text.cel = t->box;
            parts.push_back(text);
        }
        int frames = s.frames + (scenesSeen == 1 ? fault.extraFramesOfFirstScene : 0);
        // With a stray marker the first scene gets exactly two frames, and both are marked below.
        if (scenesSeen == 1 && fault.strayMarker)
            frames = 2;
        for (int f = 0; f < frames; ++f)
        {
            std::vector<Off4BuildPart> frameParts = parts;
            // rest counts frames from 1, so rest 1 marks frame f = 0; dropSecondMarker leaves
            // every frame of the second scene unmarked.
            const bool marked = s.rest == f + 1 || (fault.strayMarker && scenesSeen == 1);
            if (marked && !(fault.dropSecondMarker && scenesSeen == 2))
                frameParts.front().marker = 4;
            builder.AddFrame(s.scene + f, frameParts, s.left, s.top, s.right, s.bottom);
        }
    }
    return builder.Build();
}

// Writes the (type, id, bytes) items, in the order given, into one SRF image under a fixed version
// text.
Bytes Srf(const std::vector<std::pair<uint32_t, std::pair<int32_t, Bytes>>>& items)
{
    SrfWriter writer(2);
    writer.AddVersionText("1.1.0.1");
    for (const auto& [type, item] : items)
        writer.Add(type, item.first, item.second);
    return writer.Build();
}

// A canonical 22,050 Hz 16-bit mono WAVE of a short tone, then spoiled as asked.
Bytes Wave(uint32_t rate = 22050, bool placeholderSizes = false)
{
    // 2205 samples at 22,050 Hz last a tenth of a second, and at 2 bytes each they make 4410 data
    // bytes.
    const uint32_t samples = 2205, data = samples * 2;
    Bytes w;
    auto put = [&](const char* text) { w.insert(w.end(), text, text + 4); };
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            w.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put("RIFF");
    // The RIFF size counts everything after its own field: 4 for "WAVE", 24 for the fmt chunk and
    // 8 for the data header make 36, plus 4410 bytes of data.
    le(placeholderSizes ? 0x7FFFF000u : 36 + data, 4);
    put("WAVE");
    put("fmt ");
    // The fmt chunk holds a size of 16, PCM format 1, one channel, the rate, a byte rate of rate *
    // 2, a block align of 2 and 16 bits per sample.
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(rate, 4);
    le(rate * 2, 4);
    le(2, 2);
    le(16, 2);
    put("data");
    // With placeholderSizes, both size fields hold large values that do not match the bytes
    // actually written.
    le(placeholderSizes ? 0x7FFFF000u - 36 : data, 4);
    for (uint32_t i = 0; i < samples; ++i)
        le(static_cast<uint16_t>(static_cast<int16_t>(((i / 25) % 2) ? 3000 : -3000)), 2);
    return w;
}

// Sfx.srf with every registered effect; effect `spoiled` made by `make`.
Bytes Effects(int32_t spoiled, const std::function<Bytes()>& make)
{
    // One Mn01 item for each registered child of Sfx.srf; each is the canonical tone except the
    // spoiled id, which make supplies.
    std::vector<std::pair<uint32_t, std::pair<int32_t, Bytes>>> items;
    for (const StandardResourceTable::Child& c : StandardResourceTable::Children())
        if (std::string(c.file) == "Sfx.srf")
            items.push_back({xSrfMakeType("Mn01"), {c.id, c.id == spoiled ? make() : Wave()}});
    return Srf(items);
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The whole file as bytes; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Creates the parent folders, so a case can write into a folder the build does not have.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

TEST(ContentValidator, EachBrokenFileGivesOneErrorNamingFileArtAndScene)
{
    BuiltContent content;
    ASSERT_TRUE(content.Build()) << content.Error();
    const std::string folder = content.Folder();
    const uint32_t off4 = xSrfMakeType("off4");

    const struct
    {
        const char* what;
        const char* file; // relative; removed again after the case when it was not there
        std::function<Bytes()> make;
        std::vector<std::string> fragments;
    } cases[] = {
        {"bad magic",
         "Srf/Timer.srf",
         [&] {
             // Changing the first byte is the fault this case expects the validator to refuse.
             Bytes b = ReadFile(folder + "/Srf/Timer.srf");
             b[0] = 'X';
             return b;
         },
         {"Srf/Timer.srf:", "refuses"}},
        {"an ID in the wrong file",
         "Srf/Jovium.srf",
         [&] {
             // Strip 600 sits here correctly beside the stand-by strip, so only the misplaced 1100
             // should give an error.
             return Srf(
                 {{off4, {600, ArtSkeleton::BuildStrip(600, 800)}}, {off4, {cStandBy, StandByStrip({})}}});
         },
         {"Srf/Jovium.srf:", "off4 1100 belongs in StandBy.srf"}},
        {"a scene over its budget",
         "Srf/StandBy.srf",
         [&] {
             // Twelve extra frames run the first scene's numbering on into scene 14, which is the
             // number the expected fragment names.
             return Srf({{off4, {cStandBy, StandByStrip({.extraFramesOfFirstScene = 12})}}});
         },
         {"Srf/StandBy.srf:", "art 1100 scene 1:", "into scene 14"}},
        {"a missing marker",
         "Srf/StandBy.srf",
         [&] {
             // Only the second scene, number 14, loses its pause marker.
             return Srf({{off4, {cStandBy, StandByStrip({.dropSecondMarker = true})}}});
         },
         {"Srf/StandBy.srf:", "art 1100 scene 14:", "pause marker missing"}},
        {"a stray marker",
         "Srf/StandBy.srf",
         [&] {
             // Scene 1 gets two frames that are both marked, and the error names frame 2.
             return Srf({{off4, {cStandBy, StandByStrip({.strayMarker = true})}}});
         },
         {"Srf/StandBy.srf:", "art 1100 scene 1:", "stray pause marker on frame 2"}},
        {"0 in a copy run",
         "Srf/StandBy.srf",
         [&] {
             return Srf({{off4, {cStandBy, StandByStrip({.zeroInCopy = true})}}});
         },
         {"Srf/StandBy.srf:", "art 1100", "index 0 in a copy run"}},
        {"a text box too small",
         "Srf/StandBy.srf",
         [&] {
             // Pulls the right edge of the second scene's text box in by 40 pixels; the fragment
             // names that box, 710.
             return Srf({{off4, {cStandBy, StandByStrip({.shrinkSecondText = 40})}}});
         },
         {"Srf/StandBy.srf:", "art 1100 scene 14:", "text box 710"}},
        {"a 44.1 kHz sound",
         "Sfx/Sfx.srf",
         [&] { return Effects(2008, [] { return Wave(44100); }); },
         {"Sfx/Sfx.srf:", "sound 2008", "44100 Hz"}},
        {"espeak-ng's placeholder sizes",
         "Sfx/Sfx.srf",
         [&] { return Effects(2012, [] { return Wave(22050, true); }); },
         {"Sfx/Sfx.srf:", "sound 2012", "sizes"}},
        {"a wrong filter checksum",
         "Filter/Filter.srf",
         [&] {
             // A well-formed encoded filter with one bit of its first byte flipped, which the
             // validator is expected to report as a checksum fault.
             Bytes resource = FilterEncoder::EncodePatterns({"darn", "heck*"});
             resource[0] ^= 1;
             return Srf({{xSrfMakeType("Text"), {1000, resource}}});
         },
         {"Filter/Filter.srf:", "Text 1000", "checksum"}},
    };
    ContentValidator::Options options;
    // Missing sound is allowed, so that the only error is the one each case plants.
    options.allowMissingSound = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/" + c.file;
        // Files that existed are saved and written back after the case, and new files are removed,
        // so each case starts from the built set.
        const bool existed = std::filesystem::exists(path);
        const Bytes original = existed ? ReadFile(path) : Bytes{};
        WriteFile(path, c.make());
        const ContentReport report = ContentValidator::Check(folder, options);
        // Exactly one error; if there are more, the first one is printed with the failure.
        ASSERT_EQ(report.errors.size(), 1u) << (report.errors.empty() ? "" : report.errors.front());
        for (const std::string& fragment : c.fragments)
            EXPECT_NE(report.errors.front().find(fragment), std::string::npos) << report.errors.front();
        if (existed)
            WriteFile(path, original);
        else
            std::filesystem::remove(path);
    }
    // Once every case is undone, the folder must validate again without errors.
    EXPECT_TRUE(ContentValidator::Check(folder, options).errors.empty());
}

// The composition screen's letters keep clear of the timer's bar and mark and of the answer count's
// highlight for every acronym length; the places they had before (across the letters' band) are found.
TEST(ContentValidator, TheLettersOfEveryAcronymLengthKeepClearOfTheTimerAndTheHighlight)
{
    // The shipped contract is checked first and must give no faults at all.
    const std::span<const ArtContractRow> shipped(ArtContract::Rows(),
                                                  static_cast<size_t>(ArtContract::Count()));
    EXPECT_EQ(ContentValidator::CheckAcronymRoom(shipped), std::vector<std::string>{});
    const struct
    {
        const char* name;
        int16_t left, top, right, bottom;
        const char* fault;
    } cases[] = {
        {"Bar", 20, 64, 620, 76, "art contract: the letters of a 3-letter acronym overlap Bar"},
        {"Mark", 20, 76, 80, 100, "art contract: the letters of a 3-letter acronym overlap Mark"},
        {"CompCountHighlight", 306, 134, 634, 138,
         "art contract: the letters of a 7-letter acronym overlap CompCountHighlight"},
    };
    for (const auto& c : cases)
    {
        // Each case copies the shipped rows and moves the named non-text row onto a rectangle
        // across the letters' band, then looks for that fault among those reported; other faults
        // may appear too.
        std::vector<ArtContractRow> rows(shipped.begin(), shipped.end());
        for (ArtContractRow& r : rows)
            if (r.kind != eArtText && std::string(r.name) == c.name)
                std::tie(r.left, r.top, r.right, r.bottom) = std::tie(c.left, c.top, c.right, c.bottom);
        const std::vector<std::string> faults = ContentValidator::CheckAcronymRoom(rows);
        EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end()) << c.name;
    }
}
