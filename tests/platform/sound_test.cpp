// Sound on the SDL platform, headless: SDL's dummy audio driver plays in
// real time without a sound card, and its disk driver writes what was mixed
// to a file, which these tests read back to check what would be heard.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "tests/platform/platform_helpers.h"
#include "tools/music_pack_writer.h"

namespace {

using platform_test::PatientMs;
using platform_test::ScopedEnv;
using platform_test::SleepUntil;

using Bytes = std::vector<unsigned char>;

constexpr int ToneHz = 440;
constexpr int ToneAmplitude = 12000;

// --- Fixture files ---

// A folder of this process's own, removed when the tests end.
struct Scratch {
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zembit-sound-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    dir = pattern;
    std::filesystem::create_directory(dir + "/DATA");
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string dir;
};

const std::string& ScratchDir() {
  static Scratch scratch;
  return scratch.dir;
}

// A path in the game's own form, "<scratch>/DATA\\name".
std::string GamePath(const std::string& name) { return ScratchDir() + "/DATA\\" + name; }
std::string HostFile(const std::string& name) { return ScratchDir() + "/DATA/" + name; }

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutLe(Bytes& out, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back((value >> (8 * i)) & 0xFF);
}

// A RIFF WAVE of a sine tone: mono, 16-bit, 22050 Hz, so loading must also
// convert to the device's rate and channels.
Bytes MakeWave(double seconds, int amplitude = ToneAmplitude) {
  const int rate = 22050;
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  Bytes out{'R', 'I', 'F', 'F'};
  PutLe(out, 36 + frames * 2, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(c);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, rate, 4);
  PutLe(out, rate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  for (char c : std::string("data")) out.push_back(c);
  PutLe(out, frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i)
    PutLe(out, static_cast<uint16_t>(static_cast<int16_t>(
                   amplitude * std::sin(2 * M_PI * ToneHz * i / rate))), 2);
  return out;
}

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The tone in the given format ("wav", "ogg", "mp3"), encoded by sox or lame
// for the compressed ones; nothing when the encoder is not installed.
std::optional<Bytes> MakeTone(const std::string& format, double seconds) {
  Bytes wave = MakeWave(seconds);
  if (format == "wav") return wave;
  const char* tool = format == "ogg" ? "sox" : "lame";
  if (!HaveTool(tool)) return std::nullopt;
  std::string in = HostFile("encode-in.wav"), out = HostFile("encode-out." + format);
  WriteBytes(in, wave);
  std::string command = format == "ogg" ? "sox '" + in + "' '" + out + "'"
                                        : "lame --quiet '" + in + "' '" + out + "'";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return ReadBytes(out);
}

// The tone as Ogg Vorbis at the given rate and channels, encoded by sox;
// nothing when sox is missing.
std::optional<Bytes> MakeOgg(double seconds, int rate, int channels) {
  if (!HaveTool("sox")) return std::nullopt;
  std::string in = HostFile("encode-in.wav"), out = HostFile("encode-out.ogg");
  WriteBytes(in, MakeWave(seconds));
  std::string command = "sox '" + in + "' -r " + std::to_string(rate) + " -c " +
                        std::to_string(channels) + " '" + out + "'";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return ReadBytes(out);
}

// A file of the given bytes under a name whose extension lies, so only the
// content can tell the format.
std::string WriteMisnamed(const std::string& format, const Bytes& bytes) {
  std::string name = "tone-" + format + (format == "wav" ? ".ogg" : ".wav");
  WriteBytes(HostFile(name), bytes);
  return GamePath(name);
}

int SoundingChannels() { return Mix_Playing(-1); }

// Runs a call that waits in the kit for a sound to end. Should it still wait
// after PatientMs, far beyond any sound here, the test fails saying that
// `what` did not happen, and every channel is halted until the call gives
// up, so a case fails rather than hangs.
int ReturnsInTime(const char* what, const std::function<int()>& call) {
  std::atomic<bool> returned{false};
  std::thread watchdog([&] {
    if (SleepUntil([&] { return returned.load(); }, PatientMs)) return;
    ADD_FAILURE() << what << ": still waiting after " << PatientMs << " ms";
    while (!SleepUntil([&] { return returned.load(); }, 100)) Mix_HaltChannel(-1);
  });
  int result = call();
  returned = true;
  watchdog.join();
  return result;
}

std::string OwnCaption() { return "sound-test-" + std::to_string(getpid()); }

// The kit's closed flag outlives EndKit, and a test that closed its window
// earlier in this process would cut every wait here short; a fresh start on
// the dummy video driver clears it.
void ForgetClosedWindow() {
  if (!WindowClosed()) return;
  ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  SetWindowCaption(OwnCaption().c_str());  // the one-copy lock is per caption
  if (StartKit() == 0) EndKit();
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetClosedWindow();
    ASSERT_TRUE(OpenAudio());
  }
  void TearDown() override { CloseAudio(); }
};

// --- Loading ---

class SoundFormatTest : public SoundTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SoundFormatTest, LoadsFromFileAndImageByContent) {
  std::optional<Bytes> tone = MakeTone(GetParam(), 0.5);
  if (!tone) SKIP_UNLESS_CI("no encoder for " << GetParam() << " (sox / lame) installed");

