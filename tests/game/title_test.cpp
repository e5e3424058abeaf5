// The title screen on the scripted platform: the pictures it loads and draws,
// the End area, the click latch, and its four ways out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "tests/game/described_calls.h"
#include "tests/scripted/scripted.h"

namespace {

using described::Describe;
using described::Described;
using scripted::Call;

// The chime's registered length. A start click waits out the chime, so the scripted clock advances
// by exactly this much.
constexpr uint32_t ChimeMs = 1200;

// Every call from the first message pump on, as text.
std::vector<std::string> FrameCalls() {
    // If no message was ever pumped, the list is empty rather than the whole record.
    int first = scripted::IndexOf("ProcessMessage");
    return first < 0 ? std::vector<std::string>{} : Described(size_t(first));
}

// The pictures drawn at the two button places, in the order drawn.
std::vector<std::string> ButtonsDrawn() {
    std::vector<std::string> found;
    for (const Call& call : scripted::CallsOf("PutImage"))
        if (call.args[1] != 0) found.push_back(Describe(call));
    return found;
}

int ChimesPlayed() {
    int count = 0;
    for (const Call& call : scripted::CallsOf("StartSound"))
        if (call.text == "DATA\\chime2.wav") count++;
    return count;
}

// Presses Escape once the given number of frames have been presented.
void EscapeAfterPresents(int presents) {
    // The key is inserted into keysHeld and stays held, so every later Escape test sees it.
    scripted::onPresent = [presents] {
        if (scripted::presentCount >= presents) scripted::keysHeld.insert(KeyEscape);
    };
}

class TitleScreen : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }

    // A platform as start-up leaves it: the tune looping, the chime loaded.
    void Fresh() {
        scripted::Reset();
        scripted::soundLengthMs["DATA\\chime2.wav"] = ChimeMs;
        // The tune and chime are read as start-up reads them, so the screen finds the handles it
        // plays.
        TitleTune = ReadSoundFile("MUSIC\\title", 1, -1);
        ChimeSound = ReadSoundFile("DATA\\chime2.wav", 3, -1);
        StartSound(TitleTune, PlayLoop, 1);
        scripted::calls.clear();
        // A screen that misses its way out fails its test instead of hanging.
        scripted::onProcessMessage = [] {
            // After 1000 presents the window is closed, which makes a screen that missed its way
            // out return.
            if (scripted::presentCount > 1000) scripted::windowClosed = true;
        };
    }
};

