// The About box on Linux: a Dear ImGui window over the show that does not block the show's input.
#include "XPlat/X/xAboutBox.h"
#include "XPlat/Linux/xShowWindow.h"
#include <imgui.h>
#include <optional>

namespace
{
// Keeps its own copy of the content, so the caller's object may change or go away after the box
// opens.
class AboutSurface : public xGuiSurface
{
public:
    explicit AboutSurface(const xAboutBoxContent& content) : m_content(content) {}
    bool IsModal() const override { return false; }
    void Draw() override;
    xAboutBoxContent m_content;
};

// Empty means no box is open, so at most one exists. The surface lives in place here, so the
// pointer handed to xGuiAdd stays valid until reset.
std::optional<AboutSurface> sBox;

void Field(const char* label, const std::string& value)
{
    ImGui::TextUnformatted(label);
    // Values start at x 110, so they line up whichever label comes before them.
    ImGui::SameLine(110);
    ImGui::TextUnformatted(value.c_str());
}

void AboutSurface::Draw()
{
    bool open = true;
    // The box is centred on (320, 240) only when it appears; after that it stays wherever the user
    // moves it.
    ImGui::SetNextWindowPos(ImVec2(320, 240), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // The "##about" suffix makes the ImGui window ID differ from any other window with the same
    // title; only the part before it is shown.
    std::string id = m_content.title + "##about";
    ImGui::Begin(id.c_str(), &open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextUnformatted("Client");
    ImGui::Separator();
    Field("Program:", m_content.clientPath);
    Field("Version:", m_content.clientVersion);
    Field("Build:", m_content.clientBuild);
    ImGui::Spacing();
    ImGui::TextUnformatted("Server");
    ImGui::Separator();
    Field("Version:", m_content.server[0]);
    Field("Build:", m_content.server[1]);
    Field("Host:", m_content.server[2]);
    ImGui::Separator();
    bool close = ImGui::Button("OK", ImVec2(80, 0));
    // Typing '/' or '?' closes the box like OK, but only while it has focus.
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows))
    {
        const ImGuiIO& io = ImGui::GetIO();
        for (int i = 0; i < io.InputQueueCharacters.Size; ++i)
            close = close || io.InputQueueCharacters[i] == '/' || io.InputQueueCharacters[i] == '?';
    }
    ImGui::End();
    // Runs after End, once the ImGui window is complete. The title bar's close button reaches here
    // through open, which Begin sets false.
    if (close || !open)
        xAboutBoxClose(); // deletes this surface: nothing may follow
}
} // namespace

bool xAboutBoxOpen(const xAboutBoxContent& content)
{
    // A second open is refused and leaves the shown content as it was.
    if (sBox)
        return false;
    sBox.emplace(content);
    xGuiAdd(&*sBox);
    xShowInvalidate();
    return true;
}

bool xAboutBoxIsOpen() { return sBox.has_value(); }

const xAboutBoxContent& xAboutBoxShown()
{
    static const xAboutBoxContent cNone;
    // With no box open, this returns a default-constructed content. It is static, so the reference
    // stays valid after the call.
    return sBox ? sBox->m_content : cNone;
}

void xAboutBoxClose()
{
    // Does nothing when no box is open.
    if (!sBox)
        return;
    // Taken out of the GUI list before the object it points to is destroyed.
    xGuiRemove(&*sBox);
    sBox.reset();
    xShowInvalidate();
}
