// Sound on SDL2_mixer. Every sound is decoded whole into a Mix_Chunk when it
// is loaded, and each of its playback buffers is a mixer channel of its own,
// so plays of one sound overlap and never take another sound's channel.
// Ogg Vorbis is decoded here with vorbisfile, WAV and MP3 by the mixer.
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/mman.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// 44.1 kHz stereo in 1024-frame buffers: a hit reaches the device within
// about 23 ms, and the buffer is still large enough not to starve when a
// frame takes long.
constexpr int AudioFrequency = 44100;
constexpr int AudioChannels = 2;
constexpr int AudioBufferFrames = 1024;

constexpr size_t MaxSounds = 4096;
constexpr int MaxBuffers = 32;
// The most a decoded Ogg may take, conversion room included: ten minutes
// of 48 kHz stereo twice over, and far below what an int length holds, so
// a forged length in a damaged file cannot ask for more.
constexpr Uint64 MaxDecodedBytes = Uint64(1) << 28;
constexpr size_t HugePage = size_t(2) << 20;

struct Sound {
  Mix_Chunk* chunk = nullptr;
  std::vector<int> channels;  // one mixer channel per playback buffer
  size_t nextBuffer = 0;
};

bool audioOpen = false;
std::map<int, Sound> sounds;
// Handles only grow, so a released handle never names a later sound.
int lastHandle = 0;
// Channels that once belonged to a released sound, ready for the next one.
std::vector<int> freeChannels;
int channelsTaken = 0;
// The sound PlayFileSound loaded last; released by its next call.
int fileSound = 0;

bool TryOpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(AudioFrequency, MIX_DEFAULT_FORMAT, AudioChannels,
                    AudioBufferFrames) == 0)
    return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

// Without a sound card or server the game must still run, silent but with
// every sound keeping its length. The environment's SDL_AUDIODRIVER would
// win over an ordinary hint, hence the override, dropped once the device is
// open so the next open tries the real device again.
bool OpenDummyMixer() {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  bool opened = TryOpenMixer();
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return opened;
}

// Only the three formats the game ships; the mixer would also take MIDI or
// tracker modules, and garbage can pass for one of those.
bool IsKnownSoundFormat(const unsigned char* head, size_t size) {
  bool wave = size >= 12 && std::memcmp(head, "RIFF", 4) == 0 &&
              std::memcmp(head + 8, "WAVE", 4) == 0;
  bool ogg = size >= 4 && std::memcmp(head, "OggS", 4) == 0;
  bool id3 = size >= 3 && std::memcmp(head, "ID3", 3) == 0;
  bool mp3Frame = size >= 2 && head[0] == 0xFF && (head[1] & 0xE6) == 0xE2;
  return wave || ogg || id3 || mp3Frame;
}

// --- Ogg Vorbis ---
// The mixer's own Ogg loader grows its buffer step by step as it decodes,
// and the page faults cost more than the decoding. Here the stream's exact
// length is known first, and the samples go into one buffer of that size.

size_t ReadSource(void* to, size_t size, size_t count, void* source) {
  return SDL_RWread(static_cast<SDL_RWops*>(source), to, size, count);
}

// vorbisfile passes the C library's SEEK_* values, which equal RW_SEEK_*.
int SeekSource(void* source, ogg_int64_t offset, int whence) {
  return SDL_RWseek(static_cast<SDL_RWops*>(source), offset, whence) < 0 ? -1 : 0;
}

long TellSource(void* source) {
  return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(source)));
}

// The source is closed by DecodeSound, never by vorbisfile.
const ov_callbacks SourceCallbacks = {ReadSource, SeekSource, nullptr, TellSource};

// Reads exactly `size` bytes of 16-bit samples in the machine's order;
// false when the stream is damaged, holds fewer samples, or has bytes that
// no complete page covers (a file cut short ends inside a page).
bool ReadWholeStream(OggVorbis_File& vorbis, Uint8* to, int size, Sint64 sourceSize) {
  const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN;
  int link = 0;
  for (int done = 0; done < size;) {
    long got = ov_read(&vorbis, reinterpret_cast<char*>(to + done), size - done, bigEndian,
                       2, 1, &link);
    if (got <= 0) return false;
    done += static_cast<int>(got);
  }
  return ov_raw_tell(&vorbis) == sourceSize;
}

