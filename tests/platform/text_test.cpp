// Texts in the default font, headless.

#include <SDL_ttf.h>

#include "tests/platform/platform_helpers.h"

using namespace platform_test;

namespace {

// "スコア" in Shift-JIS.
const char* const ScoreSjis = "\x83\x58\x83\x52\x83\x41";

struct Ink {
    int count = 0, left = Width, top = Height, right = -1, bottom = -1;
};

// Where the back buffer holds the colour.
Ink InkOf(int rgb) {
    Ink ink;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (ReadBackBufferPixel(x, y) == rgb) {
                ++ink.count;
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// A text's glyphs as 1 where the ink is, rendered straight from the kit's
// font file at 16 pixels in the given style, hinted for crisp pixels as the
// kit renders them.
struct Glyphs {
    int width = 0, height = 0;
    std::vector<uint8_t> mask;
};

Glyphs GlyphsFromFont(const char* utf8, int style) {
    Glyphs glyphs;
    TTF_Font* font = TTF_OpenFont(DefaultFontFile().c_str(), 16);
    if (!font) return glyphs;
    TTF_SetFontStyle(font, style);
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    if (SDL_Surface* solid = TTF_RenderUTF8_Solid(font, utf8, SDL_Color{255, 255, 255, 255})) {
        glyphs.width = solid->w, glyphs.height = solid->h;
        // A solid render is 8-bit with index 0 as the background.
        for (int y = 0; y < solid->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(solid->pixels) + y * solid->pitch;
            for (int x = 0; x < solid->w; ++x) glyphs.mask.push_back(row[x] != 0);
        }
        SDL_FreeSurface(solid);
    }
    TTF_CloseFont(font);
    return glyphs;
}

// How many back-buffer pixels differ from the glyphs drawn in white at
// (left, top) on black.
int PixelsOffGlyphs(const Glyphs& glyphs, int left, int top) {
    int off = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int gx = x - left, gy = y - top;
            bool ink = gx >= 0 && gy >= 0 && gx < glyphs.width && gy < glyphs.height &&
                       glyphs.mask[gy * glyphs.width + gx];
            off += ReadBackBufferPixel(x, y) != (ink ? 0xFFFFFF : 0);
        }
    return off;
}

using TextTest = DummyKitTest;

// The default font has weight 600, drawn bold, and texts are code page 932,
// which differs from plain Shift-JIS in a few characters: where a case names
// plain Shift-JIS's reading, the font draws that otherwise.
TEST_F(TextTest, TextsAreDrawnInBoldWithCodePage932sGlyphs) {
    ASSERT_FALSE(DefaultFontFile().empty());
    struct Case {
        const char *sjis, *utf8, *asPlainShiftJis;
    } cases[] = {
        // The result line: its full-width tilde (U+FF5E) is plain Shift-JIS's
        // wave dash (U+301C), one glyph in IPAGothic.
        {"\x83\x58\x83\x52\x83\x41\x81\x40" "1234\x93\x5f\x82\xc5\x82\xb5\x82\xbd\x81\x60",
         "スコア　1234点でした\xef\xbd\x9e", nullptr},
        {"\x81\x7c", "\xef\xbc\x8d", "\xe2\x88\x92"},  // full-width hyphen-minus, not minus
        {"\x81\x61", "\xe2\x88\xa5", "\xe2\x80\x96"},  // parallel to, not double vertical line
        {"\x87\x40", "\xe2\x91\xa0", "?@"},            // circled one: not in plain Shift-JIS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        Glyphs bold = GlyphsFromFont(c.utf8, TTF_STYLE_BOLD);
        ASSERT_GT(bold.width, 0);
        ASSERT_NE(bold.mask, GlyphsFromFont(c.utf8, TTF_STYLE_NORMAL).mask)
            << "regular must look different from bold in this font";
        if (c.asPlainShiftJis) {
            ASSERT_NE(bold.mask, GlyphsFromFont(c.asPlainShiftJis, TTF_STYLE_BOLD).mask)
                << "plain Shift-JIS's reading must look different in this font";
        }
        ClearTarget();
        EXPECT_EQ(PutText(16, 20, c.sjis, MakeColor(255, 255, 255), 0), 0);
        EXPECT_EQ(PixelsOffGlyphs(bold, 16, 20), 0);
    }
}

TEST_F(TextTest, AShiftJisTextTurnsIntoGlyphsOfSixteenPixels) {
    int yellow = MakeColor(255, 255, 0);
    EXPECT_EQ(PutText(20, 30, ScoreSjis, yellow, 0), 0);
    Ink ink = InkOf(0xFFFF00);
    ASSERT_GT(ink.count, 60);
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.bottom, 30 + 16);
    // Three full-width glyphs: about 48 pixels, never three '?' (about 24).
    EXPECT_GE(ink.right - ink.left, 40);
    EXPECT_LE(ink.right - ink.left, 52);
    EXPECT_EQ(InkOf(0xFFFF00).count + CountPixels(0), Width * Height)
        << "the glyphs are drawn in the one colour, with no antialiased edge";
}

TEST_F(TextTest, TheSameTextInAnotherColourIsDrawnInThatColour) {
    PutText(0, 0, ScoreSjis, MakeColor(255, 255, 255), 0);
    int white = CountPixels(0xFFFFFF);
    ClearTarget();
    PutText(0, 0, ScoreSjis, MakeColor(1, 1, 1), 0);
    EXPECT_EQ(CountPixels(0x010101), white);
    EXPECT_EQ(CountPixels(0xFFFFFF), 0);
}

TEST_F(TextTest, FormattedTextDrawsWhatPlainTextDraws) {
    PutText(16, 16, "\x83\x58\x83\x52\x83\x41\x81\x40-12\x93\x5f", MakeColor(255, 255, 255), 0);
    std::vector<int> plain = BackBufferPixels();
    ClearTarget();
    PutFormattedText(16, 16, MakeColor(255, 255, 255), "\x83\x58\x83\x52\x83\x41\x81\x40%d\x93\x5f",
                     -12);
    EXPECT_EQ(BackBufferPixels(), plain);
    EXPECT_GT(CountPixels(0xFFFFFF), 0);
}

TEST_F(TextTest, EmptyTextsDrawNothingAndTextsAreClipped) {
    EXPECT_EQ(PutText(10, 10, "", MakeColor(255, 255, 255), 0), 0);
    EXPECT_EQ(PutFormattedText(10, 10, MakeColor(255, 255, 255), "%s", ""), 0);
    EXPECT_EQ(CountPixels(0), Width * Height);

    // Half off the top-left corner and half off the bottom-right one.
    PutText(-20, -8, "Now Loading...", MakeColor(255, 255, 255), 0);
    PutText(Width - 20, Height - 8, "Now Loading...", MakeColor(255, 255, 255), 0);
    Ink ink = InkOf(0xFFFFFF);
    EXPECT_GT(ink.count, 0);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, Width - 1);
}

TEST_F(TextTest, BytesThatAreNotShiftJisStillDraw) {
    // A lead byte with nothing after it, then a byte no code page uses.
    EXPECT_EQ(PutText(0, 0, "ab\x83", MakeColor(255, 255, 255), 0), 0);
    EXPECT_EQ(PutText(0, 20, "\xa0\xfd", MakeColor(255, 255, 255), 0), 0);
    EXPECT_GT(CountPixels(0xFFFFFF), 0);
}

}  // namespace
