// The scripted platform: every operation of platform/platform.h on a
// virtual clock, with scripted input, loads that succeed or fail as a test
// says, and a record of every call. A 60-second round runs in milliseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace scripted {

// One platform call: its name, its int arguments in order, and its text (a
// path, a drawn text after formatting, a caption), if it has one.
struct Call {
    std::string op;
    std::vector<long long> args;
    std::string text;
    uint32_t clockMs;  // the virtual counter when the call was made
    std::vector<int> sounding;  // the sound handles sounding then
};

// --- The record ---
extern std::vector<Call> calls;
extern bool recording;  // false skips the record (long runs)
std::vector<Call> CallsOf(const std::string& op);
int CountOf(const std::string& op);
// The index in `calls` of the n-th (0-based) call of op, or -1.
int IndexOf(const std::string& op, int n = 0);
// One call as a line: its op, its int arguments, then its text, each after
// one space ("PutText 128 144 16777215 0 Now Loading").
std::string CallLine(const Call& call);

// --- Time ---
// The virtual millisecond counter (clockMs). A present advances it by one frame of a
// 60 Hz display (16 or 17 ms, 1000 ms every 60 presents); a wait or a sleep
// by its length; a sound played to its end by its length.
extern uint32_t clockMs;
extern int presentCount;
// When not 0, every present advances the clock by exactly this much instead
// (1 ms frames make every millisecond of a round a frame of its own).
extern uint32_t frameMs;
// Added to the clock by the next ProcessMessage, as if the window had been
// inactive that long, then cleared.
extern uint32_t inactiveFor;
// Each GetMilliseconds call adds this much after reading (0: time stands
// still between presents).
extern uint32_t millisecondsPerRead;

// --- Window ---
extern int startKitResult;  // what StartKit returns
extern bool kitStarted;
extern bool windowClosed;   // ProcessMessage returns -1 from then on
// The window closes when the clock reaches this (waits are cut short there).
extern uint64_t closeAt;    // default: never
constexpr uint64_t Never = UINT64_MAX;

// --- Input ---
extern int cursorX, cursorY;
// Each GetMouseButtons call takes the front of buttonReads when it is not
// empty, else returns buttonsHeld.
extern std::deque<int> buttonReads;
extern int buttonsHeld;
extern std::set<int> keysHeld;  // scan codes held down
// WaitAnyInput advances the clock by this much (unless the window is closed).
extern uint32_t anyInputAfter;

// --- Hooks, for scripted players and timed events ---
extern std::function<void()> onProcessMessage;  // at the start of each call
extern std::function<void()> onPresent;         // after each present

// --- Files ---
// Paths (game form, "DATA\\back.png") whose loads fail.
extern std::set<std::string> missingFiles;
// Length of a sound played to its end, by path; others last defaultSoundMs.
extern std::map<std::string, uint32_t> soundLengthMs;
extern uint32_t defaultSoundMs;
// ReadSoundImage: a copy of every image handed over; refused when true.
extern std::vector<std::vector<uint8_t>> soundImages;
extern bool refuseSoundImages;

// --- Handles ---
// What a handle names: its path, with "#n" for piece n of a grid.
std::string NameOf(int handle);
int LiveImageCount();
int LiveSoundCount();
// Sounds currently playing (started, not halted, not finished); a loop
// plays until halted, a background play until its length has passed.
bool IsSounding(int handle);

// Back to a fresh platform: clock 0, window open, no input, every file
// present, empty record, no live handles. Handle numbers are never reused,
// so a stale handle left in game state names nothing.
void Reset();

}  // namespace scripted