  int fromFile = ReadSoundFile(WriteMisnamed(GetParam(), *tone).c_str(), 3, -1);
  int fromImage = ReadSoundImage(tone->data(), static_cast<int>(tone->size()), -1);
  ASSERT_GT(fromFile, 0);
  ASSERT_GT(fromImage, 0);
  EXPECT_NE(fromFile, fromImage);

  EXPECT_EQ(StartSound(fromFile, PlayBackground, 1), 0);
  EXPECT_EQ(StartSound(fromImage, PlayBackground, 1), 0);
  EXPECT_EQ(SoundingChannels(), 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFormatTest, ::testing::Values("wav", "ogg", "mp3"));

TEST_F(SoundTest, WhatIsNoSoundGivesMinusOne) {
  Bytes wave = MakeWave(0.1);
  struct Case {
    const char* what;
    Bytes image;
  } cases[] = {
      {"text", Bytes(std::begin("not a sound, just words"), std::end("not a sound, just words"))},
      {"MIDI header", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60}},
      {"WAVE cut inside its header", Bytes(wave.begin(), wave.begin() + 20)},
      {"RIFF that is no WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
      {"Ogg page header only", Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0}},
      {"zeros", Bytes(4096, 0)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadSoundImage(c.image.data(), static_cast<int>(c.image.size()), -1), -1);
    WriteBytes(HostFile("bad.wav"), c.image);
    EXPECT_EQ(ReadSoundFile(GamePath("bad.wav").c_str(), 1, -1), -1);
  }
  EXPECT_EQ(ReadSoundImage(wave.data(), 0, -1), -1);
  EXPECT_EQ(ReadSoundImage(nullptr, 100, -1), -1);
  EXPECT_EQ(ReadSoundFile(GamePath("missing.wav").c_str(), 1, -1), -1);
  EXPECT_EQ(ReadSoundFile(ScratchDir().c_str(), 1, -1), -1);  // a folder
  EXPECT_EQ(ReadSoundFile(nullptr, 1, -1), -1);
}

// The samples a handle plays, as its loader decoded them: the chunk on the
// one channel that sounds once it loops; nullptr when none sounds.
const Mix_Chunk* PlayedChunk(int handle) {
  if (StartSound(handle, PlayLoop, 1) != 0) return nullptr;
  for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
    if (Mix_Playing(channel)) return Mix_GetChunk(channel);
  return nullptr;
}

TEST_F(SoundTest, OggDecodesWholeAtTheDevicesRate) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
  const Uint32 halfSecond = static_cast<Uint32>(rate / 2 * channels * 2);
  struct Case {
    int rate, channels;
  } cases[] = {{44100, 2}, {22050, 1}, {48000, 2}, {44100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
    std::optional<Bytes> ogg = MakeOgg(0.5, c.rate, c.channels);
    if (!ogg) SKIP_UNLESS_CI("no sox installed");
    WriteBytes(HostFile("tone.ogg"), *ogg);
    for (int handle : {ReadSoundImage(ogg->data(), static_cast<int>(ogg->size()), -1),
                       ReadSoundFile(GamePath("tone.ogg").c_str(), 1, -1)}) {
      const Mix_Chunk* chunk = PlayedChunk(handle);
      ASSERT_NE(chunk, nullptr);
      EXPECT_EQ(chunk->alen, halfSecond);
      EXPECT_EQ(ReleaseSound(handle), 0);
    }
  }
}

