// The scripted platform: see scripted.h.
#include "tests/scripted/scripted.h"

#include <cstdarg>
#include <cstdio>

namespace scripted {

// Every recorded call in order; Record appends only while recording is true.
std::vector<Call> calls;
bool recording = true;

// clockMs is the 32-bit virtual clock GetMilliseconds reports and may wrap; totalMs holds the same
// time unwrapped.
uint32_t clockMs = 0;
// presentCount drives PresentFrame's 16-or-17 ms pacing; a nonzero frameMs replaces that with a
// fixed length.
int presentCount = 0;
uint32_t frameMs = 0;
// Virtual time the next ProcessMessage spends before returning; it is then cleared.
uint32_t inactiveFor = 0;
// Time each GetMilliseconds call adds after its read, so loops that poll the clock move forward.
uint32_t millisecondsPerRead = 0;

// StartKit returns this value, and kitStarted becomes true only when it is 0.
int startKitResult = 0;
bool kitStarted = false;
bool windowClosed = false;
// Unwrapped virtual time at which the window closes; Never keeps it open.
uint64_t closeAt = Never;

int cursorX = 0, cursorY = 0;
// Queued results for successive GetMouseButtons calls; once the queue is empty, buttonsHeld is
// returned.
std::deque<int> buttonReads;
int buttonsHeld = 0;
std::set<int> keysHeld;
// How long WaitAnyInput waits before input counts as arrived.
uint32_t anyInputAfter = 0;

// onProcessMessage runs at the start of each ProcessMessage, onPresent after each present's time
// has passed.
std::function<void()> onProcessMessage;
std::function<void()> onPresent;

// Reads of these paths fail with -1; sound lengths come from soundLengthMs, otherwise
// defaultSoundMs.
std::set<std::string> missingFiles;
std::map<std::string, uint32_t> soundLengthMs;
uint32_t defaultSoundMs = 500;
// The bytes of each ReadSoundImage call, kept even when the call is refused.
std::vector<std::vector<uint8_t>> soundImages;
bool refuseSoundImages = false;

namespace {

struct Sound {
    std::string name;
    uint32_t lengthMs;
    bool looping;
    uint64_t playingUntil;  // absolute virtual time; 0 when silent
};

// Images and sounds draw from one counter, so no handle names both.
int nextHandle = 1;
uint64_t totalMs = 0;  // the clockMs without wrapping, for close and sounds
std::map<int, std::string> images;
std::map<int, Sound> sounds;
int fileSound = -1;  // the sound PlayFileSound keeps

// A looping sound counts as playing whatever the time.
bool Plays(const Sound& sound) { return sound.looping || sound.playingUntil > totalMs; }

void Record(const char* op, std::vector<long long> args, std::string text = "") {
    if (!recording) return;
    // Each record holds the handles of the sounds playing at that moment, together with clockMs.
    std::vector<int> sounding;
    for (const auto& [handle, sound] : sounds)
        if (Plays(sound)) sounding.push_back(handle);
    calls.push_back({op, std::move(args), std::move(text), clockMs, std::move(sounding)});
}

// Every advance of virtual time goes through here, so a scheduled close is
// seen at the right moment. Returns false when the close cut it short.
bool Advance(uint64_t ms) {
    uint64_t target = totalMs + ms;
    bool cut = closeAt != Never && !windowClosed && closeAt <= target;
    // Example: totalMs 1000, closeAt 1200, ms 500: the target 1500 is cut to 1200, the clock moves
    // 200, the window closes and false comes back. If closeAt has already passed unseen, time
    // stays put.
    if (cut) target = closeAt < totalMs ? totalMs : closeAt;
    clockMs += uint32_t(target - totalMs);
    totalMs = target;
    if (closeAt != Never && totalMs >= closeAt) windowClosed = true;
    return !cut;
}

// Waits up to ms, returning early once the window is closed.
void WaitUnlessClosed(uint64_t ms) {
    // Once the window is closed, waits take no time.
    if (!windowClosed) Advance(ms);
}

bool Exists(int handle, const std::map<int, std::string>& table) {
    // Handles of 0 or below never exist.
    return handle > 0 && table.count(handle);
}

uint32_t LengthOf(const std::string& path) {
    auto it = soundLengthMs.find(path);
    return it == soundLengthMs.end() ? defaultSoundMs : it->second;
}

int NewSound(const std::string& name, uint32_t lengthMs) {
    int handle = nextHandle++;
    // A new sound starts silent and not looping.
    sounds[handle] = {name, lengthMs, false, 0};
    return handle;
}

}  // namespace

std::vector<Call> CallsOf(const std::string& op) {
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.op == op) found.push_back(call);
    return found;
}

int CountOf(const std::string& op) { return int(CallsOf(op).size()); }

int IndexOf(const std::string& op, int n) {
    // Returns the position in calls of the n-th call of op, counting from 0, or -1 if there are
    // fewer.
    for (size_t i = 0; i < calls.size(); i++)
        if (calls[i].op == op && n-- == 0) return int(i);
    return -1;
}

