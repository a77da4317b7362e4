// The hook through which the session checks a phrase against the language filter. Until a filter is
// installed every phrase passes.
#pragma once
#include <cstddef>

class PhraseCheck
{
public:
    virtual ~PhraseCheck() = default;
    // Writes the first objectionable word into out (empty when there is none); out has size bytes.
    virtual void FindObjectionableWord(const char* text, char* out, size_t size) = 0;
};