TEST_F(SoundTest, OggInTheDevicesFormatGivesTheMixersOwnSamples) {
  std::optional<Bytes> ogg = MakeOgg(0.5, 44100, 2);
  if (!ogg) SKIP_UNLESS_CI("no sox installed");
  Mix_Chunk* mixers = Mix_LoadWAV_RW(SDL_RWFromConstMem(ogg->data(), int(ogg->size())), 1);
  ASSERT_NE(mixers, nullptr);
  const Mix_Chunk* ours = PlayedChunk(ReadSoundImage(ogg->data(), int(ogg->size()), -1));
  ASSERT_NE(ours, nullptr);
  ASSERT_EQ(ours->alen, mixers->alen);
  EXPECT_EQ(std::memcmp(ours->abuf, mixers->abuf, ours->alen), 0);
  Mix_FreeChunk(mixers);
}

// An Ogg file cut short or damaged: the pages that are left decode, but the
// sound must not be taken for whole. Five seconds make several pages.
TEST_F(SoundTest, DamagedOggGivesMinusOne) {
  std::optional<Bytes> ogg = MakeOgg(5.0, 44100, 2);
  if (!ogg) SKIP_UNLESS_CI("no sox installed");
  auto cut = [&](double share) { return Bytes(ogg->begin(), ogg->begin() + ogg->size() * share); };
  Bytes flipped = *ogg;
  flipped[flipped.size() * 3 / 4] ^= 0x55;  // audio, under a page's checksum
  Bytes garbled = *ogg;
  for (size_t i = 4; i < 64; ++i) garbled[i] ^= 0xA5;  // the first page's header
  Bytes trailed = *ogg;
  trailed.insert(trailed.end(), {'O', 'g', 'g', 'S', 0, 0, 0});
  struct Case {
    const char* what;
    Bytes image;
  } cases[] = {
      {"cut to a tenth", cut(0.1)},       {"cut in half", cut(0.5)},
      {"cut one byte short", cut(0.9999)}, {"one byte flipped", flipped},
      {"first page garbled", garbled},     {"a cut page after its end", trailed},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadSoundImage(c.image.data(), static_cast<int>(c.image.size()), -1), -1);
    WriteBytes(HostFile("bad.ogg"), c.image);
    EXPECT_EQ(ReadSoundFile(GamePath("bad.ogg").c_str(), 1, -1), -1);
  }
  EXPECT_GT(ReadSoundImage(ogg->data(), static_cast<int>(ogg->size()), -1), 0);
}

TEST(SoundWithoutDevice, EveryOperationRefusesBeforeOpenAndAfterClose) {
  Bytes wave = MakeWave(0.1);
  WriteBytes(HostFile("closed.wav"), wave);
  auto expectAllRefused = [&](int handle) {
    EXPECT_EQ(ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1), -1);
    EXPECT_EQ(ReadSoundFile(GamePath("closed.wav").c_str(), 3, -1), -1);
    EXPECT_EQ(PlayFileSound(GamePath("closed.wav").c_str(), PlayToEnd), -1);
    EXPECT_EQ(StartSound(handle, PlayToEnd, 1), -1);
    EXPECT_EQ(HaltSound(handle), -1);
    EXPECT_EQ(ReleaseSound(handle), -1);
  };
  {
    SCOPED_TRACE("before OpenAudio");
    expectAllRefused(1);
  }
  ASSERT_TRUE(OpenAudio());
  int handle = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
  ASSERT_GT(handle, 0);
  CloseAudio();
  {
    SCOPED_TRACE("after CloseAudio");
    expectAllRefused(handle);
  }
}

TEST_F(SoundTest, HandlesThatNameNothingAreRefused) {
  Bytes wave = MakeWave(0.1);
  int released = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
  ASSERT_GT(released, 0);
  ASSERT_EQ(ReleaseSound(released), 0);
  int live = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
  EXPECT_NE(live, released) << "a released handle must not name a later sound";

  for (int handle : {0, -1, released, live + 1000}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(StartSound(handle, PlayBackground, 1), -1);
    EXPECT_EQ(HaltSound(handle), -1);
    EXPECT_EQ(ReleaseSound(handle), -1);
  }
  EXPECT_EQ(StartSound(live, 2, 1), -1) << "an unknown play type";
  EXPECT_EQ(SoundingChannels(), 0);
}

