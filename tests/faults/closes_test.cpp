// The whole program on the scripted platform, its window closed at each
// stage: the current screen runs out its remaining steps without waiting
// (but for the top tier's plain sleep), the title screen returns at its
// first pump, and the round that follows runs its start and ends the
// process with code 0 on its first frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game.h"
#include "tests/scripted/scripted.h"

namespace {

namespace fs = std::filesystem;

enum class Stage { Loading, Title, Chime, Round, Results, Roll, Button, ButtonSound };

struct CloseCase {
    const char* name;
    bool topTier;  // the player strikes every mole that is up: 80 points or more
    Stage stage;   // where the close is placed...
    int delayMs;   // ...and how long after that stage's mark
    // The calls from the close on, one letter each: f present, W timed wait,
    // I wait for input, B button sound, T a title visit, G a round, p pump,
    // E the platform's end.
    const char* afterClose;
    int secondsWaitedAfterClose;
};

// What the child process saw, read by the atexit summary.
const CloseCase* Current = nullptr;
uint32_t CloseMs = 0;
int ResultScore = -1;  // the score that the result screen showed

constexpr uint32_t ChimeMs = 1100;
constexpr uint32_t AnyInputMs = 2000;
constexpr uint32_t ButtonSoundMs = 2000;
constexpr uint32_t StrikingSeed = 1;  // a seed on which striking earns 80

uint32_t Seed() { return StrikingSeed; }

char Letter(const scripted::Call& call) {
    if (call.op == "PresentFrame") return 'f';
    if (call.op == "WaitMilliseconds") return 'W';
    if (call.op == "PlainSleep") return 'S';
    if (call.op == "WaitAnyInput") return 'I';
    if (call.op == "PlayFileSound") return 'B';
    if (call.op == "ProcessMessage") return 'p';
    if (call.op == "EndKit") return 'E';
    if (call.op == "ReadImageFile" && call.text == "DATA\\zembit-t.png") return 'T';
    if (call.op == "ReadImageFile" && call.text == "DATA\\back.png") return 'G';
    return 0;
}

// Printed on the way out of the child: the death test's regex matches it.
void PrintSummary() {
    std::string letters;
    for (const scripted::Call& call : scripted::calls)
        if (call.clockMs >= CloseMs)
            if (char letter = Letter(call)) letters += letter;
    std::fprintf(stderr, "after the close: %s, waited %u s, %s tier\n", letters.c_str(),
                 (scripted::clockMs - CloseMs) / 1000, ResultScore >= 80 ? "top" : "low");
}

void CloseAfter(uint32_t delayMs) {
    if (scripted::closeAt != scripted::Never) return;
    CloseMs = scripted::clockMs + delayMs;
    scripted::closeAt = CloseMs;
}

// The screen the program is on, told by the pictures it last loaded.
struct Watcher {
    size_t seen = 0;
    bool inTitle = false;
    bool inRound = false;
    int titleFrames = 0;
    int roundFrames = 0;
    int rollFrames = 0;

