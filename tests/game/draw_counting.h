// Test helpers over the game's random source: seeds chosen by what their
// first draws give, and the number of draws an operation took.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "game/game.h"

namespace drawtest {

constexpr uint32_t NoSeed = UINT32_MAX;

// The first seed from 0 up after which `wanted` (making its own draws)
// holds; NoSeed when none below the limit does.
inline uint32_t FindSeed(const std::function<bool()>& wanted, uint32_t limit = 1u << 22) {
    for (uint32_t seed = 0; seed < limit; seed++) {
        SeedRandom(seed);
        if (wanted()) return seed;
    }
    return NoSeed;
}

// For each wanted draw value, a seed whose first draw is that value; one
// pass over the seeds serves them all. Values never met are left out.
inline std::map<int, uint32_t> SeedsForFirstDraws(const std::set<int>& wanted) {
    std::map<int, uint32_t> seeds;
    for (uint32_t seed = 0; seed < (1u << 22) && seeds.size() < wanted.size(); seed++) {
        SeedRandom(seed);
        int draw = DrawRandom();
        if (wanted.count(draw) && !seeds.count(draw)) seeds[draw] = seed;
    }
    return seeds;
}

// The first `count` draws after SeedRandom(seed).
inline std::vector<int> ReferenceDraws(uint32_t seed, int count) {
    SeedRandom(seed);
    std::vector<int> draws(count);
    for (int& draw : draws) draw = DrawRandom();
    return draws;
}

// How many draws the generator has taken since SeedRandom(seed), found by
// matching its next four draws in a reference copy; -1 beyond `limit`.
// Leaves the generator as SeedRandom(seed) does.
inline int DrawsSince(uint32_t seed, int limit = 20000) {
    int next[4];
    for (int& draw : next) draw = DrawRandom();
    std::vector<int> reference = ReferenceDraws(seed, limit + 4);
    SeedRandom(seed);
    for (int n = 0; n <= limit; n++)
        if (std::equal(next, next + 4, reference.begin() + n)) return n;
    return -1;
}

}  // namespace drawtest