TEST_F(SoundTest, FullTableRefusesLoadsUntilASoundIsReleased) {
  Bytes wave = MakeWave(0.01);
  WriteBytes(HostFile("tiny.wav"), wave);
  std::vector<int> handles;
  for (int handle; (handle = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1)) > 0;)
    handles.push_back(handle);
  EXPECT_EQ(handles.size(), 4096u);
  EXPECT_EQ(ReadSoundFile(GamePath("tiny.wav").c_str(), 1, -1), -1);
  EXPECT_EQ(PlayFileSound(GamePath("tiny.wav").c_str(), PlayBackground), -1);

  ASSERT_EQ(ReleaseSound(handles[100]), 0);
  int again = ReadSoundFile(GamePath("tiny.wav").c_str(), 3, -1);
  ASSERT_GT(again, 0);
  // Looping, as the sound is far shorter than a check takes.
  EXPECT_EQ(StartSound(again, PlayLoop, 1), 0);
  EXPECT_EQ(StartSound(handles.back(), PlayLoop, 1), 0);
  EXPECT_EQ(SoundingChannels(), 2);
}

// --- Playing ---

TEST_F(SoundTest, EachStartTakesTheSoundsNextBufferAndNoOtherSoundsChannel) {
  Bytes wave = MakeWave(2.0);
  WriteBytes(HostFile("long.wav"), wave);
  int tune = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
  ASSERT_GT(tune, 0);
  ASSERT_EQ(StartSound(tune, PlayLoop, 1), 0);

  struct Case {
    int buffers, starts, sounding;
  } cases[] = {{3, 4, 3}, {3, 2, 2}, {1, 3, 1}, {5, 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buffers << " buffers, " << c.starts << " starts");
    int hit = ReadSoundFile(GamePath("long.wav").c_str(), c.buffers, -1);
    ASSERT_GT(hit, 0);
    for (int i = 0; i < c.starts; ++i) EXPECT_EQ(StartSound(hit, PlayBackground, 1), 0);
    EXPECT_EQ(SoundingChannels(), 1 + c.sounding);
    EXPECT_EQ(HaltSound(hit), 0);
    EXPECT_EQ(SoundingChannels(), 1) << "the tune must keep its own channel";
    // Released, its channels go to the next sound; the tune's stays its own.
    EXPECT_EQ(ReleaseSound(hit), 0);
  }
  EXPECT_EQ(HaltSound(tune), 0);
  EXPECT_EQ(SoundingChannels(), 0);
}

// The mixer starts with eight channels and grows as sounds take more: the
// game's three tunes, chime and hit sound take nine. Every buffer of every
// sound must be a channel that plays, on either side of each growth.
TEST_F(SoundTest, EveryBufferSoundsWhenTheBuffersAddUpPastTheMixersChannels) {
  WriteBytes(HostFile("long.wav"), MakeWave(2.0));
  int sounding = 0;
  for (int buffers : {1, 1, 1, 3, 3, 1, 5, 5}) {
    int sound = ReadSoundFile(GamePath("long.wav").c_str(), buffers, -1);
    ASSERT_GT(sound, 0);
    // Looping, so none ends however slowly this runs.
    for (int start = 0; start < buffers; ++start)
      EXPECT_EQ(StartSound(sound, PlayLoop, 1), 0);
    sounding += buffers;
    EXPECT_EQ(SoundingChannels(), sounding)
        << "channels sounding once a sound of " << buffers << " buffers was started";
  }
}

TEST_F(SoundTest, BackgroundPlaysEndButALoopGoesOnUntilHalted) {
  Bytes wave = MakeWave(0.2);
  int once = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
  int loop = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
  ASSERT_GT(once, 0);
  ASSERT_GT(loop, 0);
  ASSERT_EQ(StartSound(once, PlayBackground, 1), 0);
  ASSERT_EQ(StartSound(loop, PlayLoop, 1), 0);
  EXPECT_EQ(SoundingChannels(), 2) << "background plays return at once";

  SDL_Delay(700);  // three and a half times the sound's length
  EXPECT_EQ(SoundingChannels(), 1);
  EXPECT_EQ(HaltSound(loop), 0);
  EXPECT_EQ(SoundingChannels(), 0) << "only the loop was still sounding";
}

TEST_F(SoundTest, PlayToEndReturnsOnlyWhenTheSoundHasEnded) {
  Bytes wave = MakeWave(0.5);
  int chime = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
  ASSERT_GT(chime, 0);
  Uint32 start = SDL_GetTicks();
  ASSERT_EQ(ReturnsInTime("the sound played to its end",
                          [&] { return StartSound(chime, PlayToEnd, 1); }),
            0);
  EXPECT_GE(SDL_GetTicks() - start, 400u);
  EXPECT_EQ(SoundingChannels(), 0);
}

