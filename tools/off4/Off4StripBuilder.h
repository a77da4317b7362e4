// Builds an 'off4' resource: frames (own records or records shared with another frame), parts with
// channels, markers and external parts, and the cel table with LZB-encoded run streams. The record size,
// last frame and first-block length are computed; every cel counts as opaque.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Off4BuildPart
{
    int channel = 1;
    int orientation = 0; // 1 mirror left-right, 2 top-bottom
    int marker = 0;      // 0 none, 1-7
    bool external = false;
    int left = 0, top = 0, right = 0, bottom = 0; // relative to the frame's top-left
    int cel = 1;                                  // the delegate's frame for an external part
};

class Off4StripBuilder
{
public:
    // Adds a cel from pixels and a mask (see Off4RunEncoder); returns its number, 0 on refusal.
    int AddCel(const uint8_t* pixels, const uint8_t* mask, int width, int height, bool allowZero = false,
               std::string* error = nullptr);
    // Adds a cel whose LZB stream is given as it stands.
    int AddRawCel(int width, int height, const std::vector<uint8_t>& stream);
    // A frame with its own parts; bounds left..bottom in strip coordinates (empty: the parts' union).
    void AddFrame(int frame, const std::vector<Off4BuildPart>& parts, int left = 0, int top = 0,
                  int right = 0, int bottom = 0);
    // A frame that reads its parts from another frame's record.
    void AddSharedFrame(int frame, int partsOfFrame, int left, int top, int right, int bottom);
    int CelWidth(int cel) const { return m_cels[cel - 1].width; }
    int CelHeight(int cel) const { return m_cels[cel - 1].height; }

    std::vector<uint8_t> Build() const;

private:
    struct Cel
    {
        int width, height;
        std::vector<uint8_t> stream;
    };
    struct Frame
    {
        int sharedFrom = 0;
        int bounds[4] = {};
        std::vector<Off4BuildPart> parts;
    };
    std::vector<Cel> m_cels;
    std::map<int, Frame> m_frames;
};
