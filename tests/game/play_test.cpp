// The play phase on the scripted platform: a round's loads, the order of a
// frame, the spawn clock, the countdown, the end of a round, the closed
// window, and what a round resets or carries over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/texts.h"
#include "tests/scripted/scripted.h"

namespace {

uint32_t calendarSeconds = 0;
uint32_t FixedCalendarSeconds() { return calendarSeconds; }

// A cell kept at a fresh decoy (15) after every frame: a spawn tick's
// advance turns it to 14, so each frame tells whether a tick ran in it.
constexpr int SentinelCell = 5;

// A round of 1 ms frames has 60001.
constexpr size_t MostRoundFrames = 60001;

// One play frame, as presented.
struct Frame {
    uint32_t startMs;     // counter at the frame's message pump, from the round's start
    std::string score;    // the heads-up score text
    std::string seconds;  // the heads-up seconds text
    bool ticked;          // a spawn tick ran in it (only with the sentinel)
};

std::string Format(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

class PlayPhase : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::Reset();
        std::memset(MoleGrid, 0, sizeof MoleGrid);
        std::memset(ParticlePool, 0, sizeof ParticlePool);
        PlayClickLatch = 0;
        Score = 0;
        PlayTune = -1;
        calendarSeconds = 0;
        ReadCalendarSeconds = FixedCalendarSeconds;
    }
    void TearDown() override { ReadCalendarSeconds = savedCalendar; }

    // Runs one round from counter reading `startMs`, summing up each play
    // frame at its present; the record holds one frame at a time, so a
    // round of 1 ms frames stays small. A round whose clock broke across
    // the counter's wrap would never end: it is stopped as a failure.
    // `atPump` runs at each message pump, after the frame's start is taken.
    std::vector<Frame> RunObservedRound(uint32_t startMs, bool sentinel,
                                        std::function<void()> atPump = nullptr) {
        std::vector<Frame> frames;
        uint32_t frameStart = 0;
        scripted::clockMs = startMs;
        scripted::onProcessMessage = [&] {
            frameStart = scripted::clockMs - startMs;
            scripted::calls.clear();
            if (atPump) atPump();
        };
        scripted::onPresent = [&] {
            Frame frame{frameStart, "", "", sentinel && MoleGrid[SentinelCell] == DecoyPeeking};
            for (const scripted::Call& call : scripted::calls) {
                if (call.op != "PutFormattedText" || call.args[0] != 0) continue;
                if (call.args[1] == 32) frame.score = call.text;
                if (call.args[1] == 64) frame.seconds = call.text;
            }
            if (!frame.seconds.empty()) frames.push_back(frame);
            if (frames.size() > MostRoundFrames) throw std::runtime_error("the round did not end");
            if (sentinel) MoleGrid[SentinelCell] = DecoySpawned;
            scripted::calls.clear();
        };
        try {
            EXPECT_EQ(RunGame(), 0);
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << error.what();
        }
        scripted::onProcessMessage = nullptr;
        scripted::onPresent = nullptr;
        return frames;
    }

    // The record of the n-th (0-based) play frame: from its message pump to
    // its present.
    std::vector<std::string> FrameLines(int n) {
        int begin = scripted::IndexOf("ProcessMessage", n);
        int end = scripted::IndexOf("PresentFrame", n);
        std::vector<std::string> lines;
        for (int i = begin; i <= end && begin >= 0; i++)
            lines.push_back(scripted::CallLine(scripted::calls[i]));
        return lines;
    }

    uint32_t (*savedCalendar)() = ReadCalendarSeconds;
};

std::vector<std::string> LinesBefore(int end) {
    std::vector<std::string> lines;
    for (int i = 0; i < end; i++) lines.push_back(scripted::CallLine(scripted::calls[i]));
    return lines;
}

const std::string White = std::to_string(0xFFFFFF);

