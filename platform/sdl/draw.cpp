// The back buffer, the image table, and drawing onto the back buffer.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

// Pixels are 0x00RRGGBB throughout: the back buffer's own XRGB8888 format.
static SDL_Surface* BackBuffer = nullptr;
static int BlendMode = BlendNone;
static int BlendOpacity = 255;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    int generation = 1;  // bumped at release, so a stale handle names nothing
    bool used = false;
};

// Bounded: a load into a full table fails rather than growing without end.
constexpr int MaxPictures = 4096;
constexpr int GenerationStep = 65536;  // handle = generation * step + slot + 1
static std::vector<Picture> Pictures;

// --- Back buffer ---

bool StartDrawing(int width, int height) {
    BackBuffer = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!BackBuffer) return false;
    SDL_SetSurfaceBlendMode(BackBuffer, SDL_BLENDMODE_NONE);
    ClearTarget();
    BlendMode = BlendNone;
    return true;
}

void EndDrawing() {
    if (BackBuffer) SDL_FreeSurface(BackBuffer);
    BackBuffer = nullptr;
    Pictures.clear();
}

static uint32_t* BackRow(int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(BackBuffer->pixels) +
                                       y * BackBuffer->pitch);
}

int ReadBackBufferPixel(int x, int y) {
    if (!BackBuffer || x < 0 || y < 0 || x >= BackBuffer->w || y >= BackBuffer->h) return -1;
    return static_cast<int>(BackRow(y)[x] & 0xFFFFFF);
}

int SelectDrawTarget(int target) { return target == BackBufferTarget ? 0 : -1; }

int ClearTarget() {
    if (!BackBuffer) return -1;
    SDL_FillRect(BackBuffer, nullptr, 0);
    return 0;
}

int PresentFrame() {
    SDL_Window* window = KitWindow();
    if (!window || !BackBuffer) return -1;
    // The window surface is re-fetched each time: SDL may remake it.
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (shown && SDL_BlitSurface(BackBuffer, nullptr, shown, nullptr) == 0)
        SDL_UpdateWindowSurface(window);
    WaitForNextFrame();
    return 0;
}

int MakeColor(int r, int g, int b) {
    auto component = [](int c) { return std::clamp(c, 0, 255); };
    return (component(r) << 16) | (component(g) << 8) | component(b);
}

int SetBlend(int mode, int parameter) {
    if (mode != BlendNone && mode != BlendAlpha) return -1;
    BlendMode = mode;
    BlendOpacity = std::clamp(parameter, 0, 255);
    return 0;
}

// --- Plotting under the blend mode ---

static uint32_t Mix(uint32_t source, uint32_t target, uint32_t alpha) {
    uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t s = (source >> shift) & 0xFF, t = (target >> shift) & 0xFF;
        mixed |= ((s * alpha + t * (255 - alpha) + 127) / 255) << shift;
    }
    return mixed;
}

static void Plot(uint32_t* target, uint32_t colour) {
    *target = BlendMode == BlendAlpha ? Mix(colour, *target, BlendOpacity) : colour;
}

// The part of a width x height rectangle at (x, y) that lies on the back
// buffer, as first and last-plus-one columns and rows of the rectangle.
struct Clip {
    int left, top, right, bottom;
};

static Clip ClipToBackBuffer(int x, int y, int width, int height) {
    return {std::max(0, -x), std::max(0, -y), std::min(width, BackBuffer->w - x),
            std::min(height, BackBuffer->h - y)};
}

void DrawMask(int x, int y, int width, int height, const uint8_t* mask, int colour) {
    if (!BackBuffer) return;
    Clip clip = ClipToBackBuffer(x, y, width, height);
    for (int row = clip.top; row < clip.bottom; ++row) {
        uint32_t* target = BackRow(y + row);
        const uint8_t* on = mask + row * width;
        for (int column = clip.left; column < clip.right; ++column)
            if (on[column]) Plot(&target[x + column], static_cast<uint32_t>(colour));
    }
}

// --- The image table ---

static Picture* FindPicture(int handle) {
    if (handle <= 0) return nullptr;
    size_t slot = static_cast<size_t>(handle % GenerationStep - 1);
    if (slot >= Pictures.size()) return nullptr;
    Picture& picture = Pictures[slot];
    bool current = picture.used && picture.generation == handle / GenerationStep;
    return current ? &picture : nullptr;
}

