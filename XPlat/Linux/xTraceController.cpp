// Trace controller: settings, log file placement and the ImGui settings panel.
#include "XPlat/Linux/xTraceController.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/Linux/xProgramFolders.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xProfile.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <cstring>
#include <imgui.h>

namespace
{
// Filled by xTraceOpenWindow. Every write from the panel goes to this path.
char sIniPath[4096] = "";
// Set on every frame the panel draws and cleared by Hide. It is read through xTracePanelHasFocus.
bool sPanelFocused = false;

// Using the module path as the section gives each program its own settings inside the one shared
// ini file.
const char* Section() { return xGetModulePath(); }

void WriteFlag(const char* key, int value) { xProfileWriteInt(Section(), key, value, sIniPath); }

// The panel is only in the GUI list between Show and Hide. Every change made in it is written to
// the ini file at once.
class TracePanel : public xGuiSurface
{
public:
    bool m_open = false;
    bool IsModal() const override { return false; }
    bool WantsEveryFrame() const override { return true; }
    void Draw() override
    {
        xTraceSettings& s = xTraceGetSettings();
        // With ImGuiCond_Appearing, the stored position applies only when the window appears, so
        // later drags are not overridden. The new position is written only on frames where it
        // differs from the stored one.
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(s.posX), static_cast<float>(s.posY)),
                                ImGuiCond_Appearing);
        ImGui::Begin("Trace", &m_open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
        Check("Stay on top", "StayOnTop", s.stayOnTop);
        Check("Verbose", "Verbose", s.verbose);
        Check("File", "File", s.file);
        Check("Debug output (stderr)", "DebugOutput", s.debugOutput);
        Check("Include", "Include", s.include);
        Text("Include text", "IncludeText", s.includeText, sizeof s.includeText);
        Check("Exclude", "Exclude", s.exclude);
        Text("Exclude text", "ExcludeText", s.excludeText, sizeof s.excludeText);
        ImVec2 pos = ImGui::GetWindowPos();
        if (static_cast<int>(pos.x) != s.posX || static_cast<int>(pos.y) != s.posY)
        {
            s.posX = static_cast<int>(pos.x);
            s.posY = static_cast<int>(pos.y);
            WriteFlag("PosX", s.posX);
            WriteFlag("PosY", s.posY);
        }
        sPanelFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
        ImGui::End();
        // The title-bar close button clears m_open through the pointer given to Begin, and Hide
        // then takes the panel out of the GUI list.
        if (!m_open)
            Hide();
    }
    void Show()
    {
        // This guard keeps the panel from being added to the GUI list twice.
        if (m_open)
            return;
        m_open = true;
        xGuiAdd(this);
    }
    void Hide()
    {
        m_open = false;
        sPanelFocused = false;
        xGuiRemove(this);
    }

private:
    // The settings store flags as ints. A value is written only on the frame when the checkbox
    // reports a click.
    void Check(const char* label, const char* key, int& value)
    {
        bool b = value != 0;
        if (ImGui::Checkbox(label, &b))
        {
            value = b ? 1 : 0;
            WriteFlag(key, value);
        }
    }
    // The text is edited in place in the settings buffer. It is written once, when the field loses
    // focus after an edit, not on every keystroke.
    void Text(const char* label, const char* key, char* text, size_t size)
    {
        ImGui::InputText(label, text, size);
        if (ImGui::IsItemDeactivatedAfterEdit())
            xProfileWriteString(Section(), key, text, sIniPath);
    }
};
TracePanel sPanel;

// A name containing '/' is used as it stands; any other name is appended directly to the log
// folder. For example, "WinLog.log" becomes the log folder followed by "WinLog.log", while
// "/tmp/a.log" is kept as is.
std::string LogPathFor(const char* fileName)
{
    if (std::strchr(fileName, '/'))
        return fileName;
    return xPathsFolders().m_logFolder + fileName;
}
} // namespace

const char* xTraceSettingsPath() { return sIniPath; }

// Builds the ini path itself, so it works whether or not xTraceOpenWindow has run yet.
std::string xTraceLogPathFromSettings()
{
    std::string ini = std::string(xGetProgramFolder()) + "WinLog.ini";
    char fileName[sizeof xTraceSettings::fileName];
    xProfileGetString(Section(), "FileName", "WinLog.log", fileName, sizeof fileName, ini.c_str());
    return LogPathFor(fileName);
}

void xTraceOpenWindow()
{
    // Settings are loaded once; a second call does nothing while the window exists.
    if (xTraceWindowExists())
        return;
    std::snprintf(sIniPath, sizeof sIniPath, "%sWinLog.ini", xGetProgramFolder());
    xTraceSettings& s = xTraceGetSettings();
    const char* section = Section();
    s.stayOnTop = static_cast<int>(xProfileGetInt(section, "StayOnTop", 0, sIniPath));
    s.verbose = static_cast<int>(xProfileGetInt(section, "Verbose", 0, sIniPath));
    s.file = static_cast<int>(xProfileGetInt(section, "File", 1, sIniPath));
    s.debugOutput = static_cast<int>(xProfileGetInt(section, "DebugOutput", 0, sIniPath));
    s.mono = 0; // no monochrome screen here
    s.include = static_cast<int>(xProfileGetInt(section, "Include", 0, sIniPath));
    s.exclude = static_cast<int>(xProfileGetInt(section, "Exclude", 0, sIniPath));
    xProfileGetString(section, "IncludeText", "", s.includeText, sizeof s.includeText, sIniPath);
    xProfileGetString(section, "ExcludeText", "", s.excludeText, sizeof s.excludeText, sIniPath);
    xProfileGetString(section, "FileName", "WinLog.log", s.fileName, sizeof s.fileName, sIniPath);
    s.posX = static_cast<int>(xProfileGetInt(section, "PosX", 0, sIniPath));
    s.posY = static_cast<int>(xProfileGetInt(section, "PosY", 0, sIniPath));

    std::string logPath = LogPathFor(s.fileName);
    xTraceSetLogPath(logPath.c_str());
    // With file logging on, the previous log is deleted so each run starts a new one. A failed
    // delete is ignored.
    if (s.file)
        std::remove(logPath.c_str());
    // Lets the event pump ask whether the panel has focus, so keys typed into it are held back
    // from the show.
    xPumpSetTraceFocusQuery(&xTracePanelHasFocus);
    xTraceSetWindowExists(true);
}

void xTraceCloseWindow()
{
    if (sPanel.m_open)
        sPanel.Hide();
    xTraceSetWindowExists(false);
}

// F12 toggles the panel only while both the trace window and the show window exist. Every other
// key is left to the caller.
bool xTraceControllerHandleKey(SDL_Keycode key)
{
    if (key != SDLK_F12 || !xTraceWindowExists() || !xShowWindowExists())
        return false;
    if (sPanel.m_open)
        sPanel.Hide();
    else
        sPanel.Show();
    return true;
}

bool xTracePanelHasFocus() { return sPanel.m_open && sPanelFocused; }
