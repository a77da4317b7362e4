// A button appearance registered by name ("Default", "Categories", ...): the art and the two scenes
// (normal, selected) the art contract lists for it, or none for a style without a frame (a caption drawn
// only as its label). Buttons find their style by name when they start; a style is usable once started.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstdint>
#include <string>

class ButtonStyle : public xObject
{
public:
    enum Frame
    {
        eFramed,   // the art contract lists the style's scenes
        eFrameless // no scenes: buttons of the style draw only their label
    };
    explicit ButtonStyle(const char* name, Frame frame = eFramed);
    ~ButtonStyle();
    ButtonStyle(const ButtonStyle&) = delete;
    ButtonStyle& operator=(const ButtonStyle&) = delete;

    // Takes the scenes from the art contract; false (with a trace line) when it lists no such style. A
    // frameless style starts without looking and gives art -1.
    bool Startup();
    void Shutdown();
    bool IsStarted() const { return m_started; }
    const std::string& GetName() const { return m_name; }

    // The style's art and its scene for the selection state; a style that was never started reports it and
    // gives art -1 (nothing to draw).
    int32_t GetArt() const;
    int16_t GetScene(bool selected) const;

    // The registered style of that name, or null.
    static ButtonStyle* Find(const char* name);

private:
    bool CheckStarted() const;

    std::string m_name;
    Frame m_frame = eFramed;
    bool m_started = false;
    int32_t m_art = -1;
    int16_t m_normal = 0;
    int16_t m_selected = 0;
    ButtonStyle* m_pNext = nullptr;
    static ButtonStyle* sm_pFirst;
};
