// Building and checking the sound files; see the header.
#include "SoundContent.h"
#include "EffectSynth.h"
#include "EspeakProcess.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "MusicComposer.h"
#include "RiffWave.h"
#include "SoundCheck.h"
#include "SrfWriter.h"
#include "VoiceBuilder.h"
#include "VoiceScript.h"
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace
{
// The same 'Mn01' type, packed with 'M' in the top byte, as SrfWriter takes it.
const uint32_t cMn01 = ('M' << 24) | ('n' << 16) | ('0' << 8) | '1';

bool MakeSound(const std::string& folder, int32_t id, const std::map<int32_t, VoiceScript::Line>& script,
               std::vector<uint8_t>& wave, std::string& error)
{
    // Voice ids take their line from the script. Sfx ids take the effect for their id. In Music,
    // 3400 is the intro and any other id is a looping section.
    if (folder == "Voice")
    {
        auto line = script.find(id);
        if (line == script.end())
        {
            error = "voice " + std::to_string(id) + ": no line in " + VoiceScript::DefaultPath();
            return false;
        }
        return VoiceBuilder::Wave(line->second, wave, error);
    }
    std::vector<int16_t> samples;
    if (folder == "Sfx")
        samples = EffectSynth::Make(EffectSynth::EffectOf(id));
    else if (id == 3400)
        samples = MusicComposer::Intro();
    else
        samples = MusicComposer::Section(id);
    // An empty result means no recipe. Section returns empty for any id that lies outside every
    // style's range.
    if (samples.empty())
    {
        error = folder + " sound " + std::to_string(id) + ": no recipe";
        return false;
    }
    wave = RiffWave::Write(samples);
    return true;
}
} // namespace

bool SoundContent::IsSoundFolder(const std::string& folder)
{
    return folder == "Music" || folder == "Sfx" || folder == "Voice";
}

bool SoundContent::Build(const std::string& programFolder, const std::string& versionText, std::string& error)
{
    std::vector<VoiceScript::Line> lines;
    // The script's own error message is passed through unchanged.
    if (!VoiceScript::Load(VoiceScript::DefaultPath(), lines, error))
        return false;
    // Fail before composing anything when the voice cannot be spoken.
    if (EspeakProcess::Version().empty())
    {
        error = "espeak-ng cannot be run (the deps/content.txt package)";
        return false;
    }
    std::map<int32_t, VoiceScript::Line> script;
    for (const VoiceScript::Line& line : lines)
        script[line.id] = line;

    for (const StandardResourceTable::SrfFile& file : StandardResourceTable::SrfFiles())
    {
        if (!IsSoundFolder(file.folder))
            continue;
        std::vector<int32_t> ids;
        for (const StandardResourceTable::Child& child : StandardResourceTable::Children())
            if (std::string(child.file) == file.name)
                ids.push_back(child.id);

        SrfWriter writer(1);
        for (int32_t id : ids)
        {
            std::vector<uint8_t> wave;
            // The first sound that cannot be made stops the whole build. Files already written for
            // earlier folders stay on disk.
            if (!MakeSound(file.folder, id, script, wave, error))
                return false;
            writer.Add(cMn01, id, std::move(wave));
        }
        writer.AddVersionText(versionText);

        fs::path folder = fs::path(programFolder) / file.folder;
        std::error_code ec;
        // The error_code form does not throw. A folder that already exists is not an error.
        fs::create_directories(folder, ec);
        if (ec)
        {
            error = "cannot make " + folder.string() + ": " + ec.message();
            return false;
        }
        std::string why;
        if (!writer.WriteFile((folder / file.name).string(), why))
        {
            error = (folder / file.name).string() + ": " + why;
            return false;
        }
    }
    return true;
}

std::vector<std::string> SoundContent::Check(const std::string& programFolder)
{
    return SoundCheck::Folder(programFolder);
}

// The jingle is wrapped with the default format, 22,050 Hz 16-bit mono.
std::vector<uint8_t> SoundContent::AdJingle(int seed) { return RiffWave::Write(MusicComposer::Jingle(seed)); }
