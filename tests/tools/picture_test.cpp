// The pictures keep the rules the game draws them by: sizes, the pure black
// that it leaves transparent, where its texts and buttons go, and holes that
// line up under the mole pieces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tools/art.h"
#include "tools/file_bytes.h"
#include "tools/image_files.h"

namespace {

struct Picture {
    int width, height;
    std::vector<uint8_t> rgb;

    explicit Picture(const Canvas& canvas)
        : width(canvas.Width()), height(canvas.Height()), rgb(canvas.ToRgb()) {}
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    bool Black(int x, int y) const { return At(x, y)[0] == 0 && At(x, y)[1] == 0 && At(x, y)[2] == 0; }
    double Luminance(int x, int y) const {
        return 0.299 * At(x, y)[0] + 0.587 * At(x, y)[1] + 0.114 * At(x, y)[2];
    }
};

// Calls `visit` for every pixel of the box (x0, y0) to (x1, y1), exclusive.
void ForEach(Box box, const std::function<void(int, int)>& visit) {
    for (int y = int(box.y0); y < int(box.y1); ++y)
        for (int x = int(box.x0); x < int(box.x1); ++x) visit(x, y);
}

TEST(Pictures, SizesAreWhatTheGameCutsAndPlaces) {
    struct Case {
        const char* name;
        Canvas canvas;
        int width, height;
    };
    const Case cases[] = {
        {"back", DrawBackground(), 256, 160},     {"table", DrawTable(), 256, 160},
        {"title", DrawTitle(), 256, 160},         {"frame", DrawResultFrame(), 256, 160},
        {"mole sheet", DrawMoleSheet(), 168, 42}, {"start", DrawStartButton(true), 167, 33},
        {"end", DrawEndButton(false), 167, 33},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.canvas.Width(), c.width) << c.name;
        EXPECT_EQ(c.canvas.Height(), c.height) << c.name;
    }
    Canvas button = DrawGoOnButton();
    EXPECT_LE(64 + button.Width(), 256);
    EXPECT_LE(87 + button.Height(), 160);
    for (int n = 1; n <= 5; ++n) {
        Canvas spark = DrawSpark(n);
        EXPECT_GE(spark.Width(), 6);
        EXPECT_LE(spark.Width(), 12);
    }
}

TEST(Pictures, WholePicturesHaveNoTransparentHoles) {
    // Drawn over what the screen before left, a pure black pixel would show it.
    for (auto& [name, picture] : {std::pair{"back", Picture(DrawBackground())},
                                  std::pair{"title", Picture(DrawTitle())}}) {
        int black = 0;
        ForEach({0, 0, 256, 160}, [&](int x, int y) { black += picture.Black(x, y); });
        EXPECT_EQ(black, 0) << name;
    }
}

TEST(Pictures, ButtonsCoverTheirAreaAndNothingElse) {
    for (bool highlighted : {true, false}) {
        for (const Picture& button :
             {Picture(DrawStartButton(highlighted)), Picture(DrawEndButton(highlighted))}) {
            int outside = 0, inside = 0;
            ForEach({0, 0, 167, 33}, [&](int x, int y) {
                bool inArea = x >= ButtonLeft && x <= ButtonRight && y >= ButtonTop && y <= ButtonBottom;
                if (!button.Black(x, y)) ++(inArea ? inside : outside);
            });
            EXPECT_EQ(outside, 0);
            // All but the rounded corners.
            EXPECT_GE(inside, 78 * 18 - 16);
        }
    }
    // The two looks of a button differ, or the player could not tell them apart.
    EXPECT_NE(Picture(DrawStartButton(true)).rgb, Picture(DrawStartButton(false)).rgb);
}

