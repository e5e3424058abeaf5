// Texts in the default font, headless.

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

using TextTest = DummyKitTest;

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
