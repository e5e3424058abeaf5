// The program on the scripted platform: start-up, the loading screen with
// its music packs, the failed start, and the main loop over many rounds.
// Each test runs in a fresh working directory of its own, with standard
// output taken into a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/texts.h"
#include "tests/scripted/scripted.h"

namespace {

namespace fs = std::filesystem;

const std::string White = std::to_string(0xFFFFFF);
const char* const FileOpenError = "    File open Error!!\n";

class GameMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::Reset();
        StaffRollTune = PlayTune = TitleTune = ChimeSound = 0;
        savedCwd = fs::current_path();
        char pattern[] = "/tmp/zembit-main-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        workDir = pattern;
        fs::current_path(workDir);
        std::fflush(stdout);
        savedStdout = dup(1);
        capture = std::tmpfile();
        dup2(fileno(capture), 1);
    }
    void TearDown() override {
        // gtest's own failure lines went into the capture too: give them back.
        std::string captured = Output();
        dup2(savedStdout, 1);
        if (HasFailure()) std::fputs(captured.c_str(), stdout);
        close(savedStdout);
        std::fclose(capture);
        fs::current_path(savedCwd);
        fs::remove_all(workDir);
        ReadCalendarSeconds = savedCalendar;
    }

    // What the game has written to standard output so far.
    std::string Output() {
        std::fflush(stdout);
        std::string text(4096, '\0');
        ssize_t length = pread(fileno(capture), &text[0], text.size(), 0);
        text.resize(length > 0 ? size_t(length) : 0);
        return text;
    }
    int OutputLines() {
        std::string text = Output();
        return int(std::count(text.begin(), text.end(), '\n'));
    }

    // A pack whose escape value matches no byte: its payload is the image.
    void WritePack(const std::string& name, const std::string& image) {
        fs::create_directories("MUSIC");
        uint32_t header[3] = {uint32_t(image.size()), uint32_t(12 + image.size()), 256};
        std::ofstream file("MUSIC/" + name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(header), sizeof header);
        file << image;
    }

    // The pointer over End, the left button up then down: the first title
    // screen ends the run.
    void ScriptEndClick() {
        scripted::cursorX = 120;
        scripted::cursorY = 120;
        scripted::buttonReads = {0, MouseLeft};
    }

    fs::path savedCwd, workDir;
    int savedStdout = -1;
    FILE* capture = nullptr;
    uint32_t (*savedCalendar)() = ReadCalendarSeconds;
};

std::string ImageText(size_t n) {
    const std::vector<uint8_t>& image = scripted::soundImages.at(n);
    return std::string(image.begin(), image.end());
}

TEST_F(GameMainTest, StartsUpThroughTheLoadingScreenAndEndsOnEnd) {
    WritePack("KUD00002.lzs", "staff roll");
    WritePack("Z02KUD0008.lzs", "play");
    WritePack("WEP00005.lzs", "title");
    ScriptEndClick();
    std::vector<std::string> names;  // of the four handles, once loading is over
    scripted::onPresent = [&] {
        if (scripted::presentCount > 1000) throw std::runtime_error("End was not taken");
        if (scripted::presentCount == 4)
            for (int handle : {StaffRollTune, PlayTune, TitleTune, ChimeSound})
                names.push_back(scripted::NameOf(handle));
    };
    EXPECT_EQ(GameMain(), 0);

    int loaded = scripted::IndexOf("PresentFrame", 3) + 1;
    ASSERT_GT(loaded, 0);
    std::vector<std::string> startUp;
    for (int i = 0; i < loaded; i++) startUp.push_back(scripted::CallLine(scripted::calls[i]));
    const std::string text = "PutText 128 144 " + White + " 0 ";
    EXPECT_EQ(startUp, (std::vector<std::string>{
                           "SetLogOutput 0",
                           "SetWindowCaption zembit!QJ",
                           "ChangeWindowMode 1",
                           "SetScreenMode 256 160 16 60",
                           "StartKit",
                           "SetCursorVisible 1",
                           "SelectDrawTarget -2",
                           "ClearTarget",
                           "MakeColor 255 255 255",
                           text + "Now Loading",
                           "PresentFrame",
                           "ReadSoundImage 10 -1",
                           "ReadSoundImage 4 -1",
                           text + "Now Loading.",
                           "PresentFrame",
                           "ReadSoundImage 5 -1",
                           text + "Now Loading..",
                           "PresentFrame",
                           "ReadSoundFile 3 -1 DATA\\chime2.wav",
                           "StartSound " + std::to_string(TitleTune) + " 3 1 image#2",
                           text + "Now Loading...",
                           "PresentFrame",
                       }));
    EXPECT_EQ(ImageText(0), "staff roll");
    EXPECT_EQ(ImageText(1), "play");
    EXPECT_EQ(ImageText(2), "title");
    EXPECT_EQ(names, (std::vector<std::string>{"image#0", "image#1", "image#2", "DATA\\chime2.wav"}));

    // Then the title screen, and after End the platform ends: no round ran.
    EXPECT_GT(scripted::IndexOf("ReadImageFile"), loaded);
    EXPECT_EQ(scripted::CallsOf("ReadImageFile")[0].text, "DATA\\zembit-t.png");
    EXPECT_EQ(scripted::calls.back().op, "EndKit");
    EXPECT_EQ(scripted::CountOf("EndKit"), 1);
    EXPECT_EQ(scripted::CountOf("ReadSoundFile"), 1);  // the chime; no hit sound
    EXPECT_EQ(Output(), "");
}