TEST_F(PlayPhase, LoadsEverythingBeforeTheClockStarts) {
    PlayTune = ReadSoundFile("MUSIC\\play", 1, -1);
    scripted::calls.clear();
    scripted::clockMs = 5000;
    RunGame();
    std::vector<std::string> start;
    for (const std::string& line : LinesBefore(scripted::IndexOf("ProcessMessage")))
        if (line.rfind("Release", 0) != 0) start.push_back(line);
    const std::string tune = std::to_string(PlayTune);
    EXPECT_EQ(start, (std::vector<std::string>{
                         "ReadImageFile 0 DATA\\back.png",
                         "ReadImageFile 0 DATA\\table.bmp",
                         "ReadImageFile 0 DATA\\botan.bmp",
                         "ReadImageFile 0 DATA\\waku.bmp",
                         "ReadImageGrid 4 4 1 42 42 0 DATA\\zembit.png",
                         "ReadImageFile 0 DATA\\ctama01.png",
                         "ReadImageFile 0 DATA\\ctama02.png",
                         "ReadImageFile 0 DATA\\ctama03.png",
                         "ReadImageFile 0 DATA\\ctama04.png",
                         "ReadImageFile 0 DATA\\ctama05.png",
                         "ReadSoundFile 3 -1 DATA\\piki-n1.wav",
                         "MakeColor 255 255 255",
                         "StartSound " + tune + " 3 1 MUSIC\\play",
                         "GetMilliseconds 0 5000",  // the round's start
                         "GetMilliseconds 0 5000",  // the countdown's start
                         "GetMilliseconds 0 5000",  // the first loop test
                     }));
    EXPECT_EQ(scripted::NameOf(BackImage), "DATA\\back.png");
    EXPECT_EQ(scripted::NameOf(TableImage), "DATA\\table.bmp");
    EXPECT_EQ(scripted::NameOf(ButtonImage), "DATA\\botan.bmp");
    EXPECT_EQ(scripted::NameOf(FrameImage), "DATA\\waku.bmp");
    for (int piece = 0; piece < 4; piece++)
        EXPECT_EQ(scripted::NameOf(MolePieces[piece]), "DATA\\zembit.png#" + std::to_string(piece));
    for (int k = 1; k <= 5; k++)
        EXPECT_EQ(scripted::NameOf(SparkImages[k]), Format("DATA\\ctama%02d.png", k));
    EXPECT_EQ(scripted::NameOf(HitSound), "DATA\\piki-n1.wav");
    EXPECT_EQ(WhiteColour, 0xFFFFFF);
}

// A hit on the first frame: the strike comes before the moles are drawn,
// the sparks over the moles, the heads-up texts over the sparks.
TEST_F(PlayPhase, FrameRunsItsStepsInOrder) {
    scripted::cursorX = 60;
    scripted::cursorY = 10;
    scripted::buttonReads = {0, MouseLeft};
    bool first = true;
    scripted::onProcessMessage = [&] {
        if (first) MoleGrid[1] = MoleUp;
        first = false;
    };
    RunGame();
    const std::string back = std::to_string(BackImage), table = std::to_string(TableImage);
    std::vector<std::string> expected = {
        "ProcessMessage 0",
        "ClearTarget",
        "PutImage 0 0 " + back + " 1 DATA\\back.png",
        "PutImage 0 0 " + table + " 1 DATA\\table.bmp",
        "GetCursorPoint 60 10",
        "GetMouseButtons 0",
        "GetMouseButtons 1",
        "StartSound " + std::to_string(HitSound) + " 1 1 DATA\\piki-n1.wav",
        "PutImage 55 7 " + std::to_string(MolePieces[3]) + " 1 DATA\\zembit.png#3",
    };
    std::vector<std::string> frame = FrameLines(0);
    ASSERT_GT(frame.size(), expected.size() + 30);
    // Ten sparks, each drawn between its blend switches.
    for (int spark = 0; spark < 10; spark++) {
        const std::string& on = frame[expected.size() + 3 * spark];
        EXPECT_EQ(on.rfind("SetBlend 1 255", 0), 0u) << on;
        EXPECT_EQ(frame[expected.size() + 3 * spark + 2], "SetBlend 0 0");
    }
    std::vector<std::string> tail(frame.begin() + expected.size() + 30, frame.end());
    EXPECT_EQ(std::vector<std::string>(frame.begin(), frame.begin() + expected.size()), expected);
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "GetMilliseconds 0 0",  // spawn test
                        "GetMilliseconds 0 0",  // countdown test
                        "PutText 0 16 " + White + " 0 " + TextScoreCaption,
                        "PutFormattedText 0 32 " + White + " " + Format(TextScoreFormat, 1),
                        "PutText 0 48 " + White + " 0 time",
                        "PutFormattedText 0 64 " + White + " 60",
                        "PresentFrame",
                    }));
    // Every test and every update reads the counter afresh: the frame at
    // 1000 ms has a tick and a step, the one after neither.
    auto readings = [&](int n) {
        std::vector<std::string> lines = FrameLines(n);
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("GetMilliseconds", 0) == 0; });
    };
    EXPECT_EQ(readings(60), 4);
    EXPECT_EQ(readings(61), 2);
}

