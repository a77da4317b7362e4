// Runs the outside encoders over raw sample files in a scratch folder.
#include "TestStreams.h"
#include "SoundBlocks.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace TestStreams
{
namespace
{
// The shell's output is thrown away, so a missing or failing tool only shows as false. std::system
// gives 0 only when the shell ran and the command exited with status 0.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Each sample becomes two bytes, low byte first. This is the raw signed 16-bit layout both
// encoders are told to read. The file goes under the given name in the scratch folder, and its
// path is returned.
std::string WriteRaw(const std::string& name, const std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : pcm)
        SoundBlocks::PutLe16(bytes, static_cast<uint16_t>(s));
    std::string path = ScratchDir() + "/" + name;
    SoundBlocks::WriteFile(path, bytes);
    return path;
}

// Reads four bytes as a big-endian number, the byte order AIFF uses. For example, 00 00 01 02
// gives 258.
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
} // namespace

// `command -v` exits with 0 only when the shell can find the name, so nothing is run.
bool HaveTool(const char* name) { return Run(std::string("command -v ") + name); }

std::string ScratchDir()
{
    // The folder is made on the first call and kept for the rest of the process. The process id in
    // its name keeps test processes that run together apart. A lambda with no captures can still
    // reach the static dir, which lets it be registered with atexit. The error_code form of
    // remove_all means a failed removal cannot throw during exit.
    static std::string dir;
    if (dir.empty())
    {
        dir = (std::filesystem::temp_directory_path() / ("quor_sound_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
    }
    return dir;
}

std::vector<uint8_t> LayerII(const std::vector<int16_t>& pcm, int kbits, std::vector<uint8_t>& mp2)
{
    // Each call writes its input and output under the same names in the scratch folder.
    std::string in = WriteRaw("sweep22k.raw", pcm);
    std::string out = ScratchDir() + "/sweep.mp2";
    // twolame is told the input is raw (-r), at 22,050 Hz, with one channel, in mono mode, at the
    // asked bit rate. If it fails, the result is empty and mp2 is left as it was.
    if (!Run("twolame -r -s 22050 -N 1 -m m -b " + std::to_string(kbits) + " " + in + " " + out))
        return {};
    mp2 = SoundBlocks::ReadFile(out);
    // Walk the encoder's frames; every one must be MPEG-2 Layer II, no CRC, 22,050 Hz, this bit rate.
    std::vector<uint8_t> body;
    // Only the last frame's third header byte survives into the block. With no frames, it stays 0
    // and the sample count is 0.
    uint8_t byte3 = 0;
    size_t frames = 0;
    // Fewer than four trailing bytes are ignored rather than rejected.
    for (size_t pos = 0; pos + 4 <= mp2.size();)
    {
        const uint8_t* h = mp2.data() + pos;
        // In the third header byte, bits 7–4 are the bit-rate index, bits 3–2 the sample-rate
        // index (0 is 22,050 Hz for MPEG-2), and bit 1 the padding bit. Any frame that fails these
        // checks makes the whole result empty. The bit rate is not compared with kbits.
        if (h[0] != 0xFF || h[1] != 0xF5 || ((h[2] >> 2) & 3) != 0)
            return {};
        // A frame size of 0 rejects the stream. A set padding bit adds one byte to the frame in
        // the file.
        int size = LayerIIFrameSize(h[2] >> 4);
        int length = size + ((h[2] >> 1) & 1);
        // A final frame cut short also empties the result.
        if (size == 0 || pos + length > mp2.size())
            return {};
        byte3 = static_cast<uint8_t>(h[2] | 0x02); // stored frames have the padded length
        // This takes the frame after its 4-byte header. Resizing to size - 3 appends one zero to
        // an unpadded frame and leaves a padded one alone. For example, with size 144, an unpadded
        // frame has 140 body bytes and is stored as 141.
        std::vector<uint8_t> stored(mp2.begin() + pos + 4, mp2.begin() + pos + length);
        stored.resize(size - 3, 0);
        body.insert(body.end(), stored.begin(), stored.end());
        ++frames;
        pos += length;
    }
    std::vector<uint8_t> xmp = {'X', 'M', 'P', byte3};
    // The big-endian sample count is 1,152 per Layer II frame, so 10 frames give 11,520.
    SoundBlocks::PutBe32(xmp, static_cast<uint32_t>(frames * 1152));
    xmp.insert(xmp.end(), body.begin(), body.end());
    return xmp;
}

std::vector<uint8_t> SpeechFrames(const std::vector<int16_t>& pcm8k)
{
    std::string in = WriteRaw("speech8k.raw", pcm8k);
    std::string out = ScratchDir() + "/speech.tco";
    // -nostdin stops ffmpeg from reading the terminal, and -y overwrites the earlier output. The
    // file is returned whole, with no check on its frame size.
    if (!Run("ffmpeg -y -nostdin -f s16le -ar 8000 -ac 1 -i " + in + " -c:a g723_1 -b:a 6300 -f g723_1 " +
             out))
        return {};
    return SoundBlocks::ReadFile(out);
}

std::vector<uint8_t> ImaQtBlocks(const std::vector<int16_t>& pcm22k)
{
    std::string in = WriteRaw("ima22k.raw", pcm22k);
    std::string out = ScratchDir() + "/ima.aifc";
    if (!Run("ffmpeg -y -nostdin -f s16le -ar 22050 -ac 1 -i " + in + " -c:a adpcm_ima_qt -f aiff " + out))
        return {};
    std::vector<uint8_t> f = SoundBlocks::ReadFile(out);
    // AIFF-C: the blocks are in the "SSND" chunk after its offset and block-size words.
    for (size_t pos = 12; pos + 8 <= f.size();)
    {
        uint32_t size = Be32(f.data() + pos + 4);
        // A chunk that runs past the end of the file ends the search, so the result is empty.
        if (pos + 8 + size > f.size())
            break;
        // An SSND chunk needs at least 8 bytes to hold its offset and block-size words.
        if (std::equal(f.begin() + pos, f.begin() + pos + 4, "SSND") && size >= 8)
        {
            uint32_t offset = Be32(f.data() + pos + 8);
            // The data starts after the 8-byte chunk header, the two 4-byte words, and the offset
            // the first word gives.
            auto begin = f.begin() + pos + 16 + offset;
            auto end = f.begin() + pos + 8 + size;
            std::vector<uint8_t> blocks(begin, end);
            // Only whole 34-byte blocks are kept, so 100 bytes become 68.
            blocks.resize(blocks.size() / 34 * 34);
            return blocks;
        }
        // Odd-sized chunks are followed by a pad byte, so a chunk of size 7 advances pos by 16.
        pos += 8 + size + (size & 1);
    }
    return {};
}
} // namespace TestStreams