    void Update() {
        for (; seen < scripted::calls.size(); seen++) {
            char letter = Letter(scripted::calls[seen]);
            if (letter == 'T') inTitle = true, inRound = false, titleFrames = 0;
            if (letter == 'G') inTitle = false, inRound = true, roundFrames = 0;
        }
    }
};
Watcher Screen;

// The n-th call from the end: 1 is the latest.
const scripted::Call& Back(size_t n) { return scripted::calls[scripted::calls.size() - n]; }
bool IsCallAt(const scripted::Call& call, const char* op, int x, int y) {
    return call.op == op && call.args.size() >= 2 && call.args[0] == x && call.args[1] == y;
}

// On every pump: a Start click on the title's third frame (the title case
// closes on its second); in a round of
// the top tier, a click on the first mole that is up, at its spark point.
void PlayOnPump() {
    Screen.Update();
    scripted::buttonReads = {0, 0};
    if (Screen.inTitle) {
        if (Screen.titleFrames != 3) return;
        scripted::cursorX = 200, scripted::cursorY = 40;
        scripted::buttonReads = {0, MouseLeft};
        if (Current->stage == Stage::Chime) CloseAfter(Current->delayMs);
        return;
    }
    if (!Screen.inRound || !Current->topTier) return;
    for (int cell = 1; cell <= 9; cell++) {
        if (MoleGrid[cell] != MoleUp && MoleGrid[cell] != MoleUpLast) continue;
        scripted::cursorX = 77 + 52 * ((cell - 1) % 3);
        scripted::cursorY = 29 + 52 * ((cell - 1) / 3);
        scripted::buttonReads = {0, MouseLeft};
        return;
    }
}

// On every present: counts frames, and places the close at its stage.
void MarkOnPresent() {
    if (scripted::presentCount > 200000) std::_Exit(3);  // a screen that never ends
    Screen.Update();
    const scripted::Call& before = Back(2);
    bool resultFrame = IsCallAt(before, "PutText", 16, 48);
    bool buttonFrame = IsCallAt(before, "PutImage", 64, 87);
    bool rollFrame = before.op == "WaitMilliseconds" && before.args[0] == 100;
    Screen.titleFrames += Screen.inTitle;
    Screen.roundFrames += Screen.inRound && !resultFrame;
    Screen.rollFrames += rollFrame;
    if (resultFrame) ResultScore = Score;
    switch (Current->stage) {
        case Stage::Loading: if (scripted::presentCount == 1) CloseAfter(Current->delayMs); break;
        case Stage::Title: if (Screen.titleFrames == 2) CloseAfter(Current->delayMs); break;
        case Stage::Round: if (Screen.roundFrames == 600) CloseAfter(Current->delayMs); break;
        case Stage::Results: if (resultFrame) CloseAfter(Current->delayMs); break;
        case Stage::Roll: if (Screen.rollFrames == 30) CloseAfter(Current->delayMs); break;
        case Stage::Button:
        case Stage::ButtonSound: if (buttonFrame) CloseAfter(Current->delayMs); break;
        case Stage::Chime: break;
    }
}

// Three small packs whose escape value matches no byte, so that every tune
// loads and starting or stopping one does something.
void WritePacks() {
    fs::create_directories("MUSIC");
    for (const char* name : {"KUD00002.lzs", "Z02KUD0008.lzs", "WEP00005.lzs"}) {
        const std::string image = name;
        uint32_t header[3] = {uint32_t(image.size()), uint32_t(12 + image.size()), 256};
        std::ofstream file(std::string("MUSIC/") + name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(header), sizeof header);
        file << image;
    }
}

// The child's whole run: never returns, as the program ends in a round.
void RunClosedAt(const CloseCase& c) {
    Current = &c;
    scripted::Reset();
    scripted::soundLengthMs["DATA\\chime2.wav"] = ChimeMs;
    scripted::soundLengthMs["MUSIC\\botan.wav"] = ButtonSoundMs;
    scripted::anyInputAfter = AnyInputMs;
    scripted::onProcessMessage = PlayOnPump;
    scripted::onPresent = MarkOnPresent;
    ReadCalendarSeconds = Seed;
    std::atexit(PrintSummary);
    GameMain();
    std::fprintf(stderr, "GameMain returned\n");
    std::_Exit(4);
}

class ClosedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        savedCwd = fs::current_path();
        char pattern[] = "/tmp/zembit-closes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        workDir = pattern;
        fs::current_path(workDir);
        WritePacks();
    }
    void TearDown() override {
        fs::current_path(savedCwd);
        fs::remove_all(workDir);
    }
    fs::path savedCwd, workDir;
};

// Result frame, then five seconds; a full roll takes about 35 s.
const CloseCase Cases[] = {
    {"the loading screen", false, Stage::Loading, 0, "fffTpGpE", 0},
    {"the title screen", false, Stage::Title, 0, "pGpE", 0},
    {"the chime after a Start click", false, Stage::Chime, 300, "GpE", 0},
    {"a round", false, Stage::Round, 0, "pE", 0},
    {"the result screen's wait", false, Stage::Results, 2000, "fIBTpGpE", 0},
    {"the top tier's plain sleep", true, Stage::Results, 1000, "pfIBTpGpE", 4},
    {"the staff roll", true, Stage::Roll, 50, "fpfIBTpGpE", 0},
    {"the button picture", false, Stage::Button, 1000, "BTpGpE", 0},
    {"the button picture after the roll", true, Stage::Button, 1000, "BTpGpE", 0},
    {"the button sound", false, Stage::ButtonSound, AnyInputMs + 500, "TpGpE", 0},
};

TEST_F(ClosedWindow, EveryStageRunsOutAndTheNextRoundEndsTheProgramWithCodeZero) {
    for (const CloseCase& c : Cases) {
        std::string summary = std::string("after the close: ") + c.afterClose + ", waited " +
                              std::to_string(c.secondsWaitedAfterClose) + " s, " +
                              (c.topTier ? "top" : "low") + " tier";
        EXPECT_EXIT(RunClosedAt(c), ::testing::ExitedWithCode(0), summary) << c.name;
    }
}

}  // namespace
