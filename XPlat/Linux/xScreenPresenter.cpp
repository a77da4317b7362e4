// The shadow's presenter and the window side of the screen canvas.
#include "XPlat/Linux/xScreenPresenter.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/Graphics/xPaletteTable.h"
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/Graphics/xScreen.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <vector>

namespace
{
// The attached canvas holds one palette index per byte, through row pointers given by the caller;
// they are used until xScreenDetach.
uint8_t* const* sRows = nullptr;
int sWidth = 0;
int sHeight = 0;
const xPaletteTable* sPalette = nullptr;
// Streaming texture of canvas size, valid only with sTextureRenderer; it is rebuilt when another
// renderer presents.
SDL_Texture* sTexture = nullptr;
SDL_Renderer* sTextureRenderer = nullptr;
// The picture at the whole multiple below the window's scale, smoothed from there to the window.
SDL_Texture* sScaled = nullptr;
// The factor sScaled was made for, or 0 when there is none.
int sScaledFactor = 0;
// Palette index to ARGB colour, rebuilt only when sTablePending is set.
uint32_t sTable[256];
// Areas changed since the last conversion; once the list is full, the whole picture is converted
// instead.
xRect sRects[cMaxRecordedRects];
int sRectCount = 0;
bool sWholePending = true;
bool sTablePending = true;
// Counts whole-canvas conversions.
long sFullConversions = 0;

// Each entry is packed as opaque ARGB8888, so red 255, green 128, blue 0 becomes 0xFFFF8000.
void BuildTable()
{
    const auto& rgb = sPalette->Platform();
    for (int i = 0; i < 256; ++i)
        sTable[i] = 0xFF000000u | (static_cast<uint32_t>(rgb[i][0]) << 16) |
                    (static_cast<uint32_t>(rgb[i][1]) << 8) | rgb[i][2];
    sTablePending = false;
}

// Only the area is locked, and rows step by SDL's pitch, which may exceed width times 4. A failed
// lock skips the area.
void Convert(const xRect& r)
{
    SDL_Rect area = {r.left, r.top, r.Width(), r.Height()};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sTexture, &area, &pixels, &pitch) != 0)
        return;
    for (int y = 0; y < area.h; ++y)
    {
        const uint8_t* src = sRows[r.top + y] + r.left;
        uint32_t* dst =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < area.w; ++x)
            dst[x] = sTable[src[x]];
    }
    SDL_UnlockTexture(sTexture);
}
} // namespace

// An existing show window is reused and only retitled; width and height report the show's size,
// not the canvas's.
bool xScreenOpen(const char* title, int* width, int* height)
{
    if (!xShowWindowExists() && !xShowWindowCreate(title))
        return false;
    SDL_SetWindowTitle(xShowSDLWindow(), title);
    *width = xShowWidth();
    *height = xShowHeight();
    return true;
}

// Everything is marked pending so that the first present converts the whole canvas with a fresh
// table.
void xScreenAttach(uint8_t* const* rows, int width, int height, const xPaletteTable* palette)
{
    sRows = rows;
    sWidth = width;
    sHeight = height;
    sPalette = palette;
    sRectCount = 0;
    sWholePending = true;
    sTablePending = true;
    xShowSetPresenter(&xScreenPresent, nullptr);
}

void xScreenDetach()
{
    sRows = nullptr;
    sPalette = nullptr;
    sRectCount = 0;
    xShowSetPresenter(nullptr, nullptr);
    xScreenDropTexture();
}

void xScreenShowRect(const xRect& r)
{
    // Before a canvas is attached, areas are ignored.
    if (!sRows)
        return;
    xRect clipped =
        xRectList::Intersection(r, {0, 0, static_cast<int16_t>(sWidth), static_cast<int16_t>(sHeight)});
    if (clipped.IsEmpty())
        return;
    // Once the list is full or a whole conversion is due, areas are no longer recorded, since the
    // whole canvas will be converted anyway.
    if (sRectCount >= cMaxRecordedRects)
        sWholePending = true;
    else if (!sWholePending)
        sRects[sRectCount++] = clipped;
    xShowInvalidate();
}

void xScreenPaletteChanged()
{
    sTablePending = true;
    sWholePending = true;
    xShowInvalidate();
}

void xScreenExposed()
{
    sWholePending = true;
    xShowInvalidate();
}

long xScreenFullConversions() { return sFullConversions; }

void xScreenDropTexture()
{
    if (sTexture)
        SDL_DestroyTexture(sTexture);
    if (sScaled)
        SDL_DestroyTexture(sScaled);
    sTexture = nullptr;
    sScaled = nullptr;
    sScaledFactor = 0;
    sTextureRenderer = nullptr;
}