// The first tick comes from the calendar-time seed: seed 0 draws 38, 7719,
// 21238, 2437 (moles on cells 1, 3, 6; the decoy lost on cell 1); seed 1
// draws 41, 18467, 6334, 26500 (moles on 1, 6, 2; a decoy on 8). Frame 60
// starts at exactly 1000 ms and ticks after drawing its grid, so the moles
// show from frame 61 on.
TEST_F(PlayPhase, FirstTickSpawnsFromTheSeedAndShowsNextFrame) {
    struct Case { uint32_t seed; std::vector<int> grid; std::vector<std::string> drawn; };
    const Case cases[] = {
        {0, {8, 0, 8, 0, 0, 8, 0, 0, 0}, {"55 7", "152 7", "152 56"}},
        {1, {8, 8, 0, 0, 0, 8, 0, 14, 0}, {"55 7", "104 7", "152 56", "104 104"}},
    };
    for (const Case& c : cases) {
        SetUp();
        calendarSeconds = c.seed;
        std::vector<std::vector<std::string>> molesByFrame;
        std::vector<int> gridAfterTick;
        scripted::onPresent = [&] {
            std::vector<std::string> moles;
            for (const scripted::Call& call : scripted::calls)
                if (call.op == "PutImage" && call.text.rfind("DATA\\zembit.png#", 0) == 0)
                    moles.push_back(std::to_string(call.args[0]) + " " + std::to_string(call.args[1]));
            molesByFrame.push_back(moles);
            if (molesByFrame.size() == 61) gridAfterTick.assign(MoleGrid + 1, MoleGrid + 10);
            scripted::calls.clear();
        };
        RunGame();
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        for (int frame = 0; frame <= 60; frame++)
            EXPECT_TRUE(molesByFrame[frame].empty()) << "frame " << frame;
        EXPECT_EQ(gridAfterTick, c.grid);
        EXPECT_EQ(molesByFrame[61], c.drawn);
    }
}