// A pack that cannot be opened prints one line, before the next loading
// text, and leaves its tune silent; a pack that opens but is refused is
// silent without a line of ours. Loading always runs to its last text.
TEST_F(GameMainTest, MissingPacksAreReportedAndLoadingGoesOn) {
    struct Case {
        const char* name;
        std::vector<std::string> packs;
        bool refused;
        std::vector<int> linesAtPresents;  // lines written by each loading present
        std::vector<bool> silent;          // staff roll, play, title
    };
    const Case cases[] = {
        {"no MUSIC folder", {}, false, {0, 2, 3, 3}, {true, true, true}},
        {"no title pack", {"KUD00002.lzs", "Z02KUD0008.lzs"}, false, {0, 0, 1, 1}, {false, false, true}},
        {"no play pack", {"KUD00002.lzs", "WEP00005.lzs"}, false, {0, 1, 1, 1}, {false, true, false}},
        {"packs refused", {"KUD00002.lzs", "Z02KUD0008.lzs", "WEP00005.lzs"}, true, {0, 0, 0, 0},
         {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const std::string& pack : c.packs) WritePack(pack, "tune");
        scripted::refuseSoundImages = c.refused;
        std::vector<int> lines;
        scripted::onPresent = [&] {
            if (lines.size() < 4) lines.push_back(OutputLines());
        };
        ScriptEndClick();
        EXPECT_EQ(GameMain(), 0);
        EXPECT_EQ(lines, c.linesAtPresents);
        std::string expected;
        for (int i = 0; i < c.linesAtPresents.back(); i++) expected += FileOpenError;
        EXPECT_EQ(Output(), expected);
        EXPECT_EQ(std::vector<bool>({StaffRollTune == -1, PlayTune == -1, TitleTune == -1}), c.silent);
        std::vector<scripted::Call> texts = scripted::CallsOf("PutText");
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[3].text, TextLoading3);
    }
}

TEST_F(GameMainTest, FailedStartReturnsMinusOneAndDoesNothingMore) {
    scripted::startKitResult = -1;
    // A game that went on would loop on its title screen for ever.
    scripted::onProcessMessage = [] { throw std::runtime_error("the game went on after a failed start"); };
    EXPECT_EQ(GameMain(), -1);
    std::vector<std::string> lines;
    for (const scripted::Call& call : scripted::calls) lines.push_back(scripted::CallLine(call));
    EXPECT_EQ(lines, (std::vector<std::string>{"SetLogOutput 0", "SetWindowCaption zembit!QJ",
                                               "ChangeWindowMode 1", "SetScreenMode 256 160 16 60",
                                               "StartKit"}));
    EXPECT_EQ(Output(), "");  // no pack was even looked for
}

TEST_F(GameMainTest, OpenGameFileTakesBackslashesAsFolders) {
    fs::create_directories("MUSIC");
    const std::string bytes("\r\n\x1a\0z", 5);
    std::ofstream("MUSIC/raw.bin", std::ios::binary) << bytes;
    FILE* file = OpenGameFile("MUSIC\\raw.bin");
    ASSERT_NE(file, nullptr);
    char read[8] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof read, file), 5u);
    std::fclose(file);
    EXPECT_EQ(std::string(read, 5), bytes);
    EXPECT_EQ(OpenGameFile("MUSIC\\absent.bin"), nullptr);
}

int roundsPlayed = 0;
constexpr int CycleCount = 2000;

// Counts rounds (each seeds once); the last round leaves the pointer over
// End, so the title screen after it ends the run.
uint32_t CountRound() {
    if (++roundsPlayed == CycleCount) scripted::cursorX = 120, scripted::cursorY = 120;
    return uint32_t(roundsPlayed);
}

// Each title screen takes a Start click at once and each round lasts one
// frame: the window "comes back" 61 s later at every pump.
TEST_F(GameMainTest, ManyCyclesHoldABoundedNumberOfHandles) {
    WritePack("KUD00002.lzs", "staff roll");
    WritePack("Z02KUD0008.lzs", "play");
    WritePack("WEP00005.lzs", "title");
    scripted::recording = false;
    roundsPlayed = 0;
    ReadCalendarSeconds = CountRound;
    int mostImages = 0, mostSounds = 0, imagesAtRound10 = -1, imagesAtLastRound = -1;
    scripted::onProcessMessage = [&] {
        if (scripted::buttonReads.empty()) scripted::buttonReads = {0, MouseLeft};
        scripted::inactiveFor = 61000;
        mostImages = std::max(mostImages, scripted::LiveImageCount());
        mostSounds = std::max(mostSounds, scripted::LiveSoundCount());
        if (roundsPlayed == 10) imagesAtRound10 = scripted::LiveImageCount();
        if (roundsPlayed == CycleCount) imagesAtLastRound = scripted::LiveImageCount();
    };
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(roundsPlayed, CycleCount);
    // Five title pictures and a round's thirteen; three tunes, the chime,
    // the hit sound and the button sound.
    EXPECT_LE(mostImages, 18);
    EXPECT_LE(mostSounds, 6);
    EXPECT_EQ(imagesAtLastRound, imagesAtRound10);
    // The packs were read once, at start-up.
    EXPECT_EQ(scripted::soundImages.size(), 3u);
}

}  // namespace
