// Compressed download containers for tests, made with zlib's raw deflate.
#include "ZipContainer.h"
#include <zlib.h>

uint32_t Adler32Of(const std::string& content)
{
    return static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0),
                                         reinterpret_cast<const Bytef*>(content.data()),
                                         static_cast<uInt>(content.size())));
}

std::string MakeZipContainer(const std::string& content)
{
    return MakeZipContainer(content, Adler32Of(content));
}

std::string MakeZipContainer(const std::string& content, uint32_t checksum)
{
    std::string out = "ZIP ";
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    };
    put32(static_cast<uint32_t>(content.size()));
    put32(0);
    put32(checksum);
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, static_cast<uLong>(content.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return out + packed;
}
