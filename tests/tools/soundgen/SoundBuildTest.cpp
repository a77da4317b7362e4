// The whole sound build: two builds are byte-identical, every sound passes the client's recogniser, and
// the validator reports each broken file made from a good build as one line naming its file and ID.
#include "EffectSynth.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "MusicComposer.h"
#include "RiffWave.h"
#include "SoundContent.h"
#include "SrfWriter.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// One SRF entry with its own copy of the bytes, so a case can change it and write the file back.
struct Resource
{
    uint32_t type;
    int32_t id;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    // Opened at the end so tellg gives the size; a file that doesn't open gives an empty vector.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(f ? static_cast<size_t>(f.tellg()) : 0);
    f.seekg(0);
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Every resource of an SRF file, read back through the client's reader.
std::vector<Resource> ReadSrf(const fs::path& path)
{
    std::vector<uint8_t> image = ReadAll(path);
    std::vector<Resource> out;
    xSrf srf("test");
    // Runs the reading under xProtected, whose code must be 0; a nonzero code fails the
    // expectation for this path.
    int16_t code = xProtected([&] {
        srf.AddImage(0, image.data(), image.size(), "test", 0);
        for (uint16_t n = 0; n < srf.CountEntries(0); ++n)
        {
            xSrfEntryInfo e{};
            srf.GetEntry(0, n, e);
            auto* block = static_cast<uint8_t*>(srf.GetResource(e.type, e.id, 0, __FILE__, __LINE__));
            // Each block is copied out, then released straight away.
            out.push_back({e.type, e.id, std::vector<uint8_t>(block, block + e.size)});
            xSrfReleaseResource(block, __FILE__, __LINE__);
        }
    });
    EXPECT_EQ(code, 0) << path;
    return out;
}

void WriteSrf(const fs::path& path, const std::vector<Resource>& resources)
{
    // Writes every resource back in the given order, so the rewritten file differs only by the
    // change a case made.
    SrfWriter writer(1);
    for (const Resource& r : resources)
        writer.Add(r.type, r.id, r.bytes);
    std::string error;
    ASSERT_TRUE(writer.WriteFile(path.string(), error)) << error;
}

class TempFolder
{
public:
    TempFolder()
    {
        // The process ID plus a counter kept across calls gives each folder its own name;
        // remove_all first clears a folder already left under that name.
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("soundgen-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

std::vector<fs::path> SoundFiles(const fs::path& root)
{
    std::vector<fs::path> files;
    // Only files whose folder SoundContent counts as a sound folder are listed.
    for (const auto& f : StandardResourceTable::SrfFiles())
        if (SoundContent::IsSoundFolder(f.folder))
            files.push_back(root / f.folder / f.name);
    return files;
}

void Build(const fs::path& folder)
{
    std::string error;
    ASSERT_TRUE(SoundContent::Build(folder.string(), "1.1.0.1", error)) << error;
}

uint32_t Mn01() { return xSrfMakeType("Mn01"); }
} // namespace

TEST(SoundBuild, TwoBuildsAreByteIdenticalAndEverySoundIsRecognised)
{
    TempFolder a, b;
    // Two builds into separate folders, compared file by file below.
    Build(a.Path());
    Build(b.Path());
    EXPECT_EQ(SoundContent::Check(a.Path().string()), std::vector<std::string>{});

    std::vector<fs::path> files = SoundFiles(a.Path());
    ASSERT_EQ(files.size(), 21u); // 9 music, 1 effects, 11 voice
    size_t sounds = 0;
    for (const fs::path& file : files)
    {
        // The same relative path in the second build.
        fs::path twin = b.Path() / fs::relative(file, a.Path());
        EXPECT_TRUE(ReadAll(file) == ReadAll(twin)) << file << " differs between two builds";
        for (const Resource& r : ReadSrf(file))
        {
            if (r.type != Mn01())
                continue;
            ++sounds;
            uint32_t count =
                GetSoundSampleCount(r.bytes.data(), static_cast<uint32_t>(r.bytes.size()), nullptr);
            // The recogniser's sample count must equal the bytes after the header over 2, one
            // 16-bit sample each.
            EXPECT_EQ(count, (r.bytes.size() - RiffWave::cHeaderSize) / 2) << file << " " << r.id;
        }
    }
    // The table's 152 children less the filter text and the 33 strips.
    EXPECT_EQ(sounds, 152u - 1 - 33);
}

TEST(SoundBuild, EachBrokenSoundIsOneFaultNamingFileAndId)
{
    TempFolder good;
    Build(good.Path());

    // Makes a change that swaps in new bytes for the Mn01 resource with that ID, leaving other
    // types alone.
    auto replace = [](int32_t id, std::vector<uint8_t> bytes) {
        return [id, bytes](std::vector<Resource>& rs) {
            for (Resource& r : rs)
                if (r.id == id && r.type == Mn01())
                    r.bytes = bytes;
        };
    };
    std::vector<int16_t> tick = EffectSynth::Make(8);
    RiffWave::Format cd;
    cd.rate = 44100;
    std::vector<uint8_t> streamed = RiffWave::Write(EffectSynth::Make(9));
    // Offsets 4 and 40 are the two size fields of the RIFF header; each gets cStreamedSize, low
    // byte first.
    for (int at : {4, 40})
        for (int k = 0; k < 4; ++k)
            streamed[at + k] = static_cast<uint8_t>(RiffWave::cStreamedSize >> (8 * k));
    std::vector<int16_t> loud = EffectSynth::Make(10);
    // Doubling every sample raises the peak by about 6 dB, so a -10 dBFS effect becomes about -4.0
    // dBFS, the value in the fault.
    for (int16_t& s : loud)
        s = static_cast<int16_t>(s * 2);
    // The introduction cut 1.5 s after its final hit and padded at the front to 10 s.
    std::vector<int16_t> intro = MusicComposer::Intro();
    // At 22050 Hz, 33075 samples is 1.5 s and 220500 is 10 s, so the last hit lands at 8.5 s; the
    // fault is matched only up to '8.'.
    intro.resize(MusicComposer::IntroFinalHit() + 33075);
    intro.insert(intro.begin(), 220500 - intro.size(), 0);
    // 22050 samples of square wave last 1.00 s, past the 900 ms the start cue may run.
    std::vector<int16_t> longStart(22050, 0);
    for (size_t i = 0; i < longStart.size(); ++i)
        longStart[i] = static_cast<int16_t>(i % 50 < 25 ? 11626 : -11626);

    struct Case
    {
        const char* what;
        const char* file;
        std::function<void(std::vector<Resource>&)> change;
        const char* fault;
    };
    // Effect 8 must be 2205 samples long, so dropping its last sample gives the 2204 in the fault.
    const Case cases[] = {
        {"44.1 kHz sound", "Sfx/Sfx.srf", replace(2013, RiffWave::Write(tick, cd)),
         "Sfx/Sfx.srf, Mn01 2013: sample rate 44100 Hz, not 22050"},
        {"streamed header", "Sfx/Sfx.srf", replace(2005, streamed),
         "Sfx/Sfx.srf, Mn01 2005: header sizes are the streaming placeholder 0x7FFFF000"},
        {"wrong peak", "Sfx/Sfx.srf", replace(2006, RiffWave::Write(loud)),
         "Sfx/Sfx.srf, Mn01 2006: peak -4.0 dBFS, not -10.0 dBFS"},
        {"effect 8 one sample short", "Sfx/Sfx.srf",
         replace(2013, RiffWave::Write(std::vector<int16_t>(tick.begin(), tick.end() - 1))),
         "Sfx/Sfx.srf, Mn01 2013: length 2204 samples, must be 2205"},
        {"missing ID", "Sfx/Sfx.srf",
         [](std::vector<Resource>& rs) { std::erase_if(rs, [](const Resource& r) { return r.id == 2019; }); },
         "Sfx/Sfx.srf, Mn01 2019: missing"},
        {"stray ID", "Voice/VComp.srf",
         [](std::vector<Resource>& rs) {
             // A copy of the file's first resource under an ID this file doesn't register.
             rs.push_back({Mn01(), 1204, rs.front().bytes});
         },
         "Voice/VComp.srf, Mn01 1204: not registered in this file"},
        {"no version text", "Music/MIntro.srf",
         [](std::vector<Resource>& rs) {
             // Keeps only Mn01 resources, dropping the version text.
             std::erase_if(rs, [](const Resource& r) { return r.type != Mn01(); });
         },
         "Music/MIntro.srf, Ver  1: missing"},
        {"intro hit too late", "Music/MIntro.srf", replace(3400, RiffWave::Write(intro)),
         "Music/MIntro.srf, Mn01 3400: last hit at 8."},
        {"start cue too long", "Voice/VComp.srf", replace(1203, RiffWave::Write(longStart)),
         "Voice/VComp.srf, Mn01 1203: lasts 1.00 s, longer than its 900 ms"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder broken;
        // Each case starts from a fresh copy of the good build, so exactly one file is broken and
        // the checker must find exactly one fault.
        fs::copy(good.Path(), broken.Path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::path file = broken.Path() / c.file;
        std::vector<Resource> resources = ReadSrf(file);
        c.change(resources);
        WriteSrf(file, resources);
        std::vector<std::string> faults = SoundContent::Check(broken.Path().string());
        ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
        // rfind with position 0 checks that the fault starts with the expected text.
        EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << faults[0];
    }
}
