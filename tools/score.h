// Text scores for the synthesiser. A score is a list of lines:
//
//   tempo 140                  quarter notes a minute (a step is a sixteenth)
//   rate 22050                 samples a second
//   channels 1                 1 or 2
//   quality 0.3                Ogg Vorbis quality, -0.1..1
//   instrument NAME KIND key=value ...
//                              KIND: square triangle saw sine noise kick snare hat;
//                              keys: duty attack decay sustain release volume pan
//                              gate vibrato arpeggio echo (echo=STEPS:GAIN)
//   pattern NAME               then lines "INSTRUMENT TOKEN ...", then "end"
//   song ITEM ...              ITEM: NAME, NAME^SEMITONES, NAME*TIMES, NAME^-2*3
//
// Tokens: a note c4, f#5, bb3 (c4 is middle C); a chord c4+e4+g4; a rest r;
// a drum hit x (X accented); "-" holds the previous note longer. Each takes
// ":STEPS" (sixteenths), else the last length of that instrument in the
// pattern (4 at first). "|" checks that the instrument stands on a bar line
// (16 steps a bar). Every instrument of a pattern must reach the same length,
// a whole number of bars; an instrument may take several lines, which follow
// one another. A word starting with "#" begins a comment.
#pragma once

#include <string>
#include <vector>

#include "tools/synth.h"

constexpr int StepsPerBar = 16;

struct Song {
    double tempo = 120;
    int rate = 44100;
    int channels = 2;
    double quality = 0.3;
    std::vector<Instrument> instruments;
    std::vector<Note> notes;
    int steps = 0;  // the whole song, a whole number of bars

    double StepSeconds() const { return 15.0 / tempo; }
    // The loop's exact length in sample frames.
    size_t Frames() const;
};

// Reads a score; false with "line N: what is wrong" in `error` when it is
// not a valid score.
bool ParseScore(const std::string& text, Song& song, std::string& error);

// Plays the whole song into a loop of exactly song.Frames() frames.
LoopBuffer RenderSong(const Song& song);
