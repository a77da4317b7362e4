// Compressed download containers for tests: the local run's own packer, with any checksum on request.
#include "ZipContainer.h"
#include "ContentPublisher.h"
#include <zlib.h>

uint32_t Adler32Of(const std::string& content)
{
    return static_cast<uint32_t>(adler32(adler32(0L, Z_NULL, 0),
                                         reinterpret_cast<const Bytef*>(content.data()),
                                         static_cast<uInt>(content.size())));
}

std::string MakeZipContainer(const std::string& content) { return ContentPublisher::Pack(content); }

std::string MakeZipContainer(const std::string& content, uint32_t checksum)
{
    std::string out = ContentPublisher::Pack(content);
    // The checksum is the header's third big-endian field.
    for (int i = 0; i < 4; ++i)
        out[12 + i] = static_cast<char>((checksum >> (24 - 8 * i)) & 0xFF);
    return out;
}