TEST(Pictures, TextsStandOnGroundTheyCanBeReadOn) {
    struct Case {
        const char* name;
        Picture picture;
        Box area;
        bool dark;  // white text needs dark ground, the near-black version text light
    };
    const Case cases[] = {
        {"heads-up on the table", Picture(DrawTable()), HeadsUpArea, true},
        {"results in the frame", Picture(DrawResultFrame()), ResultTextArea, true},
        {"version on the title", Picture(DrawTitle()), VersionTextArea, false},
    };
    for (const Case& c : cases) {
        int unreadable = 0;
        std::string first;
        ForEach(c.area, [&](int x, int y) {
            double light = c.picture.Luminance(x, y);
            // Pure black would let whatever lies beneath show through.
            bool bad = c.picture.Black(x, y) || (c.dark ? light >= 80 : light <= 170);
            if (bad && unreadable++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        });
        EXPECT_EQ(unreadable, 0) << c.name << ", first at " << first;
    }
}

TEST(Pictures, EveryPieceCarriesTheHoleOfTheTable) {
    // Each piece is drawn over an empty hole of the table: where a piece
    // shows its own hole, it must match the table's, or holes would jump.
    Picture sheet(DrawMoleSheet()), table(DrawTable());
    for (int cell = 0; cell < 9; ++cell) {
        int left = MoleColumnX[cell % 3], top = MoleRowY[cell / 3];
        int compared = 0, different = 0;
        ForEach({0, 0, MoleSize, MoleSize}, [&](int x, int y) {
            if (sheet.Black(x, y)) return;  // piece 0: the empty hole alone
            const uint8_t* a = sheet.At(x, y);
            const uint8_t* b = table.At(left + x, top + y);
            ++compared;
            for (int i = 0; i < 3; ++i)
                if (std::abs(a[i] - b[i]) > 24) {
                    ++different;
                    break;
                }
        });
        EXPECT_GT(compared, 300) << "cell " << cell + 1;
        // Only the mound's outermost, antialiased pixels may differ: the table
        // blends them with the lawn, the piece cannot.
        EXPECT_LE(different, compared / 20) << "cell " << cell + 1;
    }
    // The mole pieces show more than their hole, each differently.
    for (int piece = 1; piece < 4; ++piece) {
        int moleOnly = 0;
        ForEach({0, 0, MoleSize, MoleSize},
                [&](int x, int y) { moleOnly += sheet.Black(x, y) && !sheet.Black(piece * MoleSize + x, y); });
        EXPECT_GT(moleOnly, 150) << "piece " << piece;
    }
}

TEST(Pictures, DrawingIsRepeatable) {
    EXPECT_EQ(Picture(DrawTitle()).rgb, Picture(DrawTitle()).rgb);
    EXPECT_EQ(Picture(DrawMoleSheet()).rgb, Picture(DrawMoleSheet()).rgb);
}

TEST(DrawKit, OnlyUncoveredPixelsComeOutPureBlack) {
    Canvas canvas(4, 1);
    canvas.Fill(Rect(0, 0, 1, 1), Rgb(0, 0, 0));     // opaque black: must still show
    canvas.Fill(Rect(1, 0, 2, 1), Rgb(200, 10, 10), 0.3);  // mostly uncovered
    canvas.Fill(Rect(2, 0, 3, 1), Rgb(200, 10, 10), 0.7);
    std::vector<uint8_t> rgb = canvas.ToRgb();
    const uint8_t expected[12] = {NearBlack, NearBlack, NearBlack, 0, 0, 0, 200, 10, 10, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.end()), std::vector<uint8_t>(expected, expected + 12));
}

TEST(DrawKit, BmpIsBottomUpBgrWithPaddedRows) {
    // 3 x 2: rows of 9 bytes padded to 12.
    std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::string path = ::testing::TempDir() + "/bmp_test_" + std::to_string(getpid()) + ".bmp";
    ASSERT_TRUE(WriteBmp(path, 3, 2, rgb));
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadFileBytes(path, file));
    std::remove(path.c_str());
    ASSERT_EQ(file.size(), 54u + 24u);
    auto le32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24; };
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(2), 78);
    EXPECT_EQ(le32(10), 54);
    EXPECT_EQ(le32(18), 3);
    EXPECT_EQ(le32(22), 2);
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(le32(30), 0);
    const uint8_t pixels[24] = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,  // bottom row first
                                3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), std::vector<uint8_t>(pixels, pixels + 24));
}

}  // namespace