TEST_F(SoundTest, PlayFileSoundReplacesItsLastSound) {
  WriteBytes(HostFile("button.wav"), MakeWave(0.5));
  WriteBytes(HostFile("long.wav"), MakeWave(2.0));

  Uint32 start = SDL_GetTicks();
  ASSERT_EQ(ReturnsInTime("the file's sound played to its end",
                          [] { return PlayFileSound(GamePath("button.wav").c_str(), PlayToEnd); }),
            0);
  EXPECT_GE(SDL_GetTicks() - start, 400u);
  EXPECT_EQ(SoundingChannels(), 0);

  ASSERT_EQ(PlayFileSound(GamePath("long.wav").c_str(), PlayBackground), 0);
  ASSERT_EQ(PlayFileSound(GamePath("long.wav").c_str(), PlayBackground), 0);
  EXPECT_EQ(SoundingChannels(), 1) << "the previous call's sound must be released";

  EXPECT_EQ(PlayFileSound(GamePath("missing.wav").c_str(), PlayToEnd), -1);
  EXPECT_EQ(SoundingChannels(), 0);
}

// A tune loaded from its pack as the game loads it, started again while it
// sounds: its one buffer starts over rather than playing over itself.
TEST_F(SoundTest, ATuneFromAPackStartedTwiceSoundsOnce) {
  WriteBytes(HostFile("tune.lzs"), PackMusic(MakeWave(2.0)));
  FILE* pack = std::fopen(HostFile("tune.lzs").c_str(), "rb");
  ASSERT_NE(pack, nullptr);
  int tune = LoadMusicPack(pack);
  ASSERT_GT(tune, 0);
  EXPECT_EQ(StartSound(tune, PlayLoop, 1), 0);
  EXPECT_EQ(ReturnsInTime("the sounding tune started again at once",
                          [&] { return StartSound(tune, PlayLoop, 1); }),
            0);
  EXPECT_EQ(SoundingChannels(), 1) << "the tune plays over itself";
}

// --- The device ---

TEST(AudioDevice, OpensWhateverTheDriverAndFallsBackToDummy) {
  Bytes wave = MakeWave(1.0);
  struct Case {
    const char* driver;  // SDL_AUDIODRIVER; nullptr leaves it unset
    const char* expected;  // the driver that must be in use, if fixed
  } cases[] = {
      {nullptr, nullptr},  // a sound card here, none in CI
      {"no-such-driver", "dummy"},
      {"disk", "disk"},  // after a fallback, the device named is used again
      {"dummy", "dummy"},
  };
  ScopedEnv diskFile("SDL_DISKAUDIOFILE", HostFile("device.raw").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver ? c.driver : "(unset)");
    ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    ASSERT_TRUE(OpenAudio());
    if (c.expected) {
      EXPECT_STREQ(SDL_GetCurrentAudioDriver(), c.expected);
    }
    int handle = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
    EXPECT_GT(handle, 0);
    EXPECT_EQ(StartSound(handle, PlayBackground, 1), 0);
    EXPECT_EQ(SoundingChannels(), 1);
    CloseAudio();
  }
}

// --- What is heard, through the disk driver ---

struct Heard {
  double seconds = 0;  // from the first to the last loud sample
  double hz = 0;
  int peak = 0;
};

// Reads the left channel of 16-bit stereo at `rate`; loud means above a
// quarter of the tone's amplitude.
Heard Listen(const Bytes& raw, int rate) {
  std::vector<int> left;
  for (size_t i = 0; i + 3 < raw.size(); i += 4)
    left.push_back(static_cast<int16_t>(raw[i] | raw[i + 1] << 8));
  Heard heard;
  auto loud = [](int s) { return std::abs(s) > ToneAmplitude / 4; };
  auto first = std::find_if(left.begin(), left.end(), loud);
  auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
  if (first >= last) return heard;
  int rises = 0;
  for (auto it = first; it + 1 < last; ++it) {
    rises += *it < 0 && *(it + 1) >= 0;
    heard.peak = std::max(heard.peak, std::abs(*it));
  }
  heard.seconds = double(last - first) / rate;
  heard.hz = rises / heard.seconds;
  return heard;
}

