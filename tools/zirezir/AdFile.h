// ads.txt: the ads a room offers, one a line: "file,name,duration-ms" as the content
// tool writes it ('#' starts a comment). File
// names are plain words; the list is bounded.
#pragma once
#include "RoomGame.h"
#include <string>
#include <vector>

class AdFile
{
public:
    static constexpr size_t cMaxAds = 20;
    // False with error for a line that is not an ad; the ads read so far stay in ads.
    static bool Read(const std::string& path, std::vector<AdInfo>& ads, std::string& error);
};
