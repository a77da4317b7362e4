// How each contract scene looks, from sources/looks.txt: a scene name (or "?" for any one-letter name) and
// a look, with an optional text for wordmarks. Scenes the file does not name get a look from their kind
// and shape, so scenes added to the contract later are drawn without touching this file.
#pragma once
#include <string>
#include <vector>

struct ArtContractRow;

enum class ArtLook
{
    ePanel,    // a bevelled panel of the stage colours
    eInset,    // a darker panel inside a larger one
    eStage,    // the whole show's backdrop with a glow
    eWordmark, // the backdrop with a wordmark across its middle
    eBanner,   // the backdrop with a wordmark in its top band (screens that fill the middle)
    eLetter,   // an acronym letter tile (the scene's name is the letter)
    eCapsule,  // a dark capsule with a gold rim (digits)
    eTimerBar, // the green-amber-red bar
    eCaret,    // the action-coloured caret bar
    eRule,     // a thin gold rule
    eClear,    // nothing drawn: a control's area
    eButton,   // a button style frame
    eCheck,    // a check box or radio button style frame
    eLevel,    // a level meter: one lit block per step across its width
    ePicture,  // an instructions picture; the text names its subject
};

class ArtLooks
{
public:
    // Reads the file; false (with the line) when a line names an unknown look.
    bool Load(const std::string& path, std::string& error);
    // The look of a scene row, and the wordmark text when it has one.
    ArtLook LookOf(const ArtContractRow& row, std::string& text) const;

private:
    struct Entry
    {
        std::string name;
        ArtLook look;
        std::string text;
    };
    std::vector<Entry> m_entries;
};