// A free slot, or -1 when the table is full.
static int FreeSlot() {
    for (size_t slot = 0; slot < Pictures.size(); ++slot)
        if (!Pictures[slot].used) return static_cast<int>(slot);
    if (Pictures.size() >= static_cast<size_t>(MaxPictures)) return -1;
    Pictures.emplace_back();
    return static_cast<int>(Pictures.size() - 1);
}

static int FreeSlotCount() {
    int count = MaxPictures - static_cast<int>(Pictures.size());
    for (const Picture& picture : Pictures) count += picture.used ? 0 : 1;
    return count;
}

static int StorePicture(int width, int height, std::vector<uint32_t> pixels) {
    int slot = FreeSlot();
    if (slot < 0) return -1;
    Picture& picture = Pictures[slot];
    picture.width = width;
    picture.height = height;
    picture.pixels = std::move(pixels);
    picture.used = true;
    return picture.generation * GenerationStep + slot + 1;
}

int ReleaseImage(int handle) {
    Picture* picture = FindPicture(handle);
    if (!picture) return -1;
    picture->used = false;
    picture->pixels = {};
    picture->generation = picture->generation % (INT32_MAX / GenerationStep) + 1;
    return 0;
}

// --- Loading ---

// A decoded file as 0x00RRGGBB pixels. A mostly see-through pixel of a file
// with an alpha channel becomes pure black, the colour that is not drawn.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

static bool DecodeImageFile(const char* path, Decoded& decoded) {
    SDL_Surface* loaded = IMG_Load(HostPath(path).c_str());
    if (!loaded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    decoded.width = argb->w;
    decoded.height = argb->h;
    decoded.pixels.resize(static_cast<size_t>(argb->w) * argb->h);
    for (int y = 0; y < argb->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            decoded.pixels[y * argb->w + x] = (row[x] >> 24) < 128 ? 0 : row[x] & 0xFFFFFF;
    }
    SDL_FreeSurface(argb);
    return true;
}

int ReadImageFile(const char* path, int) {
    if (!BackBuffer) return -1;
    Decoded decoded;
    if (!DecodeImageFile(path, decoded)) return -1;
    return StorePicture(decoded.width, decoded.height, std::move(decoded.pixels));
}

static std::vector<uint32_t> CutPiece(const Decoded& sheet, int left, int top, int width,
                                      int height) {
    std::vector<uint32_t> piece(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(&sheet.pixels[(top + y) * sheet.width + left], width, &piece[y * width]);
    return piece;
}

// Whether count pieces of width x height, columns a row, fit in the sheet
// and in the table; nothing is stored unless every piece can be.
static bool GridFits(const Decoded& sheet, int count, int columns, int width, int height) {
    if (count < 1 || columns < 1 || width < 1 || height < 1) return false;
    int rowsNeeded = (count + columns - 1) / columns;
    int columnsNeeded = std::min(count, columns);
    return static_cast<long long>(columnsNeeded) * width <= sheet.width &&
           static_cast<long long>(rowsNeeded) * height <= sheet.height &&
           count <= FreeSlotCount();
}

int ReadImageGrid(const char* path, int count, int columns, int, int width, int height,
                  int* handles, int) {
    Decoded sheet;
    if (!BackBuffer || !handles || !DecodeImageFile(path, sheet)) return -1;
    if (!GridFits(sheet, count, columns, width, height)) return -1;
    for (int i = 0; i < count; ++i) {
        int left = i % columns * width, top = i / columns * height;
        handles[i] = StorePicture(width, height, CutPiece(sheet, left, top, width, height));
    }
    return 0;
}

// --- Drawing a picture ---

int PutImage(int x, int y, int handle, int transparent) {
    const Picture* picture = FindPicture(handle);
    if (!picture || !BackBuffer) return -1;
    Clip clip = ClipToBackBuffer(x, y, picture->width, picture->height);
    for (int row = clip.top; row < clip.bottom; ++row) {
        uint32_t* target = BackRow(y + row);
        const uint32_t* source = &picture->pixels[row * picture->width];
        for (int column = clip.left; column < clip.right; ++column)
            if (!transparent || source[column] != 0) Plot(&target[x + column], source[column]);
    }
    return 0;
}