// A texture is created on first use for this renderer; a new texture forces a whole conversion
// since its pixels are undefined. Both pending states are cleared afterwards.
void xScreenConvertPending(SDL_Renderer* renderer)
{
    if (!sRows || !sPalette || !renderer)
        return;
    if (sTexture && sTextureRenderer != renderer)
        xScreenDropTexture();
    if (!sTexture)
    {
        sTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, sWidth,
                                     sHeight);
        if (!sTexture)
        {
            xTrace("ERROR: SDL texture creation failed: %s", SDL_GetError());
            return;
        }
        SDL_SetTextureScaleMode(sTexture, SDL_ScaleModeNearest);
        sTextureRenderer = renderer;
        sWholePending = true;
    }
    if (sTablePending)
        BuildTable();
    if (sWholePending)
    {
        Convert({0, 0, static_cast<int16_t>(sWidth), static_cast<int16_t>(sHeight)});
        ++sFullConversions;
    }
    else
        for (int i = 0; i < sRectCount; ++i)
            Convert(sRects[i]);
    sWholePending = false;
    sRectCount = 0;
}

namespace
{
// Between two whole multiples the show is scaled by the one below with nearest pixels, then smoothly by
// the rest; at a whole multiple it is copied with nearest pixels only.
bool CopyThroughWholeMultiple(SDL_Renderer* renderer)
{
    SDL_Rect view = xShowViewport();
    if (sWidth <= 0 || view.w <= 0)
        return false;
    // For a 320-wide canvas in a 1000-wide view the factor is 3: nearest scaling to 960, then
    // smoothing to 1000. At exactly 960 this returns false and the caller copies directly.
    int factor = view.w / sWidth;
    if (factor < 1 || view.w == factor * sWidth)
        return false;
    if (sScaled && sScaledFactor != factor)
    {
        SDL_DestroyTexture(sScaled);
        sScaled = nullptr;
    }
    if (!sScaled)
    {
        sScaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    sWidth * factor, sHeight * factor);
        if (!sScaled)
            return false;
        SDL_SetTextureScaleMode(sScaled, SDL_ScaleModeLinear);
        sScaledFactor = factor;
    }
    // If the target can't be set, false sends the caller to a plain copy.
    if (SDL_SetRenderTarget(renderer, sScaled) != 0)
        return false;
    SDL_RenderCopy(renderer, sTexture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, sScaled, nullptr, nullptr);
    return true;
}

// Copies the areas about to be converted (in show coordinates) and their places in the window; false when
// the whole picture is due or the show is not at a whole multiple of its size.
bool CopyChangedAreas(SDL_Renderer* renderer, std::vector<SDL_Rect>* changed)
{
    SDL_Rect view = xShowViewport();
    if (sWholePending || sWidth <= 0 || sHeight <= 0)
        return false;
    int factor = view.w / sWidth;
    if (factor < 1 || view.w != factor * sWidth || view.h != factor * sHeight)
        return false;
    // The areas are copied first because xScreenConvertPending empties sRects.
    int count = sRectCount;
    xRect rects[cMaxRecordedRects];
    std::copy(sRects, sRects + count, rects);
    xScreenConvertPending(renderer);
    if (!sTexture || sTextureRenderer != renderer)
        return false;
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect area = {rects[i].left, rects[i].top, rects[i].Width(), rects[i].Height()};
        SDL_RenderCopy(renderer, sTexture, &area, &area);
        // Window places scale from the viewport's corner: with factor 2, a view at (10, 0) and
        // area (5, 5, 4, 4), the place is (20, 10, 8, 8).
        changed->push_back(
            {view.x + area.x * factor, view.y + area.y * factor, area.w * factor, area.h * factor});
    }
    return true;
}
} // namespace

// True only when just the changed areas were drawn and listed in changed, which needs an existing
// texture on this renderer and a whole multiple; false means the whole picture was drawn, or
// nothing if no texture could be made.
bool xScreenPresent(SDL_Renderer* renderer, void*, std::vector<SDL_Rect>* changed)
{
    if (changed && sTexture && sTextureRenderer == renderer && CopyChangedAreas(renderer, changed))
        return true;
    xScreenConvertPending(renderer);
    if (!sTexture || sTextureRenderer != renderer)
        return false;
    if (!CopyThroughWholeMultiple(renderer))
        SDL_RenderCopy(renderer, sTexture, nullptr, nullptr);
    return false;
}

bool xScreenSnapshot(const char* path)
{
    if (sRows && sPalette)
        return xWriteIndexedPNG(path, sRows, sWidth, sHeight, sPalette->Platform());
    // With no canvas attached, the snapshot has the show's size, every pixel index 0, and a
    // default-constructed palette table.
    int width = xShowWidth(), height = xShowHeight();
    std::vector<uint8_t> black(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    std::vector<uint8_t*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = black.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    xPaletteTable builtIn;
    return xWriteIndexedPNG(path, rows.data(), width, height, builtIn.Platform());
}
