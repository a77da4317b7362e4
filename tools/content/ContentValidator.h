// Checks a program folder's content set: every file of the resource table present and holding exactly its
// registered resources (plus 'Ver ' 1 and the filter's known extra), every Offset4 strip well formed and
// true to the art contract, the tiles within their count, the filter decoding to its source, the fonts'
// names and glyphs, the sounds in canonical form, and the local ads. Each fault is one line naming the
// file, the art id and the scene where it has them.
#pragma once
#include "GameClient/Animate/ArtContract.h"
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ContentReport
{
    std::vector<std::string> errors;
    // Not faults: the sound files a build without sound leaves out, limits of the contract itself.
    std::vector<std::string> notes;
};

class ContentValidator
{
public:
    struct Options
    {
        // Missing sound files and ad jingles are notes instead of errors (a build without the sound step).
        bool allowMissingSound = false;
        // The sources the filter must decode to; empty: not compared.
        std::string sourcesFolder;
    };

    static ContentReport Check(const std::string& programFolder, const Options& options);

    // One strip's faults; `file` and `art` name it in the lines. Contract scenes are checked for the
    // 800 x 600 layout.
    static void CheckStrip(const std::string& file, int32_t art, const std::vector<uint8_t>& strip,
                           ContentReport& report);
    // The composition screen's letters, for acronyms of 3 to 7 of the widest letter, against the round
    // timer's bar, its mark over the mark's whole travel and the answer count's highlight: one line per
    // overlap, from the contract's rows alone.
    static std::vector<std::string> CheckAcronymRoom(std::span<const ArtContractRow> rows);
    // A sound resource: canonical PCM WAVE, 22,050 Hz 16-bit mono, sizes that match.
    static void CheckSound(const std::string& file, int32_t id, const std::vector<uint8_t>& sound,
                           ContentReport& report);
};
