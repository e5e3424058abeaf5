// The result screen and the staff roll on the scripted platform: the tiers,
// the two endings' step orders, the roll's frames, Escape and a closed window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/texts.h"
#include "tests/game/described_calls.h"
#include "tests/scripted/scripted.h"

namespace {

using described::Describe;
using described::Described;
using scripted::Call;

// Not the double's white: the result texts must use the colour RunGame took.
constexpr int RoundWhite = 0xF0F0F0;
constexpr int RollFrames = 304;

std::string ScoreLine(int score) {
    char text[64];
    std::snprintf(text, sizeof text, TextResultScoreFormat, score);
    return text;
}

std::string TextCall(int x, int y, const char* text) {
    return "PutText(" + std::to_string(x) + "," + std::to_string(y) + "," +
           std::to_string(RoundWhite) + ",0) " + text;
}

// The calls after the n-th (0-based) call of op, up to the end.
std::vector<std::string> CallsAfter(const std::string& op, int n = 0) {
    return Described(size_t(scripted::IndexOf(op, n) + 1));
}

// The index of the first call of op on the named sound, or -1.
int IndexOfCall(const std::string& op, const std::string& name) {
    for (size_t i = 0; i < scripted::calls.size(); i++)
        if (scripted::calls[i].op == op && scripted::calls[i].text == name) return int(i);
    return -1;
}

// The first call in [from, to] at which the sound was not sounding, or "".
std::string FirstCallSilentOn(int handle, int from, int to) {
    for (int i = from; i <= to; i++) {
        const std::vector<int>& sounding = scripted::calls[i].sounding;
        if (std::find(sounding.begin(), sounding.end(), handle) == sounding.end())
            return Describe(scripted::calls[i]);
    }
    return "";
}

int RollStarts() {
    int count = 0;
    for (const Call& call : scripted::CallsOf("StartSound"))
        if (call.text == "MUSIC\\roll") count++;
    return count;
}

class ResultScreen : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }

    // What the end of a play loop leaves: the play tune looping, the round's
    // pictures loaded, the window open.
    void Fresh(int score = 0) {
        scripted::Reset();
        PlayTune = ReadSoundFile("MUSIC\\play", 1, -1);
        StaffRollTune = ReadSoundFile("MUSIC\\roll", 1, -1);
        TitleTune = ReadSoundFile("MUSIC\\title", 1, -1);
        BackImage = ReadImageFile("DATA\\back.png", 0);
        FrameImage = ReadImageFile("DATA\\waku.bmp", 0);
        ButtonImage = ReadImageFile("DATA\\botan.bmp", 0);
        WhiteColour = RoundWhite;
        Score = score;
        StartSound(PlayTune, PlayLoop, 1);
        // As after an Escape on the title screen: the title tune plays on.
        StartSound(TitleTune, PlayLoop, 1);
        scripted::calls.clear();
    }
};

struct TierCase {
    int score;
    const char* first;
    const char* second;
    bool roll;
};

TEST_F(ResultScreen, TheScorePicksTheTierAndItsLines) {
    const TierCase cases[] = {
        {0, TextLowTier1, TextLowTier2, false},       {24, TextLowTier1, TextLowTier2, false},
        {25, TextMiddleTier1, TextMiddleTier2, false}, {79, TextMiddleTier1, TextMiddleTier2, false},
        {80, TextTopTier1, TextTopTier2, true},        {95, TextTopTier1, TextTopTier2, true},
    };
    for (const TierCase& c : cases) {
        Fresh(c.score);
        EXPECT_EQ(RunResultScreen(), 0);
        std::vector<std::string> results(Described(2, 5));
        std::vector<std::string> expected = {
            "PutFormattedText(16,16," + std::to_string(RoundWhite) + ") " + ScoreLine(c.score),
            TextCall(16, 32, c.first), TextCall(16, 48, c.second)};
        EXPECT_EQ(results, expected) << "score " << c.score;
        EXPECT_EQ(RollStarts(), c.roll ? 1 : 0) << "score " << c.score;
        EXPECT_FALSE(scripted::IsSounding(PlayTune)) << "score " << c.score;
        EXPECT_TRUE(scripted::IsSounding(TitleTune)) << "score " << c.score << ": not the screen's";
    }
    EXPECT_NE(ScoreLine(0).find("\x81\x40" "0\x93\x5f"), std::string::npos) << "a score of 0 shows 0";
}

