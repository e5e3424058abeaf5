// Every file the assets build makes, loaded as the game loads it, through the
// real SDL platform (headless: SDL's dummy video and audio drivers).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/platform.h"

namespace {

// Each test gets a fresh kit: SetUp moves into the run directory, gives the window and screen
// settings, then starts the kit; TearDown ends it only if StartKit succeeded.
class AssetLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The game's paths such as "DATA\\back.png" are relative, so they resolve only from this
        // directory; if chdir fails the ASSERT ends SetUp early and started_ stays false.
        ASSERT_EQ(chdir(ZEMBIT_RUN_DIR), 0) << "the game runs in " << ZEMBIT_RUN_DIR;
        SetLogOutput(0);
        // A caption of its own: the one-copy lock must not meet a running game.
        std::string caption = "asset-load-test-" + std::to_string(getpid());
        SetWindowCaption(caption.c_str());
        ChangeWindowMode(1);
        SetScreenMode(256, 160, 16, 60);
        // An ASSERT failure here also leaves started_ false, so TearDown never calls EndKit on a
        // kit that did not start.
        ASSERT_EQ(StartKit(), 0);
        started_ = true;
    }
    void TearDown() override {
        if (started_) EndKit();
    }

private:
    bool started_ = false;
};

TEST_F(AssetLoad, EveryPictureLoads) {
    const char* pictures[] = {"DATA\\back.png",    "DATA\\table.bmp",   "DATA\\botan.bmp",
                              "DATA\\waku.bmp",    "DATA\\ctama01.png", "DATA\\ctama02.png",
                              "DATA\\ctama03.png", "DATA\\ctama04.png", "DATA\\ctama05.png",
                              "DATA\\zembit-t.png", "DATA\\start1.png", "DATA\\start2.png",
                              "DATA\\end1.png",    "DATA\\end2.png"};
    // A loaded picture comes back as a positive handle; the path is streamed so a failure names
    // the file.
    for (const char* path : pictures) EXPECT_GT(ReadImageFile(path, 0), 0) << path;
}

TEST_F(AssetLoad, TheMoleSheetCutsIntoFourPieces) {
    int pieces[4] = {0, 0, 0, 0};
    // Every slot starts at 0, so a slot the call leaves unfilled fails the positive-handle check
    // below.
    EXPECT_EQ(ReadImageGrid("DATA\\zembit.png", 4, 4, 1, 42, 42, pieces, 0), 0);
    for (int piece : pieces) EXPECT_GT(piece, 0);
}

TEST_F(AssetLoad, EverySoundLoads) {
    for (const char* path : {"DATA\\piki-n1.wav", "DATA\\chime2.wav", "MUSIC\\botan.wav"})
        EXPECT_GT(ReadSoundFile(path, 3, -1), 0) << path;
}

TEST_F(AssetLoad, EveryMusicPackExpandsIntoATune) {
    for (const char* path : {"MUSIC/KUD00002.lzs", "MUSIC/Z02KUD0008.lzs", "MUSIC/WEP00005.lzs"}) {
        // These paths use forward slashes and plain fopen, so they are found from the run
        // directory without the game's path form.
        FILE* file = std::fopen(path, "rb");
        ASSERT_NE(file, nullptr) << path;
        EXPECT_GT(LoadMusicPack(file), 0) << path;
    }
}

}  // namespace
