// The language filter: one process-wide list of banned-word patterns, loaded from the filter resource after
// logon and unloaded when the game client goes. A pattern is a word with an optional "*" first (the word
// ends with the rest), last (the word begins with it) or both (the word contains it); without a star the
// word must equal it. The object is the session's phrase check over the list.
#pragma once
#include "GameClient/Game/PhraseCheck.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LanguageFilter : public PhraseCheck
{
public:
    static constexpr int32_t cDefaultResourceId = 1000;

    // Loads the "Text" resource (0 means the default) through the resource service. A file that cannot be
    // opened, a resource that cannot be read or a bad resource leaves nothing loaded and raises 3.
    static void Load(int32_t resourceId);
    // Frees the list; nothing happens when none is loaded.
    static void Unload();
    static bool IsLoaded();
    static const std::vector<std::string>* Patterns();

    // True when the text is clean; else false with the first banned word, as typed, in word (cleared
    // first, at most size - 1 characters, always terminated).
    static bool CheckText(const char* text, char* word, size_t size);
    // Whether one lower-case word matches one pattern.
    static bool Matches(const std::string& pattern, const std::string& word);

    // The phrase check over the loaded list; null while nothing is loaded.
    static PhraseCheck* Check();
    void FindObjectionableWord(const char* text, char* out, size_t size) override;

private:
    static std::vector<std::string>* sp_astrBadWords;
};
