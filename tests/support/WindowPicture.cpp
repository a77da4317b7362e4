// The show window's picture read back from its renderer.
#include "WindowPicture.h"
#include "XPlat/Linux/xShowWindow.h"
#include <SDL.h>
#include <vector>

bool SaveWindowPicture(const std::string& path)
{
    SDL_Renderer* renderer = xShowSDLRenderer();
    int width = 0, height = 0;
    // Without a renderer, or when its output size cannot be read, no file is written.
    if (!renderer || SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
        return false;
    // Holds one 32-bit ARGB pixel per entry, with rows width * 4 bytes long. For example, 640x480
    // gives 307200 entries.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
        return false;
    // The surface uses the vector's memory without copying it, so the vector must outlive the
    // surface. It does, because the surface is freed before the function returns.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    // SDL_SaveBMP returns 0 on success.
    bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}
