// The text fit check; see the header.
#include "TextFitCheck.h"
#include "ContentBuilder.h"
#include "ContentValidator.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Text/TextStrip.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xFileSpec.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xModule.h"
#include <cstdlib>

void TextFitCheck::Run(const std::string& programFolder, const std::string& textsPath, ContentReport& report)
{
    std::vector<std::string> lines;
    if (!ContentBuilder::ReadLines(textsPath, lines))
    {
        report.errors.push_back(textsPath + ": cannot be read");
        return;
    }
    // The dummy video driver lets the screen start without a display; the last argument 0 keeps a
    // driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    xFileStartup(100);
    xFileResetSearchPath();
    // The program folder goes on the file layer's search path before the fonts are loaded by their
    // relative names.
    xFileAddToSearchPath(xFileSpec((programFolder + "/").c_str()));
    WinScreenCanvas* screen = xNew WinScreenCanvas();
    screen->Init("quorcontent");
    {
        WinStretchCanvas canvas;
        canvas.Init(screen, 1024, 768);
        canvas.Open();
        TextStrip text;
        // A failure while loading the strip or its fonts is caught as a nonzero code; every line
        // is then still checked for its tab, but no text is laid out.
        const int16_t code = xProtected(([&] {
            text.Load(&canvas);
            text.LoadFont("Fonts\\Quor____.ttf");
            text.LoadFont("Fonts\\Quorsb__.ttf");
        }));
        if (code != 0)
            report.errors.push_back("Fonts: the text strip cannot load the program's fonts (code " +
                                    std::to_string(code) + ")");
        for (const std::string& line : lines)
        {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos)
            {
                report.errors.push_back(textsPath + ": no tab in '" + line + "'");
                continue;
            }
            const int32_t box = std::atoi(line.substr(0, tab).c_str());
            const std::string sample = line.substr(tab + 1);
            // A box the strip has no slot for is skipped without a note.
            const int slot = text.FindSlot(static_cast<int16_t>(box));
            if (code != 0 || slot < 0)
                continue;
            for (int i = 0; i < ArtContract::Count(); ++i)
            {
                const ArtContractRow& r = ArtContract::Rows()[i];
                // Only the contract's text rows of this box that have a scene in the 800-pixel
                // layout are drawn.
                if (r.kind != eArtText || r.box != box ||
                    ArtContract::FindScene(r.art, r.scene, 800) == nullptr)
                    continue;
                text.SetText(slot, sample.c_str());
                const xRect rect{r.left, r.top, r.right, r.bottom};
                xProtected(([&] { text.Draw(&canvas, rect, static_cast<int16_t>(box), 0, 0); }));
                const TextSlot* s = text.GetSlot(slot);
                // Cut means no slot after drawing, no laid-out lines, or any line holding "...";
                // samples that hold "..." themselves are not noted, since their own ellipsis
                // cannot be told from a cut.
                bool cut = !s || s->lines.empty();
                for (size_t k = 0; s && k < s->lines.size(); ++k)
                    cut = cut || s->lines[k].find("...") != std::string::npos;
                if (cut && sample.find("...") == std::string::npos)
                    report.notes.push_back("art " + std::to_string(r.art) + " scene " +
                                           std::to_string(r.scene) + ": text box " + std::to_string(box) +
                                           " (" + std::to_string(r.right - r.left) + " x " +
                                           std::to_string(r.bottom - r.top) + ") cuts \"" + sample + "\"");
            }
        }
        canvas.Close();
    }
    // Shutdown runs in reverse of startup: screen, window, search path, file layer.
    delete screen;
    xCloseShowWindow();
    xFileResetSearchPath();
    xFileCleanup();
}
