// The art contract built into the program (made from data/art-contract.csv at build time): every scene the
// code plays, per art id and layout, with its channel, how it behaves, its frame and its text boxes, and
// the kerning pairs of the acronym letters. The content tools and the skeleton art draw exactly these rows.
#pragma once
#include <cstdint>
#include <vector>

enum ArtSceneKind : int16_t
{
    eArtHold,  // stops on its last frame (a pause marker there) and stays shown
    eArtWait,  // stops at its rest frame until resumed, then plays to its end
    eArtPlay,  // plays to its end and goes
    eArtArea,  // one held frame whose rectangle is a control's area (a button's hit area)
    eArtStyle, // a button style's frame (the style's scenes in order: normal, selected)
    eArtText,  // not a scene: an external text part of the scene, in the text box `box`
};

struct ArtContractRow
{
    int32_t art;
    int16_t layout; // 0 every layout, else the client width it is for (640, 800, 1024)
    int16_t scene;  // the first frame of the scene's run
    int16_t channel;
    ArtSceneKind kind;
    int16_t frames;                   // the run's length
    int16_t rest;                     // the frame of the run (1-based) that carries the pause marker; 0 none
    int32_t box;                      // text rows: the text box id
    int16_t left, top, right, bottom; // in the 640 x 480 show's coordinates
    const char* name;
};

struct ArtKerningPair
{
    char left;
    char right; // '*' any letter
    int16_t gap;
};

class ArtContract
{
public:
    static const ArtContractRow* Rows();
    static int Count();
    static const ArtKerningPair* KerningPairs();
    static int KerningCount();

    // The layout of a client area: 1024, 800 or 640.
    static int LayoutFor(int width, int height);
    // The scene row (not a text row) of art and scene in a layout: its own layout's row, else the
    // every-layout row; null when the contract has none.
    static const ArtContractRow* FindScene(int32_t art, int16_t scene, int layout);
    // The text rows of that scene, in contract order.
    static std::vector<const ArtContractRow*> TextRows(int32_t art, int16_t scene, int layout);
    // The label box of a button's area scene (its first text row), 0 when it has none.
    static int32_t LabelBox(int32_t art, int16_t scene, int layout);
    // A button style's art and its (normal, selected) scenes; false when no style has that name.
    static bool FindStyle(const char* name, int32_t& art, int16_t& normal, int16_t& selected);
    // Every art id the contract names, in first-seen order.
    static std::vector<int32_t> Arts();
    // The gap in pixels between two neighbouring letters: the exact pair, else a pair with '*', else 0.
    static int Kerning(char left, char right);
};
