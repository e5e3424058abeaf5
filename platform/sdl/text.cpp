// Text in the default font: Shift-JIS in, crisp pixels out.

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

constexpr int FontPixels = 16;
// Texts are drawn every frame; a rendered text is kept until the cache
// holds this many, then the cache starts over.
constexpr size_t CachedTexts = 256;

struct RenderedText {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> mask;  // 1 where the glyphs are
};

static TTF_Font* Font = nullptr;
static std::string FontFile;
static iconv_t ToUtf8 = reinterpret_cast<iconv_t>(-1);
static std::unordered_map<std::string, RenderedText> Cache;

// --- The font ---

// The file of fontconfig's best match for the pattern; empty when none.
static std::string MatchedFile(FcConfig* config, FcPattern* pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (!match) return "";
    FcChar8* file = nullptr;
    std::string found;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        found = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
    return found;
}

// fontconfig's file for a face, as fc-match would name it, asked in the
// process: running fc-match costs a shell and two programs' start-up.
// Empty when fontconfig cannot be set up.
static std::string MatchFontFile(const char* face) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return "";
    std::string file;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face))) {
        file = MatchedFile(config, pattern);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}

static TTF_Font* OpenDefaultFont() {
    const std::string candidates[] = {
        MatchFontFile("IPAGothic"),
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
        "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    };
    for (const std::string& file : candidates) {
        if (file.empty()) continue;
        if (TTF_Font* font = TTF_OpenFont(file.c_str(), FontPixels)) {
            FontFile = file;
            return font;
        }
    }
    return nullptr;
}

bool StartText() {
    ToUtf8 = iconv_open("UTF-8", "CP932");
    if (TTF_Init() != 0) return false;
    Font = OpenDefaultFont();
    if (!Font) return false;
    TTF_SetFontStyle(Font, TTF_STYLE_BOLD);
    TTF_SetFontHinting(Font, TTF_HINTING_MONO);
    return true;
}

void EndText() {
    Cache.clear();
    if (Font) TTF_CloseFont(Font);
    Font = nullptr;
    FontFile.clear();
    if (ToUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(ToUtf8);
    ToUtf8 = reinterpret_cast<iconv_t>(-1);
    TTF_Quit();
}

const std::string& DefaultFontFile() { return FontFile; }

// --- Shift-JIS to UTF-8 ---

// A byte that does not convert becomes '?', so a bad text still shows.
static std::string ShiftJisToUtf8(const std::string& text) {
    if (ToUtf8 == reinterpret_cast<iconv_t>(-1)) return text;
    iconv(ToUtf8, nullptr, nullptr, nullptr, nullptr);
    std::string utf8(text.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* out = utf8.data();
    size_t inLeft = text.size(), outLeft = utf8.size();
    while (inLeft > 0 && iconv(ToUtf8, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        if (errno == E2BIG || outLeft == 0) break;
        ++in, --inLeft;
        *out++ = '?', --outLeft;
    }
    utf8.resize(utf8.size() - outLeft);
    return utf8;
}

// --- Rendering ---

static RenderedText Render(const std::string& text) {
    RenderedText rendered;
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(Font, ShiftJisToUtf8(text).c_str(),
                                               SDL_Color{255, 255, 255, 255});
    if (!glyphs) return rendered;
    rendered.width = glyphs->w;
    rendered.height = glyphs->h;
    rendered.mask.resize(static_cast<size_t>(glyphs->w) * glyphs->h);
    // A solid render is 8-bit with index 0 as the background.
    for (int y = 0; y < glyphs->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(glyphs->pixels) + y * glyphs->pitch;
        for (int x = 0; x < glyphs->w; ++x) rendered.mask[y * glyphs->w + x] = row[x] != 0;
    }
    SDL_FreeSurface(glyphs);
    return rendered;
}

static const RenderedText& Rendered(const std::string& text) {
    auto found = Cache.find(text);
    if (found != Cache.end()) return found->second;
    if (Cache.size() >= CachedTexts) Cache.clear();
    return Cache.emplace(text, Render(text)).first->second;
}

int PutText(int x, int y, const char* text, int colour, int) {
    if (!text || !*text) return 0;
    if (!Font) return -1;
    const RenderedText& rendered = Rendered(text);
    DrawMask(x, y, rendered.width, rendered.height, rendered.mask.data(), colour);
    return 0;
}

int PutFormattedText(int x, int y, int colour, const char* format, ...) {
    if (!format) return -1;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return PutText(x, y, text, colour, 0);
}
