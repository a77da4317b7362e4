// fontrename: makes the program's font files from free fonts.
//   fontrename regular <in.ttf> <out.ttf>     "Quor" (weight 400)
//   fontrename semibold <in.ttf> <out.ttf>    "Quor SemiBold" (typographic family "Quor", weight 600)
#include "FontRenamer.h"
#include "ToolOptions.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
const char cUsage[] = "usage: fontrename regular|semibold <in.ttf> <out.ttf>\n";
}

int main(int argc, char** argv)
{
    // A negative answer means no standard option was given and the run goes on; any other value
    // ends the run with that exit status.
    if (int answer = ToolAnswerStandardOption(argc, argv, "fontrename", cUsage); answer >= 0)
        return answer;
    if (argc != 4 || (std::strcmp(argv[1], "regular") != 0 && std::strcmp(argv[1], "semibold") != 0))
        return ToolUsageError("fontrename", cUsage);
    std::ifstream in(argv[2], std::ios::binary);
    // Reads the whole file; when it cannot be opened the stream's fail state is set and the vector
    // stays empty, which the check below reports as "cannot read".
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FontNames names;
    if (std::strcmp(argv[1], "regular") == 0)
        names = {"Quor", "Regular", "Quor-Regular", "", "", 400};
    else
        names = {"Quor SemiBold", "Regular", "Quor-SemiBold", "Quor", "SemiBold", 600};
    std::vector<uint8_t> out;
    std::string why;
    // The `!in` test comes first, so Rename is never called on an unreadable file and `why` is
    // printed only when Rename itself failed.
    if (!in || !FontRenamer::Rename(bytes, names, out, &why))
    {
        std::fprintf(stderr, "fontrename: %s: %s\n", argv[2], in ? why.c_str() : "cannot read");
        return 1;
    }
    // The temporary stream is closed at the end of its statement, before rename replaces the
    // output path with it.
    const std::string temporary = std::string(argv[3]) + ".tmp";
    std::ofstream(temporary, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return std::rename(temporary.c_str(), argv[3]) == 0 ? 0 : 1;
}