TEST_F(ResultScreen, MiddleAndLowTiersWaitThenShowTheButtonUnderThePlayTune) {
    Fresh(30);
    scripted::anyInputAfter = 2000;
    EXPECT_EQ(RunResultScreen(), 0);
    std::vector<std::string> expected = {
        "PutImage(0,0,DATA\\back.png,1)",
        "PutImage(0,0,DATA\\waku.bmp,1)",
        "PutFormattedText(16,16," + std::to_string(RoundWhite) + ") " + ScoreLine(30),
        TextCall(16, 32, TextMiddleTier1),
        TextCall(16, 48, TextMiddleTier2),
        "PresentFrame()",
        "WaitMilliseconds(5000)",
        "PutImage(64,87,DATA\\botan.bmp,1)",
        "PresentFrame()",
        "WaitAnyInput()",
        "PlayFileSound(0) MUSIC\\botan.wav",
        "HaltSound(MUSIC\\play)",
    };
    EXPECT_EQ(Described(), expected);
}

TEST_F(ResultScreen, TheTopTierSleepsPlainlyThenStopsThePlayTuneBeforeTheRoll) {
    Fresh(80);
    EXPECT_EQ(RunResultScreen(), 0);
    std::vector<std::string> beforeRoll = {
        "PlainSleep(5000)", "HaltSound(MUSIC\\play)", "StartSound(MUSIC\\roll,3,1)",
        "MakeColor(255,255,255)", "ProcessMessage(0)"};
    EXPECT_EQ(Described(6, 11), beforeRoll);
    std::vector<std::string> afterRoll = {
        "HaltSound(MUSIC\\roll)", "PutImage(64,87,DATA\\botan.bmp,1)", "PresentFrame()",
        "WaitAnyInput()",         "PlayFileSound(0) MUSIC\\botan.wav", "ClearTarget()"};
    EXPECT_EQ(CallsAfter("PresentFrame", RollFrames), afterRoll);
    EXPECT_EQ(scripted::CountOf("PresentFrame"), 1 + RollFrames + 1);
    EXPECT_FALSE(scripted::IsSounding(StaffRollTune));
}

class StaffRoll : public ResultScreen {};

// The roll position of each drawing of a line: its y less 16 per line.
std::vector<long long> DrawnRowsOf(const char* line) {
    std::vector<long long> rows;
    for (const Call& call : scripted::CallsOf("PutText"))
        if (call.text == line) rows.push_back(call.args[1]);
    return rows;
}

TEST_F(StaffRoll, AFullRollClimbsAPixelAFrameFrom144AndEndsWith32BlackFrames) {
    EXPECT_EQ(RunStaffRoll(), 0);
    EXPECT_EQ(scripted::CountOf("PresentFrame"), RollFrames);
    EXPECT_EQ(scripted::CountOf("ProcessMessage"), RollFrames) << "no pump after the last frame";
    EXPECT_EQ(Describe(scripted::calls.back()), "HaltSound(MUSIC\\roll)");

    // Frame 1: line 0 in the bottom row, the rest drawn below the area.
    std::vector<std::string> first = {"ProcessMessage(0)", "IsKeyDown(1,0)", "ClearTarget()"};
    for (int k = 0; k < StaffRollLineCount; k++)
        first.push_back("PutText(0," + std::to_string(144 + 16 * k) + ",16777215,0)" +
                        (StaffRollLines[k][0] ? std::string(" ") + StaffRollLines[k] : ""));
    first.insert(first.end(), {"WaitMilliseconds(100)", "PresentFrame()"});
    EXPECT_EQ(Described(2, 2 + first.size()), first);

    // Each line climbs one pixel a frame until its top is 32 rows above.
    for (int k : {0, 1, 2, 3, 7}) {
        std::vector<long long> rows = DrawnRowsOf(StaffRollLines[k]);
        ASSERT_EQ(rows.size(), size_t(177 + 16 * k)) << "line " << k;
        for (size_t i = 0; i < rows.size(); i++)
            ASSERT_EQ(rows[i], 144 + 16 * k - long(i)) << "line " << k << ", frame " << i;
    }
    EXPECT_EQ(scripted::CountOf("PutText"), 8 * 177 + 16 * 28) << "the blank rows too";

    // The last 32 frames show nothing: every text drawn lies above the area.
    int blackFrom = scripted::IndexOf("PresentFrame", RollFrames - 33);
    int visibleRows = 0;
    for (size_t i = blackFrom + 1; i < scripted::calls.size(); i++)
        if (scripted::calls[i].op == "PutText" && scripted::calls[i].args[1] > -16) visibleRows++;
    EXPECT_EQ(visibleRows, 0);
    EXPECT_EQ(scripted::calls[blackFrom - 2].args[1], -15) << "line 7's last visible row";
}

