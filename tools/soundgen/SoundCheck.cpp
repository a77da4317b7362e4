// The validator; see the header.
#include "SoundCheck.h"
#include "EffectSynth.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "RiffWave.h"
#include "SoundContent.h"
#include "SoundLevels.h"
#include "VoiceScript.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

namespace
{
// The only rate the canonical reader accepts; it is used here to turn sample counts into seconds
// and length limits.
constexpr uint32_t cRate = 22050;
// Sound resources have the type Mn01; the version text is the 'Ver ' entry with id 1.
constexpr xSrfType cMn01 = xSrfMakeType("Mn01");
constexpr xSrfType cVer = xSrfMakeType("Ver ");

// For example, 33075 samples print as "1.50 s".
std::string Seconds(size_t samples)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", samples / static_cast<double>(cRate));
    return text;
}

std::string Db(double db)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", db);
    return text;
}

std::string TypeText(xSrfType type)
{
    // Room for the four type letters plus the terminator.
    char text[5];
    return xSrfTypeToText(type, text);
}

// Length rules by use: the screens and the music player count on these.
void CheckLength(const std::string& folder, int32_t id, size_t n, const std::vector<int16_t>& samples,
                 const std::map<int32_t, uint32_t>& voiceLongestMs, std::vector<std::string>& faults)
{
    if (folder == "Sfx")
    {
        int effect = EffectSynth::EffectOf(id);
        // Effects 8 and 12 repeat in step with 100 ms and 1 s counters, 15 with a 150 ms one.
        if ((effect == 8 && n != 2205) || (effect == 12 && n != 22050))
            faults.push_back("length " + std::to_string(n) + " samples, must be " +
                             std::to_string(effect == 8 ? 2205 : 22050));
        // 3308 is 150 ms at 22,050 Hz, rounded up. The window allows 110 samples (5 ms) on either
        // side.
        if (effect == 15 && (n < 3198 || n > 3418))
            faults.push_back("length " + std::to_string(n) + " samples, must be about 3308");
    }
    else if (folder == "Music")
    {
        if (id == 3400)
        {
            // 8 to 12 s is 176,400 to 264,600 samples.
            if (n < 8 * cRate || n > 12 * cRate)
                faults.push_back("introduction lasts " + Seconds(n) + ", not 8-12 s");
            size_t onset = SoundLevels::LastOnset(samples);
            // The final hit must leave at least 2 s to ring out: its onset plus 44,100 samples may
            // not pass the end.
            if (onset + 2 * cRate > n)
                faults.push_back("last hit at " + Seconds(onset) + ", less than 2 s before the end");
        }
        else if (n < 16 * cRate || n > 32 * cRate)
            faults.push_back("loop lasts " + Seconds(n) + ", not 16-32 s");
    }
    else
    {
        auto longest = voiceLongestMs.find(id);
        // The test compares in integers, n * 1000 against ms * 22050, which avoids rounding. A
        // 1500 ms limit allows up to 33,075 samples. A clip that is missing from the map skips
        // this check.
        if (longest != voiceLongestMs.end() && n * 1000 > static_cast<uint64_t>(longest->second) * cRate)
            faults.push_back("lasts " + Seconds(n) + ", longer than its " + std::to_string(longest->second) +
                             " ms");
        // The face-off announcement shows one name as it starts and the other as it ends.
        if (id == 1229 && (n < 2 * cRate || n > 4 * cRate))
            faults.push_back("lasts " + Seconds(n) + ", not 2-4 s");
    }
}
} // namespace

std::vector<std::string> SoundCheck::Sound(const std::string& folder, int32_t id, const uint8_t* data,
                                           size_t size, const std::map<int32_t, uint32_t>& voiceLongestMs)
{
    // A file that is not canonical gets that one fault: its levels and length mean nothing.
    std::vector<int16_t> samples;
    std::string fault;
    if (!RiffWave::ReadCanonical(data, size, samples, fault))
        return {fault};
    if (samples.empty())
        return {"holds no samples"};
    std::vector<std::string> faults;
    // The sample count reported by the client's decoder function must equal the count read here.
    // Any other value is reported as unrecognised.
    if (GetSoundSampleCount(data, static_cast<uint32_t>(size), nullptr) != samples.size())
        faults.push_back("not recognised by the client's sound decoders");
    // The target peak depends on the folder. Every folder other than Voice and Music, Sfx
    // included, uses the effect level.
    double target = folder == "Voice"   ? SoundLevels::cVoicePeakDb
                    : folder == "Music" ? SoundLevels::cMusicPeakDb
                                        : SoundLevels::cEffectPeakDb;
    double peak = SoundLevels::PeakDb(samples);
    // The peak may miss the target by up to the tolerance in either direction.
    if (std::fabs(peak - target) > SoundLevels::cPeakToleranceDb)
        faults.push_back("peak " + Db(peak) + ", not " + Db(target));
    CheckLength(folder, id, samples.size(), samples, voiceLongestMs, faults);
    return faults;
}