std::string CallLine(const Call& call) {
    // Builds, for example, "PutImage 10 20 3 1 ring.png": op, each argument, then text when there
    // is any.
    std::string line = call.op;
    for (long long arg : call.args) line += " " + std::to_string(arg);
    if (!call.text.empty()) line += " " + call.text;
    return line;
}

std::string NameOf(int handle) {
    // Looks in images first; an unknown handle gives an empty name.
    if (images.count(handle)) return images[handle];
    if (sounds.count(handle)) return sounds[handle].name;
    return "";
}

int LiveImageCount() { return int(images.size()); }
int LiveSoundCount() { return int(sounds.size()); }

bool IsSounding(int handle) {
    auto it = sounds.find(handle);
    return it != sounds.end() && Plays(it->second);
}

void Reset() {
    calls.clear();
    recording = true;
    clockMs = 0;
    totalMs = 0;
    presentCount = 0;
    frameMs = 0;
    inactiveFor = 0;
    millisecondsPerRead = 0;
    startKitResult = 0;
    kitStarted = false;
    windowClosed = false;
    closeAt = Never;
    cursorX = cursorY = 0;
    buttonReads.clear();
    buttonsHeld = 0;
    keysHeld.clear();
    anyInputAfter = 0;
    onProcessMessage = nullptr;
    onPresent = nullptr;
    missingFiles.clear();
    soundLengthMs.clear();
    defaultSoundMs = 500;
    soundImages.clear();
    refuseSoundImages = false;
    // nextHandle runs on: a handle that game state kept from an earlier test
    // must never name a new image or sound.
    images.clear();
    sounds.clear();
    fileSound = -1;
}

}  // namespace scripted

using namespace scripted;

int SetLogOutput(int enabled) { Record("SetLogOutput", {enabled}); return 0; }
int SetWindowCaption(const char* caption) { Record("SetWindowCaption", {}, caption); return 0; }
int ChangeWindowMode(int windowed) { Record("ChangeWindowMode", {windowed}); return 0; }

int SetScreenMode(int width, int height, int bitsPerPixel, int refreshRate) {
    Record("SetScreenMode", {width, height, bitsPerPixel, refreshRate});
    return 0;
}

int StartKit() {
    Record("StartKit", {});
    kitStarted = startKitResult == 0;
    return startKitResult;
}

int EndKit() {
    Record("EndKit", {});
    kitStarted = false;
    // EndKit drops every image and sound, so their handles are refused afterwards; nextHandle
    // keeps counting.
    images.clear();
    sounds.clear();
    return 0;
}

int SetCursorVisible(int visible) { Record("SetCursorVisible", {visible}); return 0; }

int ProcessMessage() {
    if (onProcessMessage) onProcessMessage();
    if (inactiveFor) {
        Advance(inactiveFor);
        inactiveFor = 0;
    }
    // Checked even when no time passed in this call, so a close due at or before now is seen.
    if (closeAt != Never && totalMs >= closeAt) windowClosed = true;
    // The recorded argument is the value returned.
    Record("ProcessMessage", {windowClosed ? -1 : 0});
    return windowClosed ? -1 : 0;
}

int SelectDrawTarget(int target) { Record("SelectDrawTarget", {target}); return 0; }
int ClearTarget() { Record("ClearTarget", {}); return 0; }

int PresentFrame() {
    Record("PresentFrame", {});
    presentCount++;
    // 60 presents make exactly 1000 ms: 16 or 17 ms each.
    uint64_t sixtiethMs = uint64_t(presentCount) * 1000 / 60 - uint64_t(presentCount - 1) * 1000 / 60;
    // Time advances after Record, so the recorded clockMs is the time before the frame's wait.
    Advance(frameMs ? frameMs : sixtiethMs);
    if (onPresent) onPresent();
    return 0;
}

