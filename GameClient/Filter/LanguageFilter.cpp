// Loading the banned-word list and checking lines against it.
#include "GameClient/Filter/LanguageFilter.h"
#include "GameClient/Filter/FilterResource.h"
#include "GameClient/Resource/ResourceService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include "XPlat/X/xToken.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstring>

// Null while nothing is loaded; Load allocates it empty before reading, and only a non-empty list
// counts as already loaded.
std::vector<std::string>* LanguageFilter::sp_astrBadWords = nullptr;

namespace
{
constexpr int16_t cBadResourceCode = 3;
constexpr xSrfType cTextType = xSrfMakeType("Text");

// The one object Check hands out; it holds no state of its own and reads the static list.
LanguageFilter sCheck;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A fault in the file is a trace line (the raise ends the run with its own message), never a box.
void Fail(ResourceService* pResources, ResourceHandle handle, bool locked)
{
    xTrace("ERROR: Bad language filter resource file.");
    if (locked)
        pResources->UnlockSrf(handle, pResources);
    // Drops the list Load allocated, so IsLoaded is false after any failure.
    LanguageFilter::Unload();
    xThrow(cBadResourceCode);
}

void ReportContents(FilterResource::Result result, const FilterResource::Contents& contents, uint32_t size)
{
    switch (result)
    {
    case FilterResource::eBadLength:
        xTrace("Language Filter: Bad encoded length %u for a %u-byte resource.", contents.encodedLength,
               size);
        break;
    case FilterResource::eLongLine:
        xTrace("Language Filter: Line %zu is longer than %zu characters.", contents.badLine,
               FilterResource::cMaxLineLength);
        break;
    case FilterResource::eBadChecksum:
        xTrace("Language Filter: Bad checksum. Stored: %d  Computed: %d", contents.stored, contents.computed);
        break;
    case FilterResource::eOk:
        break;
    }
}
} // namespace

void LanguageFilter::Load(int32_t resourceId)
{
    // 0 selects cDefaultResourceId, 1000.
    if (resourceId == 0)
        resourceId = cDefaultResourceId;
    // A list that exists but is still empty, for example after a resource of blank lines only,
    // does not block another load.
    if (!sp_astrBadWords)
        sp_astrBadWords = new std::vector<std::string>();
    else if (!sp_astrBadWords->empty())
    {
        xReportHere("Language filter already loaded");
        return;
    }

    ResourceService* pResources = ResourceService::Get();
    ResourceHandle handle =
        pResources ? pResources->FindResource(ResourceService::IdToName(resourceId).c_str(), cResTypeText)
                   : cResNone;
    // No resource service or no such resource: nothing was locked, so Fail must not unlock.
    if (handle == cResNone)
        return Fail(pResources, handle, false);
    xSrf* pReader = pResources->LockSrf(handle, pResources);
    if (!pReader || !pReader->HasFile(0))
        return Fail(pResources, handle, true);

    uint8_t* block = nullptr;
    uint32_t size = 0;
    // A nonzero code from xProtected means the read did not finish, and Parse is skipped.
    int16_t code = xProtected([&] {
        size = pReader->GetResourceSize(cTextType, resourceId);
        block = static_cast<uint8_t*>(pReader->GetResource(cTextType, resourceId, 0, __FILE__, __LINE__));
    });
    FilterResource::Contents contents;
    FilterResource::Result result =
        code == 0 ? FilterResource::Parse(block, size, contents) : FilterResource::eBadLength;
    // Released before any Fail; Parse has already copied the patterns into strings.
    xSrfReleaseResource(block, __FILE__, __LINE__);
    if (code != 0)
        return Fail(pResources, handle, true);
    if (result != FilterResource::eOk)
    {
        ReportContents(result, contents, size);
        return Fail(pResources, handle, true);
    }
    *sp_astrBadWords = std::move(contents.patterns);
    pResources->UnlockSrf(handle, pResources);
}

void LanguageFilter::Unload()
{
    delete sp_astrBadWords;
    sp_astrBadWords = nullptr;
}

bool LanguageFilter::IsLoaded() { return sp_astrBadWords != nullptr; }

const std::vector<std::string>* LanguageFilter::Patterns() { return sp_astrBadWords; }

bool LanguageFilter::Matches(const std::string& pattern, const std::string& word)
{
    // trailing needs two characters, so "*" alone is leading with an empty core and is refused
    // below; "*cat*" against "scatter" has core "cat" and matches through find.
    bool leading = !pattern.empty() && pattern.front() == '*';
    bool trailing = pattern.size() > 1 && pattern.back() == '*';
    size_t first = leading ? 1 : 0;
    size_t length = pattern.size() - first - (trailing ? 1 : 0);
    // A pattern of stars alone would catch every word.
    if (length == 0 || length > word.size())
        return false;
    // length is at most word.size() here, so word.size() - length below cannot underflow.
    std::string core = pattern.substr(first, length);
    if (leading && trailing)
        return word.find(core) != std::string::npos;
    if (leading)
        return word.compare(word.size() - length, length, core) == 0;
    if (trailing)
        return word.compare(0, length, core) == 0;
    return word == core;
}

bool LanguageFilter::CheckText(const char* text, char* word, size_t size)
{
    // Cleared first so a clean result leaves word empty.
    if (word && size > 0)
        word[0] = '\0';
    // No loaded list or no text counts as clean.
    if (!xVerify(sp_astrBadWords != NULL) || !text)
        return true;
    // Anything but a letter separates words.
    char line[MAX_STRING_LENGTH + 1];
    // Only the first MAX_STRING_LENGTH characters are checked; line has room for them and the
    // terminator.
    size_t length = strnlen(text, MAX_STRING_LENGTH);
    // Digits, punctuation and non-ASCII bytes all become spaces, so "cat9dog" splits into "cat"
    // and "dog".
    for (size_t i = 0; i < length; ++i)
        line[i] = IsAsciiLetter(text[i]) ? text[i] : ' ';
    line[length] = '\0';
    xToken words(line, length);
    for (uint16_t i = 0; i < words.count(); ++i)
    {
        // typed keeps the original case for the report; lower is matched, since Parse lowercases
        // the patterns.
        std::string typed = words.token(i);
        std::string lower = typed;
        for (char& c : lower)
            c = LowerAscii(c);
        // Words go left to right and patterns in file order; the first hit ends the check.
        for (const std::string& pattern : *sp_astrBadWords)
        {
            if (!Matches(pattern, lower))
                continue;
            if (word && size > 0)
            {
                // Example: size 4 and typed "Abcdef" copy "Abc" and the terminator.
                size_t n = std::min(typed.size(), size - 1);
                std::memcpy(word, typed.data(), n);
                word[n] = '\0';
            }
            return false;
        }
    }
    return true;
}

PhraseCheck* LanguageFilter::Check() { return sp_astrBadWords ? &sCheck : nullptr; }

void LanguageFilter::FindObjectionableWord(const char* text, char* out, size_t size)
{
    // The result is dropped: an empty out means the text was clean.
    CheckText(text, out, size);
}
