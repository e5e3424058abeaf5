// How fast music packs expand, beside memcpy and zlib's inflate of the same
// image: the shipped packs (when the build has made them) and a large
// synthetic tune packed by the build's own writer. Prints a table of rates
// and ratios after Google Benchmark's own report.
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "tools/music_pack_writer.h"

// The loader is linked in with the expander; nothing here calls it.
int ReadSoundImage(const void*, int, int) { return -1; }

namespace {

using Bytes = std::vector<uint8_t>;

// One image measured three ways: `pack` is the packed file, `image` the bytes it expands to, and
// `deflated` zlib's level-6 compression of `image`. The benchmarks read it through a pointer.
struct Subject {
    std::string name;
    Bytes pack;
    Bytes image;
    Bytes deflated;
};

// Reads the index-th 32-bit little-endian header word, from the top byte down: bytes 01 02 00 00
// give 0x0201 = 513. Index 0 is the expanded size, 1 the total size and 2 the escape value.
uint32_t HeaderField(const Bytes& pack, int index) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | pack[4 * index + i];
    return value;
}

// Appends the low `bytes` bytes of `value`, lowest first: 258 with two bytes appends 02 01.
void PutLittleEndian(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The 44-byte header of a 16-bit mono 22050 Hz RIFF WAVE file.
Bytes WaveHeader(uint32_t dataSize) {
    Bytes header{'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    PutLittleEndian(header, 36 + dataSize, 4);
    for (char c : std::string("WAVEfmt ")) header.push_back(uint8_t(c));
    PutLittleEndian(header, 16, 4);
    PutLittleEndian(header, 1, 2);  // PCM
    PutLittleEndian(header, 1, 2);  // mono
    PutLittleEndian(header, 22050, 4);
    // Byte rate is 22050 samples times 2 bytes. The next two fields are 2 bytes per frame and 16
    // bits per sample.
    PutLittleEndian(header, 44100, 4);
    PutLittleEndian(header, 2, 2);
    PutLittleEndian(header, 16, 2);
    for (char c : std::string("data")) header.push_back(uint8_t(c));
    PutLittleEndian(header, dataSize, 4);
    return header;
}

// One sample of a square, triangle or saw wave at `phase` of `period`.
int WaveSample(int shape, int phase, int period, int loudness) {
    if (shape == 0) return phase < period / 2 ? loudness : -loudness;
    // The triangle peaks at mid-period. With period 100 and loudness 1000, phase 0 gives 1000 -
    // 4000 * 50 / 100 = -1000, and phase 50 gives 1000.
    if (shape == 1) return loudness - 4 * loudness * std::abs(phase - period / 2) / period;
    // The saw climbs from -loudness at phase 0 toward +loudness at the period's end.
    return 2 * loudness * phase / period - loudness;
}

// A chiptune-like WAV of `size` bytes: eighth-second notes of one voice,
// periods up to 123 samples so one fits the packs' window. Square notes hold
// their loudness and repeat exactly; triangle and saw notes fade sample by
// sample, and every fourth note opens with noise, which no back-reference
// helps.
Bytes SyntheticTune(size_t size) {
    // The data size is what remains after the 44 header bytes, so `size` must be at least 44.
    Bytes wav = WaveHeader(uint32_t(size - 44));
    const int noteSamples = 2756;
    uint32_t noise = 12345;
    // Appends 2-byte samples while a whole one still fits, so an even `size` is filled exactly.
    for (size_t sample = 0; wav.size() + 2 <= size; ++sample) {
        size_t note = sample / noteSamples;
        int shape = int(note % 3), inNote = int(sample % noteSamples);
        // The period is 24 plus (note * 37) mod 100, so 24..123. Note 1 gives 61.
        int period = int(24 + note * 37 % 100);
        int loudness = int(2000 + note * 911 % 6000);
        // Triangle and saw notes fade linearly to zero across the note's 2756 samples.
        if (shape != 0) loudness = loudness * (noteSamples - inNote) / noteSamples;
        int value = WaveSample(shape, int(sample % period), period, loudness);
        if (note % 4 == 0 && inNote < 600) {
            // A linear congruential step. Its top 16 bits, read as signed and quartered, give the
            // noise sample.
            noise = noise * 1103515245u + 12345u;
            value = int16_t(noise >> 16) / 4;
        }
        // A negative value keeps its two's-complement low 16 bits.
        PutLittleEndian(wav, uint32_t(value), 2);
    }
    return wav;
}

Bytes Deflate(const Bytes& image) {
    // compressBound sizes the buffer for the worst case, and compress2 shrinks `size` to the bytes
    // actually written. A failure yields an empty vector.
    uLongf size = compressBound(uLong(image.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, image.data(), uLong(image.size()), 6) != Z_OK) return {};
    out.resize(size);
    return out;
}

// Expands a whole pack file; false when it is broken.
bool ExpandWhole(const Bytes& pack, Bytes& image) {
    // Refuses a file shorter than the header, or one whose total size is larger than the bytes
    // read.
    if (pack.size() < 12 || int64_t(int32_t(HeaderField(pack, 1))) > int64_t(pack.size()))
        return false;
    image.assign(HeaderField(pack, 0), 0);
    return ExpandMusicPack(pack.data(), image.data(), uint32_t(image.size()),
                           int32_t(HeaderField(pack, 1)), HeaderField(pack, 2)) == 0;
}

std::vector<Subject> ShippedPacks(const std::string& folder) {
    std::vector<Subject> subjects;
    std::error_code error;
    // The error_code form ends the loop at once on a missing folder instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".lzs") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Subject subject{entry.path().filename().string(),
                        Bytes(std::istreambuf_iterator<char>(in), {}), {}, {}};
        if (!ExpandWhole(subject.pack, subject.image)) {
            std::printf("skipping %s: not a well-formed pack\n", subject.name.c_str());
            continue;
        }
        subject.deflated = Deflate(subject.image);
        subjects.push_back(std::move(subject));
    }
    if (subjects.empty()) std::printf("no shipped packs in %s: build the assets first\n", folder.c_str());
    return subjects;
}