std::vector<std::string> SoundCheck::Folder(const std::string& programFolder,
                                            std::vector<std::string>* levels)
{
    std::vector<std::string> faults;
    std::map<int32_t, uint32_t> longest;
    std::vector<VoiceScript::Line> lines;
    std::string error;
    // A script that fails to load is tolerated. The error is dropped and the map stays empty, so
    // no voice clip is length-checked.
    if (VoiceScript::Load(VoiceScript::DefaultPath(), lines, error))
        for (const VoiceScript::Line& line : lines)
            longest[line.id] = line.longestMs;

    for (const StandardResourceTable::SrfFile& file : StandardResourceTable::SrfFiles())
    {
        if (!SoundContent::IsSoundFolder(file.folder))
            continue;
        std::string name = std::string(file.folder) + "/" + file.name;
        // Opening at the end makes tellg return the file size, which is used to size the buffer
        // before rewinding.
        std::ifstream in(programFolder + "/" + name, std::ios::binary | std::ios::ate);
        if (!in)
        {
            faults.push_back(name + ": missing");
            continue;
        }
        std::vector<uint8_t> image(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));

        std::set<int32_t> expected;
        // The expected ids are the table's children whose file is this one. Both unexpected and
        // missing entries are reported against this set.
        for (const StandardResourceTable::Child& child : StandardResourceTable::Children())
            if (std::string(child.file) == file.name)
                expected.insert(child.id);

        xSrf srf("SoundCheck");
        std::vector<std::string> fileFaults;
        // Code 0 is taken as success. Faults gathered before a nonzero return stay in fileFaults,
        // because that vector lives outside the lambda.
        int16_t code = xProtected([&] {
            srf.AddImage(0, image.data(), image.size(), name.c_str(), 0);
            std::set<int32_t> seen;
            bool hasVersion = false;
            uint16_t count = srf.CountEntries(0);
            for (uint16_t n = 0; n < count; ++n)
            {
                xSrfEntryInfo entry{};
                srf.GetEntry(0, n, entry);
                std::string where =
                    name + ", " + TypeText(entry.type) + " " + std::to_string(entry.id) + ": ";
                // An entry whose stored size differs from its size counts as compressed, and none
                // of its other checks run.
                if (entry.sizeOnDisk != entry.size)
                {
                    fileFaults.push_back(where + "stored compressed, which the client cannot load");
                    continue;
                }
                if (entry.type == cVer && entry.id == 1)
                {
                    auto* text = static_cast<char*>(srf.GetResource(cVer, 1, 0, __FILE__, __LINE__));
                    // A size below 2 cannot hold a character plus its terminator.
                    if (entry.size < 2 || text[entry.size - 1] != '\0')
                        fileFaults.push_back(where + "version text is empty or not NUL-terminated");
                    xSrfReleaseResource(text, __FILE__, __LINE__);
                    hasVersion = true;
                    continue;
                }
                // Anything other than an Mn01 entry registered to this file is flagged, including
                // other types.
                if (entry.type != cMn01 || !expected.count(entry.id))
                {
                    fileFaults.push_back(where + "not registered in this file");
                    continue;
                }
                // A second entry with the same id is reported once and not checked again. Only the
                // first copy is validated.
                if (!seen.insert(entry.id).second)
                {
                    fileFaults.push_back(where + "appears twice");
                    continue;
                }
                uint8_t* data =
                    static_cast<uint8_t*>(srf.GetResource(cMn01, entry.id, 0, __FILE__, __LINE__));
                for (const std::string& f : Sound(file.folder, entry.id, data, entry.size, longest))
                    fileFaults.push_back(where + f);
                std::vector<int16_t> samples;
                std::string fault;
                // Levels are read with the streaming reader, so a wave that fails the canonical
                // check still gets a line. A wave that fails even that reader is left out
                // silently.
                if (levels && RiffWave::ReadStreamed(data, entry.size, samples, fault))
                    levels->push_back(where + std::to_string(samples.size()) + " samples, " +
                                      Seconds(samples.size()) + ", peak " + Db(SoundLevels::PeakDb(samples)) +
                                      ", RMS " + Db(SoundLevels::RmsDb(samples)));
                xSrfReleaseResource(data, __FILE__, __LINE__);
            }
            // Once every entry has been scanned, each registered id that never appeared is
            // reported missing.
            for (int32_t id : expected)
                if (!seen.count(id))
                    fileFaults.push_back(name + ", Mn01 " + std::to_string(id) + ": missing");
            if (!hasVersion)
                fileFaults.push_back(name + ", Ver  1: missing");
        });
        if (code != 0)
            fileFaults.push_back(name + ": unreadable SRF file (code " + std::to_string(code) + ")");
        faults.insert(faults.end(), fileFaults.begin(), fileFaults.end());
    }
    return faults;
}