// Room for `size` bytes of decoded samples, its whole 2 MiB stretches in
// huge pages where the system offers them: faulting in megabytes of fresh
// memory 4 KiB at a time costs more than decoding into it on a virtual
// machine. Freed by SDL_free, which is the C library's free, as the kit
// never replaces SDL's memory functions.
Uint8* AllocateSamples(size_t size) {
  void* samples = nullptr;
  if (posix_memalign(&samples, HugePage, size) != 0) return nullptr;
  // Only advice: where it is refused, the pages are small as ever.
  if (size >= HugePage) madvise(samples, size / HugePage * HugePage, MADV_HUGEPAGE);
  return static_cast<Uint8*>(samples);
}

// A chunk that owns `samples` (from AllocateSamples), so Mix_FreeChunk
// frees both; nullptr, with the samples freed, when the mixer refuses it.
Mix_Chunk* ChunkOwning(Uint8* samples, int size) {
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples, static_cast<Uint32>(size));
  if (!chunk) {
    SDL_free(samples);
    return nullptr;
  }
  chunk->allocated = 1;
  return chunk;
}

// Readies `convert` to take the stream's frames of 16-bit samples to the
// device's format, with a buffer that holds them all; false when there are
// none or too many, or no conversion exists.
bool PrepareConversion(const vorbis_info& info, ogg_int64_t frames, SDL_AudioCVT& convert) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (frames <= 0 || Uint64(frames) > MaxDecodedBytes ||
      !Mix_QuerySpec(&rate, &format, &channels) ||
      SDL_BuildAudioCVT(&convert, AUDIO_S16SYS, Uint8(info.channels), int(info.rate), format,
                        Uint8(channels), rate) < 0)
    return false;
  Uint64 bytes = Uint64(frames) * Uint64(info.channels) * 2;
  if (bytes > MaxDecodedBytes / Uint64(convert.len_mult)) return false;
  convert.len = static_cast<int>(bytes);
  convert.buf = AllocateSamples(size_t(bytes) * size_t(convert.len_mult));
  return convert.buf != nullptr;
}

// The open stream decoded whole and converted to the device's format;
// nullptr when it cannot be.
Mix_Chunk* DecodeVorbis(OggVorbis_File& vorbis, Sint64 sourceSize) {
  vorbis_info* info = ov_info(&vorbis, -1);
  SDL_AudioCVT convert;
  // One link only: a chained stream may change its rate or channels.
  if (!info || ov_streams(&vorbis) != 1 ||
      !PrepareConversion(*info, ov_pcm_total(&vorbis, -1), convert))
    return nullptr;
  if (!ReadWholeStream(vorbis, convert.buf, convert.len, sourceSize) ||
      SDL_ConvertAudio(&convert) != 0) {
    SDL_free(convert.buf);
    return nullptr;
  }
  return ChunkOwning(convert.buf, convert.len_cvt);
}

// Decodes an Ogg Vorbis file from `source`, which it closes; nullptr when it
// is damaged or cut short.
Mix_Chunk* DecodeOggFile(SDL_RWops* source) {
  Mix_Chunk* chunk = nullptr;
  OggVorbis_File vorbis;
  // A failed open clears `vorbis` itself.
  if (ov_open_callbacks(source, &vorbis, nullptr, 0, SourceCallbacks) == 0) {
    chunk = DecodeVorbis(vorbis, SDL_RWsize(source));
    ov_clear(&vorbis);
  }
  SDL_RWclose(source);
  return chunk;
}

// --- Loading ---

// Decodes a whole sound file from `source`, which it closes; nullptr when the
// content is no sound of a known format.
Mix_Chunk* DecodeSound(SDL_RWops* source) {
  if (!source) return nullptr;
  unsigned char head[12] = {};
  size_t got = SDL_RWread(source, head, 1, sizeof head);
  if (!IsKnownSoundFormat(head, got) || SDL_RWseek(source, 0, RW_SEEK_SET) != 0) {
    SDL_RWclose(source);
    return nullptr;
  }
  if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) return DecodeOggFile(source);
  return Mix_LoadWAV_RW(source, 1);
}

