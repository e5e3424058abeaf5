#include "tools/music_pack_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr int MinMatch = 4;  // a reference costs 3 bytes: shorter ones save nothing
constexpr int HashBits = 16;

uint32_t HashAt(const std::vector<uint8_t>& image, size_t pos) {
    uint32_t word = image[pos] | image[pos + 1] << 8 | image[pos + 2] << 16 |
                    uint32_t(image[pos + 3]) << 24;
    return (word * 2654435761u) >> (32 - HashBits);
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// Recent positions by the hash of their first four bytes. The window is only
// 254 bytes, so a ring of 256 links is all the chain memory needed.
struct MatchFinder {
    std::vector<int> head = std::vector<int>(1 << HashBits, -1);
    std::array<int, 256> previous{};

    void Insert(const std::vector<uint8_t>& image, size_t pos) {
        if (pos + MinMatch > image.size()) return;
        uint32_t hash = HashAt(image, pos);
        previous[pos & 255] = head[hash];
        head[hash] = int(pos);
    }
};

struct Match {
    int distance = 0;
    int length = 0;
};

Match LongestMatch(const MatchFinder& finder, const std::vector<uint8_t>& image, size_t pos) {
    Match best;
    if (pos + MinMatch > image.size()) return best;
    size_t room = image.size() - pos;
    int candidate = finder.head[HashAt(image, pos)];
    while (candidate >= 0 && pos - candidate <= size_t(PackMaxDistance)) {
        int distance = int(pos - candidate);
        // Length may never exceed distance, so a near candidate caps itself.
        size_t limit = std::min<size_t>({room, size_t(PackMaxLength), size_t(distance)});
        if (limit > size_t(best.length)) {
            size_t length = 0;
            while (length < limit && image[candidate + length] == image[pos + length]) ++length;
            if (length > size_t(best.length)) best = {distance, int(length)};
            if (best.length == PackMaxLength || length == room) break;
        }
        candidate = finder.previous[candidate & 255];
    }
    if (best.length < MinMatch) best = {};
    return best;
}

void PutReference(std::vector<uint8_t>& out, uint8_t escape, Match match) {
    // Codes skip the escape value: below it a code is the distance itself.
    int code = match.distance < escape ? match.distance : match.distance + 1;
    out.push_back(escape);
    out.push_back(uint8_t(code));
    out.push_back(uint8_t(match.length));
}

// Literals, doubled escapes and references for the whole image, greedily
// taking the longest reference wherever one pays.
void PutPayload(std::vector<uint8_t>& out, const std::vector<uint8_t>& image, uint8_t escape) {
    MatchFinder finder;
    size_t pos = 0;
    while (pos < image.size()) {
        Match match = LongestMatch(finder, image, pos);
        if (match.length > 0) {
            PutReference(out, escape, match);
            for (int i = 0; i < match.length; ++i) finder.Insert(image, pos + i);
            pos += match.length;
            continue;
        }
        out.push_back(image[pos]);
        if (image[pos] == escape) out.push_back(escape);
        finder.Insert(image, pos);
        ++pos;
    }
}

}  // namespace

uint8_t LeastFrequentByte(const std::vector<uint8_t>& image) {
    std::array<size_t, 256> counts{};
    for (uint8_t b : image) ++counts[b];
    int least = 0;
    for (int value = 1; value < 256; ++value)
        if (counts[value] < counts[least]) least = value;
    return uint8_t(least);
}

std::vector<uint8_t> PackMusic(const std::vector<uint8_t>& image, int forcedEscape) {
    uint8_t escape = forcedEscape >= 0 && forcedEscape <= 255 ? uint8_t(forcedEscape)
                                                              : LeastFrequentByte(image);
    std::vector<uint8_t> out;
    out.reserve(image.size() + image.size() / 64 + 16);
    PutLittleEndian(out, uint32_t(image.size()));
    PutLittleEndian(out, 0);  // total size, known at the end
    PutLittleEndian(out, escape);
    PutPayload(out, image, escape);
    uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(total >> (8 * i));
    return out;
}