TEST_F(StaffRoll, EscapeEndsTheRollAtTheNextFrameAndTheButtonGoesOverWhatWasShown) {
    for (int escapeAfter : {0, 1, 50}) {
        Fresh(80);
        if (escapeAfter == 0) scripted::keysHeld.insert(KeyEscape);
        scripted::onPresent = [escapeAfter] {
            if (scripted::presentCount == 1 + escapeAfter) scripted::keysHeld.insert(KeyEscape);
        };
        EXPECT_EQ(RunResultScreen(), 0);
        EXPECT_EQ(scripted::CountOf("PresentFrame"), 1 + escapeAfter + 1) << escapeAfter;
        // Nothing clears between the roll's last shown frame and the button.
        std::vector<std::string> afterRoll = {"IsKeyDown(1,1)", "HaltSound(MUSIC\\roll)",
                                              "PutImage(64,87,DATA\\botan.bmp,1)", "PresentFrame()"};
        int escape = scripted::IndexOf("HaltSound", 1) - 1;
        EXPECT_EQ(Described(escape, escape + 4), afterRoll) << escapeAfter;
        EXPECT_EQ(scripted::CountOf("ClearTarget"), escapeAfter + 1) << escapeAfter;
        EXPECT_FALSE(scripted::IsSounding(StaffRollTune)) << escapeAfter;
    }
}

struct CloseCase {
    const char* during;
    int score;
    uint64_t closeAt;
};

// Result frame at 16 ms; the five seconds to 5016; the wait for input and
// the button sound take 2000 ms each; a roll frame about 117 ms.
TEST_F(ResultScreen, AWindowClosedDuringAnyWaitLetsTheRestRunWithoutWaiting) {
    const CloseCase cases[] = {
        {"the five-second wait", 30, 1000},  {"the plain sleep", 80, 1000},
        {"the roll", 80, 5016 + 1000},       {"the wait for input", 10, 6000},
        {"the button sound", 50, 7500},      {"the roll's wait for input", 80, 5016 + 36000},
    };
    for (const CloseCase& c : cases) {
        Fresh(c.score);
        scripted::anyInputAfter = 2000;
        scripted::soundLengthMs["MUSIC\\botan.wav"] = 2000;
        scripted::closeAt = c.closeAt;
        EXPECT_EQ(RunResultScreen(), 0) << c.during;
        // After the close only presents move the clock: at most two.
        uint64_t cutAt = c.score >= 80 && c.closeAt < 5016 ? 5016 : c.closeAt;
        EXPECT_LE(scripted::clockMs, cutAt + 34) << c.during;
        EXPECT_EQ(scripted::CountOf("WaitAnyInput"), 1) << c.during;
        EXPECT_EQ(scripted::CountOf("PlayFileSound"), 1) << c.during;
        EXPECT_EQ(scripted::calls.back().op, c.score >= 80 ? "ClearTarget" : "HaltSound") << c.during;
        EXPECT_FALSE(scripted::IsSounding(PlayTune)) << c.during;
    }
}