// The counter's wrap at 2^32 and its sign change at 2^31 fall inside the
// round for some starts; none may change anything. 1 ms frames put every
// tick and step exactly when due. 60 Hz frames make a tick wait for its
// frame, and the next tick counts from that frame, not from when it fell
// due: 93 ticks, not 95.
TEST_F(PlayPhase, SpawnTicksCountdownAndEndAcrossTheCounterRange) {
    struct Pacing { uint32_t frameMs; size_t frames, ticks; uint32_t tick51, lastTick; };
    const Pacing pacings[] = {{1, 60001, 95, 38250, 59810}, {0, 3601, 93, 38583, 59583}};
    const uint32_t starts[] = {0, 0xFFFFFFFFu - 30000, 0x7FFFFFFFu - 30000, 0xFFFFFFFFu,
                               0x7FFFFFFFu, 0x80000000u};
    for (const Pacing& p : pacings) {
        for (uint32_t start : starts) {
            SetUp();
            scripted::frameMs = p.frameMs;
            std::vector<Frame> frames = RunObservedRound(start, true);
            SCOPED_TRACE("frame ms " + std::to_string(p.frameMs) + ", start " +
                         std::to_string(start));

            // Each tick on the first frame at or after its wait from the
            // tick before: 1000, 990, ..., 500, then 490.
            std::vector<uint32_t> ticks;
            uint32_t lastTick = 0, before = 0;  // before: the previous frame's start
            for (const Frame& frame : frames) {
                uint32_t wait = ticks.size() < 51 ? 1000 - 10 * uint32_t(ticks.size()) : 490;
                if (frame.ticked) {
                    size_t tick = ticks.size() + 1;
                    ASSERT_GE(frame.startMs - lastTick, wait) << "tick " << tick << " early";
                    ASSERT_LT(before - lastTick, wait) << "tick " << tick << " late";
                    ticks.push_back(frame.startMs);
                    lastTick = frame.startMs;
                }
                before = frame.startMs;
            }
            ASSERT_EQ(ticks.size(), p.ticks);
            EXPECT_EQ(ticks[50], p.tick51);
            EXPECT_EQ(ticks.back(), p.lastTick);

            // The last frame is the one at 60000 ms; the next loop test ends it.
            ASSERT_EQ(frames.size(), p.frames);
            EXPECT_EQ(frames.back().startMs, 60000u);
            for (const Frame& frame : frames) {
                int shown = 60 - int(frame.startMs / 1000);
                ASSERT_EQ(frame.seconds, std::to_string(shown)) << "at " << frame.startMs;
                ASSERT_EQ(frame.score, Format(TextScoreFormat, 0));
            }
        }
    }
}

// The countdown steps from the reading at the previous step, so a counter
// that moves between readings makes it fall behind and the last frame shows
// 1; a 60 Hz display with exact seconds reaches 0 on the last frame only.
TEST_F(PlayPhase, LastFrameShowsWhatTheCountdownReached) {
    struct Case { uint32_t msPerRead; const char* lastShown; };
    for (Case c : {Case{0, "0"}, Case{1, "1"}}) {
        SetUp();
        scripted::millisecondsPerRead = c.msPerRead;
        std::vector<Frame> frames = RunObservedRound(0, false);
        SCOPED_TRACE("ms per read " + std::to_string(c.msPerRead));
        EXPECT_EQ(frames.front().seconds, "60");
        EXPECT_EQ(frames.back().seconds, c.lastShown);
        // At most one frame beyond 60 s: the last starts by 60000 ms and
        // another could not have started by then.
        EXPECT_LE(frames.back().startMs, 60000u);
        EXPECT_GT(frames.back().startMs + 17 + 5 * c.msPerRead, 60000u);
        for (size_t i = 1; i + 1 < frames.size(); i++)
            ASSERT_NE(frames[i].seconds, "0") << "frame " << i;
    }
}

// A window left inactive for 40 s at mid-round: the frame back catches up
// at most one tick and one step, and is the last.
TEST_F(PlayPhase, InactiveWindowCountsAgainstTheRound) {
    bool slept = false;
    std::vector<Frame> frames = RunObservedRound(0, true, [&] {
        if (slept || scripted::clockMs < 30000) return;
        scripted::inactiveFor = 40000;
        slept = true;
    });
    ASSERT_GE(frames.size(), 2u);
    const Frame& before = frames[frames.size() - 2];
    const Frame& last = frames.back();
    // The frame whose pump slept is the last; the sentinel at 14 (not 0)
    // shows that exactly one tick ran in it.
    EXPECT_GE(last.startMs, 30000u);
    EXPECT_LT(last.startMs, 30017u);
    EXPECT_TRUE(last.ticked);
    EXPECT_EQ(std::stoi(last.seconds), std::stoi(before.seconds) - 1);
}

