// Compressed download streams: a container of the magic "ZIP ", two skipped 32-bit fields and the Adler-32
// of the content (big-endian), followed by raw deflate data. A pool of four streams decompresses downloads
// piece by piece as they arrive.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int cUnzipStreams = 4;
constexpr size_t cUnzipHeaderSize = 16;
// One download never unpacks to more than this; past it the stream fails.
constexpr uint64_t cUnzipMaxOutput = uint64_t(256) * 1024 * 1024;

void xUnzipStartup();
// Every stream must have been closed.
void xUnzipCleanup();

// A free stream's handle (1..4), or 0 when all four are in use.
int16_t xUnzipOpen(uint64_t maxOutput = cUnzipMaxOutput);
// Feeds input and produces at most *outSize bytes: *outSize gets the bytes produced, *inUsed the input
// taken. When the output filled up, call again with the rest of the input (or none) until less than the
// whole output comes back. False once the stream has failed: corrupt data, bytes after the end of the
// stream, or more output than allowed.
bool xUnzipDecompress(int16_t hZip, char* out, size_t* outSize, const char* in, size_t inLength,
                      size_t* inUsed);
// Frees the stream. Without abandon, true only for a complete stream whose content matches its checksum;
// with abandon always true.
bool xUnzipClose(int16_t hZip, bool abandon);
// True when data starts with the container's magic.
bool xUnzipIsContainer(const char* data, size_t length);
