// Builds the compressed download container at test time: "ZIP ", two fields, the Adler-32 of the content
// (big-endian) and the content as raw deflate data.
#pragma once
#include <cstdint>
#include <string>

std::string MakeZipContainer(const std::string& content);
// The same with any checksum in the header.
std::string MakeZipContainer(const std::string& content, uint32_t checksum);
uint32_t Adler32Of(const std::string& content);