// Closing the window during play ends the process with 0 at the next
// frame's message pump: the platform ended, no result screen. A window
// closed before the round still runs the start, then ends on frame one.
TEST_F(PlayPhase, ClosedWindowEndsTheProcess) {
    struct Case { uint64_t closeAt; const char* summary; };
    const Case cases[] = {
        {30000, "loads=9 presents=1800 results=0 tail=ProcessMessage -1,EndKit"},
        {0, "loads=9 presents=0 results=0 tail=ProcessMessage -1,EndKit"},
    };
    for (const Case& c : cases) {
        SetUp();
        scripted::closeAt = c.closeAt;
        EXPECT_EXIT(
            {
                std::atexit([] {
                    int results = scripted::CountOf("WaitMilliseconds") + scripted::CountOf("WaitAnyInput") +
                                  scripted::CountOf("PlayFileSound") + scripted::CountOf("PlainSleep");
                    size_t n = scripted::calls.size();
                    std::fprintf(stderr, "loads=%d presents=%d results=%d tail=%s,%s",
                                 scripted::CountOf("ReadImageFile"), scripted::CountOf("PresentFrame"),
                                 results, scripted::CallLine(scripted::calls[n - 2]).c_str(),
                                 scripted::CallLine(scripted::calls[n - 1]).c_str());
                });
                // A round that ignored the close would pump forever.
                int pumpsAfterClose = 0;
                scripted::onProcessMessage = [&pumpsAfterClose] {
                    if (scripted::windowClosed && ++pumpsAfterClose > 10) std::_Exit(3);
                };
                RunGame();
            },
            ::testing::ExitedWithCode(0), c.summary);
    }
}

// A round resets the score and the grid; the click latch and live sparks
// carry over from the round before.
TEST_F(PlayPhase, RoundResetsScoreAndGridButNotLatchOrSparks) {
    Score = 42;
    for (int cell = 1; cell <= 9; cell++) MoleGrid[cell] = MoleUp;
    PlayClickLatch = 1;
    ParticlePool[7] = Particle{100, 50, 10, 0, 3, 153, 51, 2, 1};
    int scoreSeen = -1, latchSeen = -1, grid = -1;
    Particle sparkSeen{};
    scripted::buttonsHeld = MouseLeft;  // held from the title screen's click
    bool first = true;
    scripted::onProcessMessage = [&] {
        if (!first) return;
        first = false;
        scoreSeen = Score;
        latchSeen = PlayClickLatch;
        sparkSeen = ParticlePool[7];
        grid = 0;
        for (int cell = 1; cell <= 9; cell++) grid |= MoleGrid[cell];
    };
    RunGame();
    EXPECT_EQ(scoreSeen, 0);
    EXPECT_EQ(grid, 0);
    EXPECT_EQ(latchSeen, 1);
    EXPECT_EQ(sparkSeen.active, 1);
    EXPECT_EQ(sparkSeen.life, 3);
    // The carried spark moves on and is drawn in the new round's first frame.
    std::vector<std::string> frame = FrameLines(0);
    auto drawn = std::find(frame.begin(), frame.end(),
                           "PutImage 110 50 " + std::to_string(SparkImages[2]) + " 1 DATA\\ctama02.png");
    EXPECT_NE(drawn, frame.end());
}

// A reload releases what it replaces; a mole sheet that cannot be read
// leaves no piece, not the last round's.
TEST_F(PlayPhase, ReloadReleasesWhatItReplaces) {
    RunGame();
    std::vector<int> firstPieces(MolePieces, MolePieces + 4);
    int firstBack = BackImage, firstHit = HitSound;
    scripted::missingFiles = {"DATA\\zembit.png"};
    RunGame();
    EXPECT_EQ(std::vector<int>(MolePieces, MolePieces + 4), (std::vector<int>{-1, -1, -1, -1}));
    for (int piece : firstPieces) EXPECT_EQ(scripted::NameOf(piece), "");
    EXPECT_EQ(scripted::NameOf(firstBack), "");
    EXPECT_EQ(scripted::NameOf(firstHit), "");
    // Four pictures and five sparks; the hit sound and the button sound.
    EXPECT_EQ(scripted::LiveImageCount(), 9);
    EXPECT_EQ(scripted::LiveSoundCount(), 2);
}

}  // namespace
