// The registry's text file in the user's configuration folder: one "[path]" section per key with
// "name"=sz:text and "name"=dword:number lines. Names and texts are escaped so that no character can end a
// line, a section or a name early; lines the store does not understand are kept as they stand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct xRegValue
{
    std::string name;
    bool isNumber = false;
    std::string text;
    uint32_t number = 0;
};

struct xRegNode
{
    std::string path; // root name and key names joined by '\', unescaped; empty when the header is unusable
    std::string header;
    std::vector<xRegValue> values;
    std::vector<std::string> otherLines;
};

struct xRegStore
{
    std::vector<std::string> preamble;
    std::vector<xRegNode> nodes;

    xRegNode* Find(const std::string& path);
    // Adds the key and every missing key above it; returns true when something was added.
    bool Create(const std::string& path);
};

// "%XX" for '%', '[', ']', '\', '"', '=' and control characters; everything else stands as it is.
std::string xRegEscape(const std::string& text);
std::string xRegUnescape(const std::string& text);

bool xRegSamePath(const std::string& a, const std::string& b);
// Splits a key path at '\'; false when a name is empty or longer than the registry allows.
bool xRegSplitPath(const std::string& path, std::vector<std::string>* names, size_t maxLength = 255);

// The file: $XDG_CONFIG_HOME/quorumatic/registry.txt, or ~/.config/quorumatic/registry.txt.
std::string xRegStorePath();
// A missing file is an empty store.
void xRegLoad(xRegStore& store);
// Writes through a temporary file renamed over the old one; false when the file cannot be written.
bool xRegSave(const xRegStore& store);

// Parsing and formatting, separate from the file for tests and fuzzing.
void xRegParse(const std::string& content, xRegStore& store);
std::string xRegFormat(const xRegStore& store);