int MakeColor(int r, int g, int b) {
    Record("MakeColor", {r, g, b});
    // Packs 0xRRGGBB, masking each channel to 8 bits, so 256 turns into 0.
    return (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

int ReadImageFile(const char* path, int flags) {
    Record("ReadImageFile", {flags}, path);
    // A missing path is still recorded but gets no handle.
    if (missingFiles.count(path)) return -1;
    int handle = nextHandle++;
    images[handle] = path;
    return handle;
}

int ReadImageGrid(const char* path, int count, int columns, int rows, int width, int height,
                  int* handles, int flags) {
    Record("ReadImageGrid", {count, columns, rows, width, height, flags}, path);
    if (missingFiles.count(path)) return -1;
    // Each piece gets the next handle and the name path#i; a missing file leaves handles
    // untouched.
    for (int i = 0; i < count; i++) {
        handles[i] = nextHandle++;
        images[handles[i]] = std::string(path) + "#" + std::to_string(i);
    }
    return 0;
}

int PutImage(int x, int y, int handle, int transparent) {
    // Refused handles are recorded too, with an empty name.
    Record("PutImage", {x, y, handle, transparent}, NameOf(handle));
    return Exists(handle, images) ? 0 : -1;
}

int SetBlend(int mode, int parameter) { Record("SetBlend", {mode, parameter}); return 0; }

int PutText(int x, int y, const char* text, int colour, int edgeColour) {
    Record("PutText", {x, y, colour, edgeColour}, text);
    return 0;
}

int PutFormattedText(int x, int y, int colour, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the result to 1023 characters plus the terminator.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Record("PutFormattedText", {x, y, colour}, text);
    return 0;
}

int GetCursorPoint(int* x, int* y) {
    *x = cursorX;
    *y = cursorY;
    Record("GetCursorPoint", {cursorX, cursorY});
    return 0;
}

int GetMouseButtons() {
    // Without queued reads the held buttons are returned on every call.
    int buttons = buttonsHeld;
    if (!buttonReads.empty()) {
        buttons = buttonReads.front();
        buttonReads.pop_front();
    }
    Record("GetMouseButtons", {buttons});
    return buttons;
}

int IsKeyDown(int scanCode) {
    int down = keysHeld.count(scanCode) ? 1 : 0;
    Record("IsKeyDown", {scanCode, down});
    return down;
}

int WaitAnyInput() {
    Record("WaitAnyInput", {});
    // Returns -1 when the window closed before or during the wait.
    WaitUnlessClosed(anyInputAfter);
    return windowClosed ? -1 : 0;
}

int GetMilliseconds(int unused) {
    // The value is read before the advance, so the caller sees the time before its own read cost.
    int now = int(clockMs);
    Record("GetMilliseconds", {unused, now});
    if (millisecondsPerRead) Advance(millisecondsPerRead);
    return now;
}

int WaitMilliseconds(int ms) {
    Record("WaitMilliseconds", {ms});
    // A negative wait takes no time.
    WaitUnlessClosed(ms > 0 ? uint64_t(ms) : 0);
    return windowClosed ? -1 : 0;
}

int PlainSleep(int ms) {
    Record("PlainSleep", {ms});
    // A plain sleep pumps nothing: a close scheduled inside it still
    // happens, but the sleep runs to its end.
    uint64_t target = totalMs + (ms > 0 ? ms : 0);
    // Advance may stop at a scheduled close; the rest of the sleep is then added directly.
    // Example: totalMs 0, closeAt 100, ms 300: the close happens at 100 and the clock still
    // reaches 300.
    Advance(target - totalMs);
    if (totalMs < target) {
        clockMs += uint32_t(target - totalMs);
        totalMs = target;
    }
    return 0;
}

int ReadSoundFile(const char* path, int buffers, int options) {
    Record("ReadSoundFile", {buffers, options}, path);
    if (missingFiles.count(path)) return -1;
    return NewSound(path, LengthOf(path));
}

int ReadSoundImage(const void* image, int size, int options) {
    Record("ReadSoundImage", {size, options});
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    // The bytes are copied before the refusal check.
    soundImages.emplace_back(bytes, bytes + size);
    if (refuseSoundImages) return -1;
    // Named image#n, where n is the image's index in soundImages.
    return NewSound("image#" + std::to_string(soundImages.size() - 1), defaultSoundMs);
}

int StartSound(int handle, int type, int fromTop) {
    Record("StartSound", {handle, type, fromTop}, NameOf(handle));
    auto it = sounds.find(handle);
    if (handle <= 0 || it == sounds.end()) return -1;
    Sound& sound = it->second;
    // Any type but PlayLoop ends looping; the sound then plays for lengthMs from now.
    sound.looping = type == PlayLoop;
    sound.playingUntil = totalMs + sound.lengthMs;
    // PlayToEnd holds the caller for the sound's length unless the window is closed.
    if (type == PlayToEnd) WaitUnlessClosed(sound.lengthMs);
    return 0;
}

int HaltSound(int handle) {
    Record("HaltSound", {handle}, NameOf(handle));
    auto it = sounds.find(handle);
    if (handle <= 0 || it == sounds.end()) return -1;
    it->second.looping = false;
    it->second.playingUntil = 0;
    return 0;
}

int PlayFileSound(const char* path, int type) {
    Record("PlayFileSound", {type}, path);
    // The previous file sound goes first, so even a missing path stops it; erasing -1 finds
    // nothing.
    sounds.erase(fileSound);
    fileSound = -1;
    if (missingFiles.count(path)) return -1;
    fileSound = NewSound(path, LengthOf(path));
    Sound& sound = sounds[fileSound];
    sound.playingUntil = totalMs + sound.lengthMs;
    if (type == PlayToEnd) WaitUnlessClosed(sound.lengthMs);
    return 0;
}

int ReleaseImage(int handle) {
    Record("ReleaseImage", {handle});
    // erase returns how many entries it removed, so an unknown handle gives -1.
    return images.erase(handle) ? 0 : -1;
}

int ReleaseSound(int handle) {
    Record("ReleaseSound", {handle});
    return sounds.erase(handle) ? 0 : -1;
}