// A mixer channel that no sound owns; -1 when the mixer cannot grow.
int TakeChannel() {
  if (!freeChannels.empty()) {
    int channel = freeChannels.back();
    freeChannels.pop_back();
    return channel;
  }
  // Doubling keeps the mixer's reallocations few when many sounds load.
  int allocated = Mix_AllocateChannels(-1);
  if (channelsTaken >= allocated &&
      Mix_AllocateChannels(std::max(8, 2 * allocated)) <= channelsTaken)
    return -1;
  return channelsTaken++;
}

void FreeSound(Sound& sound) {
  for (int channel : sound.channels) {
    Mix_HaltChannel(channel);
    freeChannels.push_back(channel);
  }
  Mix_FreeChunk(sound.chunk);
}

bool CanLoad() { return audioOpen && sounds.size() < MaxSounds; }

// Files the chunk under a new handle with its own `buffers` channels; -1 (and
// the chunk freed) when there is no chunk or no channel for it.
int AddSound(Mix_Chunk* chunk, int buffers) {
  if (!chunk) return -1;
  Sound sound;
  sound.chunk = chunk;
  while (static_cast<int>(sound.channels.size()) < buffers) {
    int channel = TakeChannel();
    if (channel < 0) {
      FreeSound(sound);
      return -1;
    }
    sound.channels.push_back(channel);
  }
  sounds[++lastHandle] = sound;
  return lastHandle;
}

Sound* FindSound(int handle) {
  auto found = sounds.find(handle);
  return found == sounds.end() ? nullptr : &found->second;
}

void WaitWhileSounding(int channel) {
  while (Mix_Playing(channel) && !WindowClosed()) {
    PumpEventsOnce();
    SDL_Delay(1);
  }
}

}  // namespace

bool OpenAudio() {
  if (audioOpen) return true;
  audioOpen = TryOpenMixer() || OpenDummyMixer();
  if (audioOpen) Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  return audioOpen;
}

void CloseAudio() {
  if (!audioOpen) return;
  for (auto& entry : sounds) FreeSound(entry.second);
  sounds.clear();
  freeChannels.clear();
  channelsTaken = 0;
  fileSound = 0;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioOpen = false;
}

int ReadSoundFile(const char* path, int buffers, int /*options*/) {
  if (!path || !CanLoad()) return -1;
  SDL_RWops* file = SDL_RWFromFile(HostPath(path).c_str(), "rb");
  return AddSound(DecodeSound(file), std::clamp(buffers, 1, MaxBuffers));
}

int ReadSoundImage(const void* image, int size, int /*options*/) {
  if (!image || size <= 0 || !CanLoad()) return -1;
  return AddSound(DecodeSound(SDL_RWFromConstMem(image, size)), 1);
}

// The mixer keeps no position for a stopped channel, so every play starts
// from the top whatever fromTop asks.
int StartSound(int handle, int type, int /*fromTop*/) {
  Sound* sound = FindSound(handle);
  if (!sound || (type != PlayToEnd && type != PlayBackground && type != PlayLoop))
    return -1;
  int channel = sound->channels[sound->nextBuffer];
  sound->nextBuffer = (sound->nextBuffer + 1) % sound->channels.size();
  // Playing on a sounding channel cuts it off and starts again from the top.
  if (Mix_PlayChannel(channel, sound->chunk, type == PlayLoop ? -1 : 0) < 0)
    return -1;
  if (type == PlayToEnd) WaitWhileSounding(channel);
  return 0;
}

int HaltSound(int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  for (int channel : sound->channels) Mix_HaltChannel(channel);
  return 0;
}

int PlayFileSound(const char* path, int type) {
  ReleaseSound(fileSound);
  fileSound = ReadSoundFile(path, 1, -1);
  if (fileSound < 0) return -1;
  return StartSound(fileSound, type, 1);
}

int ReleaseSound(int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  FreeSound(*sound);
  sounds.erase(handle);
  return 0;
}
