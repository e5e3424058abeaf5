// Images, drawing and presenting on the back buffer, headless.

#include <cmath>
#include <fstream>
#include <numeric>

#include "tests/platform/platform_helpers.h"

using namespace platform_test;

namespace {

// Grey is the background FillBackBuffer lays down; it differs from both the ring's red and its
// black, so each pixel read back shows which of the three landed there.
constexpr uint32_t Grey = 0x404040;
constexpr uint32_t Red = 0xFF2010;

// A 4 x 4 picture: a red ring around a pure black middle.
Pixels RingPicture() {
    // Starting all red and then blackening the 2 x 2 middle leaves 16 - 4 = 12 red pixels, the
    // count the tests below rely on.
    Pixels ring = Filled(4, 4, Red);
    for (int y : {1, 2})
        for (int x : {1, 2}) ring.rgb[y * 4 + x] = 0;
    return ring;
}

class VideoTest : public DummyKitTest {
  protected:
    TempDir dir;
};

TEST_F(VideoTest, BlackPixelsAreNotDrawnAndTheRestLandsAtItsPlace) {
    FillBackBuffer(dir, Grey);
    int ring = ReadImageFile(SavePng(dir, "ring.png", RingPicture()).c_str(), 0);
    ASSERT_GT(ring, 0);

    // With transparency on, the ring's top-left lands at (10, 20) and it covers x 10 to 13 and y
    // 20 to 23; the probes at x 14 and y 24 sit one past each edge.
    EXPECT_EQ(PutImage(10, 20, ring, 1), 0);
    EXPECT_EQ(ReadBackBufferPixel(10, 20), int(Red));
    EXPECT_EQ(ReadBackBufferPixel(13, 23), int(Red));
    EXPECT_EQ(ReadBackBufferPixel(11, 21), int(Grey)) << "black must be transparent";
    EXPECT_EQ(ReadBackBufferPixel(14, 20), int(Grey)) << "drawn one pixel too wide";
    EXPECT_EQ(ReadBackBufferPixel(10, 24), int(Grey)) << "drawn one pixel too tall";
    EXPECT_EQ(CountPixels(Red), 12);

    // Drawn with transparency 0, the black middle overwrites the grey, so (31, 21) reads 0.
    PutImage(30, 20, ring, 0);
    EXPECT_EQ(ReadBackBufferPixel(31, 21), 0) << "without transparency black is drawn";
}

TEST_F(VideoTest, PicturesAreClippedAtEveryEdge) {
    int ring = ReadImageFile(SaveBmp(dir, "ring.bmp", RingPicture()).c_str(), 0);
    ASSERT_GT(ring, 0);
    // visibleRed is how many ring pixels stay inside the target: at (-2, -2) only picture pixels
    // (2..3, 2..3) show, and (2, 2) of those is black, leaving 3; at (-3, 50) only column 3 shows,
    // all 4 red.
    struct Case {
        int x, y, visibleRed;
    } cases[] = {
        {-2, -2, 3}, {Width - 2, Height - 2, 3}, {-3, 50, 4}, {50, Height - 1, 4},
        {-4, 0, 0},  {Width, 0, 0},              {0, -400, 0}, {100000, 100000, 0},
    };
    for (const Case& c : cases) {
        // Clearing before each case keeps the red counts from adding up across cases.
        ClearTarget();
        EXPECT_EQ(PutImage(c.x, c.y, ring, 1), 0);
        EXPECT_EQ(CountPixels(Red), c.visibleRed) << "at " << c.x << ", " << c.y;
    }
}

// Each channel is the picture's and the target's, weighted by the opacity
// out of 255 and rounded to the nearest: at 255 the picture's colours
// exactly, at 0 the target as it was.
TEST_F(VideoTest, AlphaBlendingMixesByTheClampedOpacityRoundedToTheNearest) {
    Pixels colours = Filled(2, 2, Red);
    // Index i sits at (i % 2, i / 2); the colours put channels at 0x00, 0x01, 0x7F, 0x80, 0x81,
    // 0xFE and 0xFF against the grey's 0x40.
    colours.rgb = {Red, 0x01FE80, 0x7F8081, 0xFFFFFF};
    int picture = ReadImageFile(SaveBmp(dir, "colours.bmp", colours).c_str(), 0);
    ASSERT_GT(picture, 0);
    // Out-of-range opacities clamp: 300 weighs as 255, -20 as 0.
    struct Case {
        int opacity, weight;  // the weight is the opacity clamped to 0-255
    } cases[] = {{0, 0}, {1, 1}, {64, 64}, {128, 128}, {254, 254}, {255, 255},
                 {300, 255}, {-20, 0}};
    for (const Case& c : cases) {
        FillBackBuffer(dir, Grey);
        SetBlend(BlendAlpha, c.opacity);
        PutImage(0, 0, picture, 1);
        // Blending goes back off straight after the draw, so it applies only to the picture.
        SetBlend(BlendNone, 0);
        for (int i = 0; i < 4; ++i) {
            int expected = 0;
            for (int shift : {16, 8, 0}) {
                // Example at opacity 128 for red's top channel: (255 * 128 + 64 * 127) / 255 =
                // 40768 / 255 = 159.87, which rounds to 160.
                int source = colours.rgb[i] >> shift & 0xFF, target = Grey >> shift & 0xFF;
                expected |= int(std::lround((source * c.weight + target * (255 - c.weight)) /
                                            255.0))
                            << shift;
            }
            EXPECT_EQ(ReadBackBufferPixel(i % 2, i / 2), expected)
                << "opacity " << c.opacity << ", colour " << std::hex << colours.rgb[i];
        }
    }
    // Blending is off here, so the same draw must give red unchanged.
    FillBackBuffer(dir, Grey);
    PutImage(0, 0, picture, 1);
    EXPECT_EQ(ReadBackBufferPixel(0, 0), int(Red)) << "plain drawing after SetBlend(0, 0)";
}

TEST_F(VideoTest, PngAndBmpLoadTheSamePixelsThroughTheGamesPathForm) {
    Pixels picture = RingPicture();
    // A corner pixel with three different channels lands at (0, 0) with transparency 0, so both
    // formats must bring each channel through in place.
    picture.rgb[0] = 0x123456;
    std::string png = SavePng(dir, "a.png", picture), bmp = SaveBmp(dir, "a.bmp", picture);
    std::vector<int> drawn[2];
    int i = 0;
    for (const std::string& path : {png, bmp}) {
        // GamePath gives the same file in the game's path form, the form the loader must accept.
        int handle = ReadImageFile(GamePath(path).c_str(), 0);
        ASSERT_GT(handle, 0) << path;
        ClearTarget();
        PutImage(0, 0, handle, 0);
        drawn[i++] = BackBufferPixels();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(ReadBackBufferPixel(0, 0), 0x123456);
}

// Files that are not pictures: every one gives -1, and nothing crashes.
std::vector<std::string> UnreadableFiles(const TempDir& dir) {
    // The valid picture serves only as the source of the truncated copy; it is not in the returned
    // list.
    std::string valid = SavePng(dir, "whole.png", Filled(168, 42, Red));
    std::ifstream in(valid, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The first half of a valid PNG's bytes: it begins like that picture but ends early.
    std::ofstream(dir.File("truncated.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir.File("garbage.png"), std::ios::binary) << std::string(500, '\x5a');
    std::ofstream(dir.File("empty.bmp"), std::ios::binary);
    // missing.png is never written, so reading it must fail.
    return {dir.File("missing.png"), dir.File("truncated.png"), dir.File("garbage.png"),
            dir.File("empty.bmp"), dir.File("")};
}

TEST_F(VideoTest, UnreadableFilesGiveMinusOne) {
    for (const std::string& path : UnreadableFiles(dir))
        EXPECT_EQ(ReadImageFile(path.c_str(), 0), -1) << path;
    // A null path is refused the same way.
    EXPECT_EQ(ReadImageFile(nullptr, 0), -1);
}

// A sheet of four 42 x 42 pieces, each its own colour.
constexpr uint32_t PieceColours[] = {0x110000, 0x002200, 0x000033, 0x444444};

Pixels Sheet(int columns, int rows) {
    // Piece numbers run row by row: pixel (x, y) belongs to piece (y / 42) * columns + x / 42, so
    // in a 2 x 2 sheet (50, 50) is piece 3; columns times rows must not exceed 4.
    Pixels sheet = Filled(42 * columns, 42 * rows, 0);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            sheet.rgb[y * sheet.width + x] = PieceColours[(y / 42) * columns + x / 42];
    return sheet;
}

TEST_F(VideoTest, AGridIsCutRowByRowIntoPiecesOfTheGivenSize) {
    struct Case {
        int columns, rows;
    } layouts[] = {{4, 1}, {2, 2}, {1, 4}};
    for (const Case& layout : layouts) {
        std::string path = SavePng(dir, "sheet.png", Sheet(layout.columns, layout.rows));
        // PutImage refuses handle 0, so a slot the grid left unfilled fails the ASSERT below.
        int pieces[4] = {0, 0, 0, 0};
        ASSERT_EQ(ReadImageGrid(GamePath(path).c_str(), 4, layout.columns, layout.rows, 42, 42,
                                pieces, 0),
                  0);
        for (int i = 0; i < 4; ++i) {
            ClearTarget();
            ASSERT_EQ(PutImage(100, 50, pieces[i], 1), 0);
            EXPECT_EQ(ReadBackBufferPixel(100, 50), int(PieceColours[i])) << "piece " << i;
            // A piece drawn at (100, 50) spans to (141, 91); x 142 and y 92 are one past its
            // edges.
            EXPECT_EQ(ReadBackBufferPixel(141, 91), int(PieceColours[i])) << "piece " << i;
            EXPECT_EQ(ReadBackBufferPixel(142, 91), 0) << "piece " << i << " is too wide";
            EXPECT_EQ(ReadBackBufferPixel(141, 92), 0) << "piece " << i << " is too tall";
        }
    }
}

TEST_F(VideoTest, AGridThatCannotBeCutStoresNothing) {
    std::vector<std::string> paths = UnreadableFiles(dir);
    // 167 pixels is one short of the 4 x 42 = 168 the grid needs.
    paths.push_back(SavePng(dir, "small.png", Filled(167, 42, Red)));  // one pixel short
    for (const std::string& path : paths) {
        // Sentinels that a failed cut must leave untouched in both the first and the last slot.
        int pieces[4] = {7, 8, 9, 10};
        EXPECT_EQ(ReadImageGrid(path.c_str(), 4, 4, 1, 42, 42, pieces, 0), -1) << path;
        EXPECT_EQ(pieces[0], 7);
        EXPECT_EQ(pieces[3], 10);
    }
}

TEST_F(VideoTest, RefusedHandlesDrawNothing) {
    FillBackBuffer(dir, Grey);
    int ring = ReadImageFile(SaveBmp(dir, "ring.bmp", RingPicture()).c_str(), 0);
    // The copy keeps the handle's value after release, and that handle must then be refused.
    int released = ring;
    ASSERT_EQ(ReleaseImage(released), 0);
    int reloaded = ReadImageFile(SaveBmp(dir, "red.bmp", Filled(4, 4, Red)).c_str(), 0);
    ASSERT_GT(reloaded, 0);
    // Handles that are either not live or were never issued: zero, negatives, a released one and
    // numbers past the newest.
    for (int handle : {0, -1, released, reloaded + 1, -reloaded, 123456789}) {
        EXPECT_EQ(PutImage(0, 0, handle, 1), -1) << handle;
        EXPECT_EQ(ReleaseImage(handle), -1) << handle;
    }
    // None of the refused draws touched the grey.
    EXPECT_EQ(CountPixels(Grey), Width * Height);
    EXPECT_EQ(PutImage(0, 0, reloaded, 1), 0) << "the new load still draws";
}

TEST_F(VideoTest, AFullImageTableRefusesLoadsUntilOneIsReleased) {
    std::string path = SaveBmp(dir, "dot.bmp", Filled(1, 1, Red));
    std::vector<int> handles;
    // The loop stops at the first refusal, or at 100000 loads so an unbounded table still ends it.
    for (int handle; (handle = ReadImageFile(path.c_str(), 0)) > 0 && handles.size() < 100000;)
        handles.push_back(handle);
    EXPECT_GE(handles.size(), 1000u) << "room for a long run of title screens and games";
    EXPECT_LT(handles.size(), 100000u) << "the table must be bounded";
    int pieces[4] = {0, 0, 0, 0};
    std::string sheet = SavePng(dir, "sheet.png", Sheet(4, 1));
    // Freeing one slot makes room for one image, which the single load below uses, yet not for the
    // grid's four pieces.
    ReleaseImage(handles.back());
    EXPECT_EQ(ReadImageGrid(sheet.c_str(), 4, 4, 1, 42, 42, pieces, 0), -1)
        << "a grid needs room for all its pieces";
    // A refused grid writes nothing into the handles.
    EXPECT_EQ(pieces[0], 0);
    EXPECT_GT(ReadImageFile(path.c_str(), 0), 0);
}

TEST_F(VideoTest, TheBackBufferKeepsItsContentAcrossPresentsUntilCleared) {
    int ring = ReadImageFile(SaveBmp(dir, "ring.bmp", RingPicture()).c_str(), 0);
    PutImage(5, 5, ring, 1);
    std::vector<int> before = BackBufferPixels();
    // Three presents in a row must leave the pixels as they were.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PresentFrame(), 0);
    EXPECT_EQ(BackBufferPixels(), before);
    ClearTarget();
    EXPECT_EQ(CountPixels(0), Width * Height);
}

// The milliseconds from each present's return to the next one's.
std::vector<double> PresentIntervals(int presents) {
    std::vector<double> intervals;
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < presents; ++i) {
        PresentFrame();
        // Each interval runs from the previous present's return to this one's return, so it
        // includes the present's own pacing wait.
        intervals.push_back(MillisecondsSince(last));
        last = std::chrono::steady_clock::now();
    }
    return intervals;
}

double Total(const std::vector<double>& intervals) {
    return std::accumulate(intervals.begin(), intervals.end(), 0.0);
}

double Median(std::vector<double> intervals) {
    // nth_element only places the middle element; for 60 intervals that is index 30, the upper of
    // the two middle ones. The vector is taken by value, so the caller's order stays.
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    return intervals[intervals.size() / 2];
}

TEST_F(VideoTest, PresentsArePacedToSixtyFramesASecond) {
    PresentFrame();  // the first present sets the pace
    std::vector<double> intervals = PresentIntervals(60);
    // 60 frames at 60 Hz take a second; the dummy driver alone does thousands.
    EXPECT_GE(Total(intervals), 900.0);
    // A 50 Hz frame takes 20 ms. The median, as a loaded machine wakes the
    // sleeper late now and then, and a late wake-up only stretches its frame.
    EXPECT_NEAR(Median(intervals), 1000.0 / 60, 1.5);
}

TEST_F(VideoTest, AfterAFrameThatRunsLateTheFramesFallBackInStep) {
    PresentFrame();
    PresentFrame();
    SDL_Delay(200);  // a frame's work overruns by a dozen frames
    PresentFrame();
    // Paced from the late frame on, 15 frames take 250 ms; catching up on
    // the missed deadlines would rush out the first dozen at once.
    EXPECT_GE(Total(PresentIntervals(15)), 225.0);
}

// Plain TEST without the kit fixture: the kit is not started, so each call must return -1.
TEST(VideoWithoutKit, EveryDrawingOperationRefusesQuietly) {
    EXPECT_EQ(ReadImageFile("DATA\\back.png", 0), -1);
    EXPECT_EQ(PutImage(0, 0, 65537, 1), -1);
    EXPECT_EQ(PresentFrame(), -1);
    EXPECT_EQ(ClearTarget(), -1);
    EXPECT_EQ(ReadBackBufferPixel(0, 0), -1);
    EXPECT_EQ(ProcessMessage(), -1);
}

}  // namespace