Subject SyntheticSubject() {
    // The 16 MiB image is packed by the build's own writer, not read from a file.
    Subject subject{"synthetic-16MiB", {}, SyntheticTune(size_t(16) << 20), {}};
    subject.pack = PackMusic(subject.image);
    subject.deflated = Deflate(subject.image);
    return subject;
}

void BenchExpand(benchmark::State& state, const Subject* subject) {
    // One output buffer is reused by every iteration. Only the last expansion is compared with the
    // image.
    Bytes image(subject->image.size());
    const Bytes& pack = subject->pack;
    for (auto _ : state) {
        int result = ExpandMusicPack(pack.data(), image.data(), uint32_t(image.size()),
                                     int32_t(HeaderField(pack, 1)), HeaderField(pack, 2));
        // DoNotOptimize and ClobberMemory stop the compiler from dropping the call or its writes
        // to `image`.
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    if (image != subject->image) state.SkipWithError("expansion differs from the image");
    // Bytes are counted on the output side, so the rate is image bytes written per second.
    state.SetBytesProcessed(int64_t(state.iterations() * image.size()));
}

void BenchMemcpy(benchmark::State& state, const Subject* subject) {
    Bytes copy(subject->image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), subject->image.data(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * copy.size()));
}

void BenchInflate(benchmark::State& state, const Subject* subject) {
    Bytes image(subject->image.size());
    for (auto _ : state) {
        // The size is reset every iteration, because uncompress overwrites it with the count it
        // wrote.
        uLongf size = uLongf(image.size());
        int result = uncompress(image.data(), &size, subject->deflated.data(),
                                uLong(subject->deflated.size()));
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    if (image != subject->image) state.SkipWithError("inflate differs from the image");
    state.SetBytesProcessed(int64_t(state.iterations() * image.size()));
}

// Google Benchmark's console report, keeping each run's output rate.
class RateKeeper : public benchmark::ConsoleReporter {
public:
    // Keyed by the registered name, such as "expand/synthetic-16MiB", which PrintRateTable
    // rebuilds from kind and subject name.
    std::map<std::string, double> bytesPerSecond;

    // Colour is used only when stdout is a terminal.
    RateKeeper() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            // Keeps only plain iteration runs, not aggregates, and only those that ran without
            // error and report a rate.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred &&
                rate != run.counters.end())
                bytesPerSecond[run.run_name.function_name] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRateTable(const std::vector<Subject>& subjects, const RateKeeper& rates) {
    std::printf("\n%-22s %9s %7s %7s %9s %9s %9s %8s %8s\n", "image", "MB", "pack%", "zlib%",
                "expand", "memcpy", "inflate", "/memcpy", "/inflate");
    for (const Subject& s : subjects) {
        auto rate = [&](const char* kind) {
            auto it = rates.bytesPerSecond.find(std::string(kind) + "/" + s.name);
            // A rate that was never kept reads as 0, so its ratios print as inf or nan.
            return it == rates.bytesPerSecond.end() ? 0.0 : it->second / 1e6;
        };
        double size = double(s.image.size());
        std::printf("%-22s %9.2f %6.1f%% %6.1f%% %9.0f %9.0f %9.0f %8.2f %8.2f\n",
                    s.name.c_str(), size / 1e6, 100.0 * s.pack.size() / size,
                    100.0 * s.deflated.size() / size, rate("expand"), rate("memcpy"),
                    rate("inflate"), rate("expand") / rate("memcpy"),
                    rate("expand") / rate("inflate"));
    }
    std::printf("(rates in MB/s of image written; ratios are expand over the other)\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The benchmarks hold pointers into `subjects`, so every subject is gathered before any
    // registration. A push_back afterwards could move them.
    std::vector<Subject> subjects = ShippedPacks(ZEMBIT_MUSIC_DIR);
    subjects.push_back(SyntheticSubject());
    for (const Subject& s : subjects) {
        benchmark::RegisterBenchmark(("expand/" + s.name).c_str(), BenchExpand, &s);
        benchmark::RegisterBenchmark(("memcpy/" + s.name).c_str(), BenchMemcpy, &s);
        benchmark::RegisterBenchmark(("inflate/" + s.name).c_str(), BenchInflate, &s);
    }
    RateKeeper rates;
    // Runs through RateKeeper, so the rates it keeps are there for the table printed next.
    benchmark::RunSpecifiedBenchmarks(&rates);
    PrintRateTable(subjects, rates);
    benchmark::Shutdown();
    return 0;
}