TEST_F(ResultScreen, ACloseDuringThePlainSleepWaitsItOutAndTheRollEndsBeforeItsFirstFrame) {
    Fresh(80);
    scripted::closeAt = 1000;
    RunResultScreen();
    EXPECT_EQ(scripted::CallsOf("HaltSound")[0].clockMs, 5016u);
    std::vector<std::string> roll = {"StartSound(MUSIC\\roll,3,1)", "MakeColor(255,255,255)",
                                     "ProcessMessage(-1)", "HaltSound(MUSIC\\roll)",
                                     "PutImage(64,87,DATA\\botan.bmp,1)"};
    int start = scripted::IndexOf("StartSound");
    EXPECT_EQ(Described(start, start + 5), roll);
}

// A player who clicks every mole that is up, at its cell's spark point: on
// each frame's pump it aims at the first cell in state 7 or 6 and lets the
// button be read up, then down.
void ClickEveryMoleThatIsUp() {
    const int cellX[3] = {77, 129, 177};
    const int cellY[3] = {29, 81, 129};
    scripted::onProcessMessage = [cellX, cellY] {
        scripted::buttonReads = {0, 0};
        for (int cell = 1; cell <= 9; cell++) {
            if (MoleGrid[cell] != MoleUp && MoleGrid[cell] != MoleUpLast) continue;
            scripted::cursorX = cellX[(cell - 1) % 3];
            scripted::cursorY = cellY[(cell - 1) / 3];
            scripted::buttonReads = {0, MouseLeft};
            return;
        }
    };
}

uint32_t RoundSeed = 0;
uint32_t ChosenSeconds() { return RoundSeed; }

TEST_F(ResultScreen, APlayerWhoClicksEveryMoleThatIsUpEarnsTheStaffRollInOneRound) {
    uint32_t (*savedCalendar)() = ReadCalendarSeconds;
    ReadCalendarSeconds = ChosenSeconds;
    for (uint32_t seed : {0u, 1u, 1700000000u}) {
        Fresh();
        RoundSeed = seed;
        std::memset(ParticlePool, 0, sizeof ParticlePool);
        ClickEveryMoleThatIsUp();
        EXPECT_EQ(RunGame(), 0);
        EXPECT_GE(Score, 80) << "seed " << seed;
        int rollStart = IndexOfCall("StartSound", "MUSIC\\roll");
        int rollEnd = IndexOfCall("HaltSound", "MUSIC\\roll");
        int rollPresents = 0;
        for (int i = rollStart; rollStart >= 0 && i < rollEnd; i++)
            if (scripted::calls[i].op == "PresentFrame") rollPresents++;
        EXPECT_EQ(rollPresents, RollFrames) << "seed " << seed;
    }
    ReadCalendarSeconds = savedCalendar;
}

// The title screen left by Escape, so its tune plays on, then a whole
// round: both tunes sound from the round's start to the result screen's
// first wait, the pumping one of the lower tiers or the plain sleep of the
// top.
TEST_F(ResultScreen, BothTunesSoundOnFromTheRoundToTheResultScreensFirstWait) {
    uint32_t (*savedCalendar)() = ReadCalendarSeconds;
    ReadCalendarSeconds = ChosenSeconds;
    RoundSeed = 0;
    struct Case { bool clicks; const char* firstWait; };
    for (Case c : {Case{false, "WaitMilliseconds"}, Case{true, "PlainSleep"}}) {
        Fresh();
        HaltSound(PlayTune);  // silent until the round starts it
        std::memset(ParticlePool, 0, sizeof ParticlePool);
        scripted::keysHeld.insert(KeyEscape);
        EXPECT_EQ(RunTitleScreen(), 0);
        scripted::keysHeld.clear();
        if (c.clicks) ClickEveryMoleThatIsUp();
        EXPECT_EQ(RunGame(), 0);
        int start = IndexOfCall("StartSound", "MUSIC\\play");
        int wait = scripted::IndexOf(c.firstWait);
        if (start < 0 || wait < start) {
            ADD_FAILURE() << "no " << c.firstWait << " after the round";
            continue;
        }
        EXPECT_EQ(FirstCallSilentOn(PlayTune, start + 1, wait), "") << c.firstWait;
        EXPECT_EQ(FirstCallSilentOn(TitleTune, start + 1, wait), "") << c.firstWait;
    }
    ReadCalendarSeconds = savedCalendar;
}

}  // namespace
