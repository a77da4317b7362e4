// The scene look table; see the header.
#include "ArtLooks.h"
#include "InstructionPictures.h"
#include "GameClient/Animate/ArtContract.h"
#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
struct Named
{
    const char* name;
    ArtLook look;
};
// The names a looks file may use, matched exactly and case-sensitively.
const Named cLooks[] = {
    {"panel", ArtLook::ePanel},       {"inset", ArtLook::eInset},       {"stage", ArtLook::eStage},
    {"wordmark", ArtLook::eWordmark}, {"banner", ArtLook::eBanner},     {"letter", ArtLook::eLetter},
    {"capsule", ArtLook::eCapsule},   {"timerbar", ArtLook::eTimerBar}, {"caret", ArtLook::eCaret},
    {"rule", ArtLook::eRule},         {"clear", ArtLook::eClear},       {"button", ArtLook::eButton},
    {"check", ArtLook::eCheck},       {"level", ArtLook::eLevel},
    {"picture", ArtLook::ePicture}};
} // namespace

bool ArtLooks::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        // Line numbers count every line, comments and blanks included, so errors point at the
        // file's own lines.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Entry e;
        std::string look;
        // The name and look are the first two words; the rest of the line, leading spaces dropped,
        // is the text.
        fields >> e.name >> look;
        std::getline(fields >> std::ws, e.text);
        const Named* found = std::find_if(std::begin(cLooks), std::end(cLooks),
                                          [&](const Named& n) { return look == n.name; });
        // A line of only spaces gives an empty name and is reported as an unknown look; entries
        // read before an error stay loaded.
        if (e.name.empty() || found == std::end(cLooks))
        {
            error = path + ":" + std::to_string(number) + ": unknown look '" + look + "'";
            return false;
        }
        e.look = found->look;
        if (e.look == ArtLook::ePicture && !InstructionPictures::Known(e.text))
        {
            error = path + ":" + std::to_string(number) + ": no picture of '" + e.text + "'";
            return false;
        }
        m_entries.push_back(e);
    }
    return true;
}

ArtLook ArtLooks::LookOf(const ArtContractRow& row, std::string& text) const
{
    text.clear();
    const std::string name = row.name ? row.name : "";
    // Entries are searched in file order and the first match wins, so a named entry after a "?"
    // line never applies to one-letter names.
    for (const Entry& e : m_entries)
        if (e.name == name || (e.name == "?" && name.size() == 1))
        {
            text = e.text;
            return e.look;
        }
    // Without an entry the text stays empty and the first fitting rule decides: a 16 by 16 style
    // row is a check, a 120 by 30 one a button, and a 700 by 480 scene that is no caret is the
    // stage.
    const int w = row.right - row.left, h = row.bottom - row.top;
    if (row.kind == eArtArea)
        return ArtLook::eClear;
    if (row.kind == eArtStyle)
        return w == h && w <= 32 ? ArtLook::eCheck : ArtLook::eButton;
    if (name.find("Caret") != std::string::npos)
        return ArtLook::eCaret;
    if (std::min(w, h) <= 8)
        return ArtLook::eRule;
    if (w >= 600 && h >= 400)
        return ArtLook::eStage;
    return ArtLook::ePanel;
}