class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetClosedWindow();
    ASSERT_TRUE(OpenAudio());
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate_, &format, &channels);
    ASSERT_EQ(format, AUDIO_S16LSB);
    ASSERT_EQ(channels, 2);
  }
  void TearDown() override { CloseAudio(); }

  // Waits until the driver has written `seconds` more of output.
  void WaitForOutput(double seconds) {
    off_t target = OutputSize() + static_cast<off_t>(seconds * rate_) * 4;
    EXPECT_TRUE(SleepUntil([&] { return OutputSize() >= target; }, PatientMs))
        << "the disk driver never wrote " << seconds << " s more";
  }
  off_t OutputSize() {
    struct stat info {};
    return stat(output_.c_str(), &info) == 0 ? info.st_size : 0;
  }
  Heard Output() {
    CloseAudio();
    return Listen(ReadBytes(output_), rate_);
  }

  std::string output_ = HostFile("heard-" + std::to_string(getpid()) + ".raw");
  ScopedEnv driver_{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv file_{"SDL_DISKAUDIOFILE", output_.c_str()};
  int rate_ = 0;
};

class DiskFormatTest : public DiskTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DiskFormatTest, ImageSoundsAsItsToneOnceAndOwnsItsData) {
  std::optional<Bytes> tone = MakeTone(GetParam(), 0.3);
  if (!tone) SKIP_UNLESS_CI("no encoder for " << GetParam() << " (sox / lame) installed");
  int handle = ReadSoundImage(tone->data(), static_cast<int>(tone->size()), -1);
  ASSERT_GT(handle, 0);
  std::fill(tone->begin(), tone->end(), 0x5A);  // the image is the caller's again

  ASSERT_EQ(ReturnsInTime("the sound played to its end",
                          [&] { return StartSound(handle, PlayToEnd, 1); }),
            0);
  WaitForOutput(0.1);
  Heard heard = Output();
  EXPECT_NEAR(heard.hz, ToneHz, ToneHz * 0.03);
  EXPECT_NEAR(heard.seconds, 0.3, 0.03);
  EXPECT_NEAR(heard.peak, ToneAmplitude, ToneAmplitude * 0.15);
}

INSTANTIATE_TEST_SUITE_P(Formats, DiskFormatTest, ::testing::Values("wav", "ogg", "mp3"));

TEST_F(DiskTest, LoopRepeatsPastItsLengthAndFallsSilentWhenHalted) {
  Bytes wave = MakeWave(0.1);
  int loop = ReadSoundImage(wave.data(), static_cast<int>(wave.size()), -1);
  ASSERT_GT(loop, 0);
  ASSERT_EQ(StartSound(loop, PlayLoop, 1), 0);
  WaitForOutput(0.5);
  ASSERT_EQ(HaltSound(loop), 0);
  off_t haltedAt = OutputSize();
  WaitForOutput(0.3);

  Bytes raw = ReadBytes(output_);
  Heard heard = Output();
  EXPECT_GE(heard.seconds, 0.4);
  EXPECT_NEAR(heard.hz, ToneHz, ToneHz * 0.03) << "the loop joins without a break in the tone";
  // Past what the file buffer and the mixer's queue held at the halt, all
  // is silence, and there is enough of it to hear a tone in.
  Bytes tail(raw.begin() + std::min<size_t>(raw.size(), haltedAt + 16384), raw.end());
  ASSERT_GE(tail.size(), static_cast<size_t>(0.15 * rate_) * 4)
      << "too little output after the halt";
  EXPECT_EQ(Listen(tail, rate_).seconds, 0);
}

// --- With the kit's window ---

// The kit on the dummy video driver, its window closed by a quit event as a
// window manager's close button would.
class ClosedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetClosedWindow();
    SetWindowCaption(OwnCaption().c_str());
    SetScreenMode(256, 160, 16, 60);
    ASSERT_EQ(StartKit(), 0);
  }
  void TearDown() override { EndKit(); }

  ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
};

TEST_F(ClosedWindowTest, PlayToEndReturnsOnceTheWindowIsClosed) {
  WriteBytes(HostFile("long.wav"), MakeWave(2.0));
  int chime = ReadSoundFile(GamePath("long.wav").c_str(), 3, -1);
  ASSERT_GT(chime, 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  ASSERT_FALSE(WindowClosed()) << "the wait itself must pump the close";

  EXPECT_EQ(StartSound(chime, PlayToEnd, 1), 0);
  EXPECT_TRUE(WindowClosed());
  EXPECT_EQ(SoundingChannels(), 1) << "it returned before the sound's end";

  EXPECT_EQ(PlayFileSound(GamePath("long.wav").c_str(), PlayToEnd), 0);
  EXPECT_EQ(SoundingChannels(), 2);
  EXPECT_EQ(PlayFileSound(GamePath("missing.wav").c_str(), PlayToEnd), -1);
}

}  // namespace
