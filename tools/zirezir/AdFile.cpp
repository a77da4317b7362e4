// Reading ads.txt.
#include "AdFile.h"
#include "HostWords.h"
#include <fstream>

// Reads lines until end of file or until cMaxAds ads are held, so lines after the twentieth ad are
// never looked at. Blank lines and '#' lines are skipped. The first bad line ends the read with
// false.
bool AdFile::Read(const std::string& path, std::vector<AdInfo>& ads, std::string& error)
{
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    std::string line;
    // number counts every line read, comments and blanks included, so the error names the line as
    // it stands in the file.
    for (int number = 1; std::getline(in, line) && ads.size() < cMaxAds; ++number)
    {
        // Drops the carriage return of a CRLF line ending so it does not end up in the duration
        // field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] == '#')
            continue;
        // "file,name,duration-ms": the name may not hold a comma; the file is a plain word.
        line = line.substr(0, 200);
        // The line is already cut to 200 characters here, so commas past that point are not seen.
        const size_t comma1 = line.find(',');
        const size_t comma2 = comma1 == std::string::npos ? comma1 : line.find(',', comma1 + 1);
        AdInfo ad;
        long ms = 0;
        // Good only with exactly two commas: "a.wav,Big Sale,3000" gives file "a.wav", name "Big
        // Sale" and 3000 ms, while a third comma fails the line.
        bool good = comma2 != std::string::npos && line.find(',', comma2 + 1) == std::string::npos;
        if (good)
        {
            ad.file = line.substr(0, comma1);
            HostWords name(line.substr(comma1 + 1, comma2 - comma1 - 1));
            // The name's words are joined again with one space between each pair.
            for (size_t i = 0; i < name.Count(); ++i)
                ad.second += (ad.second.empty() ? "" : " ") + name.Word(i);
            HostWords duration(line.substr(comma2 + 1));
            good = duration.Count() == 1 && duration.Number(0, ms);
        }
        // The duration must be 1 to 120000 ms, the file a plain word of at most 63 characters, and
        // the echoed name at most 63 characters.
        if (!good || !HostWords::PlainWord(ad.file, 63) || ms <= 0 || ms > 120000 ||
            HostWords::Echo(ad.second).size() > 63)
            return error = path + ":" + std::to_string(number) + ": not \"file,name,duration-ms\"", false;
        // ms lies within 1..120000 here, so the cast to uint32_t keeps its value.
        ad.ms = static_cast<uint32_t>(ms);
        ads.push_back(ad);
    }
    return true;
}
