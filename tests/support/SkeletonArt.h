// Packs the skeleton art of the art contract into a test folder: each SRF file the resource table names
// for a contract art id gets that file's strips, so animate slaves load them as the real content.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class SrfTestFolder;

class SkeletonArt
{
public:
    // Writes every contract art for a layout (640, 800 or 1024); returns the files written (relative).
    static std::vector<std::string> Put(const SrfTestFolder& folder, int layout = 800);
    // The relative path ("Srf/Timer.srf") of the file the resource table gives an art id; empty if none.
    static std::string FileOf(int32_t art);
};
