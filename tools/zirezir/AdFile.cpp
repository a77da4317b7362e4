// Reading ads.txt.
#include "AdFile.h"
#include "HostWords.h"
#include <fstream>

bool AdFile::Read(const std::string& path, std::vector<AdInfo>& ads, std::string& error)
{
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    std::string line;
    for (int number = 1; std::getline(in, line) && ads.size() < cMaxAds; ++number)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] == '#')
            continue;
        HostWords words(line.substr(0, 200));
        long ms = 0;
        AdInfo ad;
        ad.file = words.Word(0);
        for (size_t i = 2; i < words.Count(); ++i)
            ad.second += (ad.second.empty() ? "" : " ") + words.Word(i);
        if (!HostWords::PlainWord(ad.file, 63) || !words.Number(1, ms) || ms <= 0 || ms > 120000 ||
            HostWords::Echo(ad.second).size() > 63)
            return error = path + ":" + std::to_string(number) + ": not \"file duration-ms second name\"",
                   false;
        ad.ms = static_cast<uint32_t>(ms);
        ads.push_back(ad);
    }
    return true;
}