TEST_F(TitleScreen, WindowClosedBeforeEntryLoadsAndRestartsThenReturnsAtTheFirstPump) {
    scripted::windowClosed = true;
    EXPECT_EQ(RunTitleScreen(), 0);
    std::vector<std::string> seen;
    for (const Call& call : scripted::calls)
        if (call.op != "ReleaseImage") seen.push_back(Describe(call));
    std::vector<std::string> expected = {
        "ReadImageFile(0) DATA\\zembit-t.png", "ReadImageFile(0) DATA\\start1.png",
        "ReadImageFile(0) DATA\\start2.png",   "ReadImageFile(0) DATA\\end1.png",
        "ReadImageFile(0) DATA\\end2.png",     "StartSound(MUSIC\\title,3,1)",
        "ProcessMessage(-1)",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(scripted::IsSounding(TitleTune));
    EXPECT_EQ(ChimesPlayed(), 0);
}

TEST_F(TitleScreen, EachVisitReplacesThePicturesOfTheLast) {
    scripted::missingFiles.insert("DATA\\start1.png");
    EscapeAfterPresents(1);
    EXPECT_EQ(RunTitleScreen(), 0);
    // Four pictures are live because one of the five files was missing.
    EXPECT_EQ(scripted::LiveImageCount(), 4);
    EXPECT_EQ(scripted::presentCount, 1) << "a missing picture stops nothing";

    scripted::missingFiles.clear();
    scripted::keysHeld.clear();
    scripted::calls.clear();
    EscapeAfterPresents(2);
    EXPECT_EQ(RunTitleScreen(), 0);
    // The second visit releases the first visit's four pictures and reads all five.
    EXPECT_EQ(scripted::LiveImageCount(), 5) << "the first visit's pictures are released";
    std::vector<std::string> expected = {"PutImage(0,100,DATA\\end2.png,1)",
                                         "PutImage(0,82,DATA\\start1.png,1)"};
    EXPECT_EQ(ButtonsDrawn(), expected) << "the picture missing last time is read again";
}

TEST_F(TitleScreen, FramesRunTheirStepsInOrderAndTheClickFrameIsNotPresented) {
    scripted::cursorX = 10;
    scripted::cursorY = 10;
    // There are two button reads per frame. The first frame reads 0, 0, and the second reads 0
    // then 1, which is a click.
    scripted::buttonReads = {0, 0, 0, 1};
    EXPECT_EQ(RunTitleScreen(), 0);
    std::vector<std::string> frame = {
        "ProcessMessage(0)",
        "IsKeyDown(1,0)",
        "PutImage(0,0,DATA\\zembit-t.png,1)",
        "MakeColor(1,1,1)",
        "PutText(170,144,65793,0) Vre 1.0.1",
        "GetCursorPoint(10,10)",
        "PutImage(0,100,DATA\\end2.png,1)",
        "PutImage(0,82,DATA\\start1.png,1)",
    };
    std::vector<std::string> expected = frame;
    expected.insert(expected.end(), {"GetMouseButtons(0)", "GetMouseButtons(0)", "PresentFrame()"});
    expected.insert(expected.end(), frame.begin(), frame.end());
    // The click frame halts the tune and starts the chime without presenting.
    expected.insert(expected.end(), {"GetMouseButtons(0)", "GetMouseButtons(1)",
                                     "HaltSound(MUSIC\\title)", "StartSound(DATA\\chime2.wav,0,1)"});
    EXPECT_EQ(FrameCalls(), expected);
}

struct AreaCase {
    int x, y;
    bool overEnd;
};

TEST_F(TitleScreen, TheEndAreaChoosesTheButtonPicturesAndTheOutcome) {
    const AreaCase cases[] = {
        {89, 115, true},   {166, 132, true},   {166, 115, true},  {89, 132, true},
        {88, 120, false},  {167, 120, false},  {120, 114, false}, {120, 133, false},
        {-40, 120, false}, {120, -3, false},   {300, 120, false}, {120, 170, false},
    };
    const std::vector<std::string> endPair = {"PutImage(0,82,DATA\\start2.png,1)",
                                              "PutImage(0,100,DATA\\end1.png,1)"};
    const std::vector<std::string> startPair = {"PutImage(0,100,DATA\\end2.png,1)",
                                                "PutImage(0,82,DATA\\start1.png,1)"};
    for (const AreaCase& c : cases) {
        Fresh();
        scripted::cursorX = c.x;
        scripted::cursorY = c.y;
        scripted::buttonReads = {0, 1};
        std::string at = "at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        EXPECT_EQ(RunTitleScreen(), c.overEnd ? -1 : 0) << at;
        EXPECT_EQ(ButtonsDrawn(), c.overEnd ? endPair : startPair) << at;
        EXPECT_EQ(scripted::IsSounding(TitleTune), c.overEnd) << at;
        EXPECT_EQ(ChimesPlayed(), c.overEnd ? 0 : 1) << at;
        EXPECT_EQ(scripted::clockMs, c.overEnd ? 0u : ChimeMs) << at << ": the chime is heard to its end";
        // The click comes in the first frame, which is never presented.
        EXPECT_EQ(scripted::presentCount, 0) << at;
    }
}

// Two reads a frame; a probe frame that reads the button down twice shows
// whether the latch was left armed.
struct LatchCase {
    bool armedBefore;
    int firstRead, secondRead;
    bool click;
    bool armedAfter;  // when there was no click
};

TEST_F(TitleScreen, TheClickLatchFollowsItsTable) {
    const LatchCase cases[] = {
        {false, 0, 0, false, true}, {false, 0, 1, true, false}, {false, 1, 0, false, false},
        {false, 1, 1, false, false}, {true, 0, 0, false, true}, {true, 0, 1, true, false},
        {true, 1, 0, false, true},  {true, 1, 1, true, false},
        // Only the left button counts: the right one alone reads as up.
        {false, 2, 3, true, false}, {false, 3, 2, false, false},
    };
    for (const LatchCase& c : cases) {
        Fresh();
        scripted::cursorX = scripted::cursorY = 10;
        int before = c.armedBefore ? 1 : 0;
        // An extra 0, 0 frame, presented, arms the latch before the case's frame.
        if (c.armedBefore) scripted::buttonReads = {0, 0};
        // After the case's reads comes a probe frame that reads down, down. It clicks only if the
        // latch is still armed.
        scripted::buttonReads.insert(scripted::buttonReads.end(), {c.firstRead, c.secondRead, 1, 1});
        EscapeAfterPresents(before + 2);
        std::string row = "armed " + std::to_string(c.armedBefore) + ", reads " +
                          std::to_string(c.firstRead) + " " + std::to_string(c.secondRead);
        EXPECT_EQ(RunTitleScreen(), 0) << row;
        // A click in the case's frame ends the run unpresented. A latch left armed clicks in the
        // probe frame after the case's frame is presented. Otherwise both frames are presented and
        // Escape ends the run.
        int presents = c.click ? before : c.armedAfter ? before + 1 : before + 2;
        EXPECT_EQ(scripted::presentCount, presents) << row;
        EXPECT_EQ(ChimesPlayed(), c.click || c.armedAfter ? 1 : 0) << row;
    }
}

TEST_F(TitleScreen, AButtonHeldSinceEntryStartsNothingUntilReleasedAndPressedAgain) {
    scripted::cursorX = 120;
    scripted::cursorY = 120;
    scripted::buttonsHeld = MouseLeft;
    scripted::onPresent = [] {
        // Releasing the button after present 30 arms the latch, and pressing it after present 31
        // clicks in the frame that follows. The point lies in the End area, so the result is -1.
        if (scripted::presentCount == 30) scripted::buttonsHeld = 0;
        if (scripted::presentCount == 31) scripted::buttonsHeld = MouseLeft;
    };
    EXPECT_EQ(RunTitleScreen(), -1);
    EXPECT_EQ(scripted::presentCount, 31);
}

TEST_F(TitleScreen, EscapeIsTestedBeforeTheClickAndBeforeAnythingIsDrawn) {
    scripted::cursorX = 120;
    scripted::cursorY = 120;
    scripted::buttonReads = {0, 1};
    scripted::keysHeld.insert(KeyEscape);
    EXPECT_EQ(RunTitleScreen(), 0);
    // Escape ends the frame right after the key test: no drawing, no button read and no chime.
    std::vector<std::string> expected = {"ProcessMessage(0)", "IsKeyDown(1,1)"};
    EXPECT_EQ(FrameCalls(), expected);
    EXPECT_TRUE(scripted::IsSounding(TitleTune));
}

TEST_F(TitleScreen, EscapeOrACloseDuringTheVisitReturnsAtTheNextFrameWithTheTuneSounding) {
    // Five presents take the clock to 83 ms; the close falls in the fifth.
    for (bool byClose : {false, true}) {
        Fresh();
        if (byClose) scripted::closeAt = 80;
        else EscapeAfterPresents(5);
        EXPECT_EQ(RunTitleScreen(), 0);
        EXPECT_EQ(scripted::presentCount, 5);
        // A close is seen at the pump, which reports -1. Escape is seen at the key test, which
        // reports the key down.
        EXPECT_EQ(Describe(scripted::calls.back()), byClose ? "ProcessMessage(-1)" : "IsKeyDown(1,1)");
        EXPECT_TRUE(scripted::IsSounding(TitleTune));
        EXPECT_EQ(ChimesPlayed(), 0);
    }
}

TEST_F(TitleScreen, AWindowClosedDuringTheChimeEndsItAtOnce) {
    scripted::closeAt = 300;
    scripted::buttonReads = {0, 1};
    EXPECT_EQ(RunTitleScreen(), 0);
    EXPECT_EQ(ChimesPlayed(), 1);
    // The click came in the first frame at 0 ms. The close at 300 ms cuts the 1200 ms chime short.
    EXPECT_EQ(scripted::clockMs, 300u);
}

}  // namespace
