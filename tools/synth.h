// A small chiptune synthesiser: a few voice kinds with envelopes, rendered
// into a looping stereo buffer.
#pragma once

#include <string>
#include <vector>

// Noise, Kick, Snare and Hat are drums: struck, not held, and pitchless.
enum class Wave { Square, Triangle, Saw, Sine, Noise, Kick, Snare, Hat };

struct Instrument {
    std::string name;
    Wave wave = Wave::Square;
    double duty = 0.5;       // square: the high part of each period
    double attack = 0.005;   // seconds
    double decay = 0.1;      // seconds to fall to sustain (drums: the whole ring)
    double sustain = 0.6;    // level while held, 0..1
    double release = 0.05;   // seconds to fade after the note ends
    double volume = 0.5;
    double pan = 0;          // -1 left .. 1 right
    double gate = 1.0;       // how much of its length a note is held
    double vibrato = 0;      // semitones of wobble, after a short delay
    int arpeggio = 0;        // > 0: chords are cycled through, one note per this many steps
    int echoSteps = 0;       // > 0: the score plays each note again this many steps later...
    double echoGain = 0;     // ...at this much of its velocity
};

bool IsDrum(Wave wave);

struct Note {
    int instrument;     // index into the song's instruments
    double start;       // seconds
    double length;      // seconds the note is held for (before gate)
    double frequency;   // Hz; unused by drums
    double velocity;    // 0..1
};

// A stereo buffer of a fixed length that wraps: what rings past the end
// sounds again from the start, so the loop has no seam.
struct LoopBuffer {
    int rate;
    std::vector<float> left, right;
    LoopBuffer(int rate, size_t frames) : rate(rate), left(frames, 0.0f), right(frames, 0.0f) {}
    size_t Frames() const { return left.size(); }
};

// Adds one note into the buffer.
void RenderNote(const Instrument& instrument, const Note& note, LoopBuffer& out);

// Scales the buffer so that its loudest sample stands at `peak` (0..1) of
// full scale; returns the scale applied.
double Normalise(LoopBuffer& buffer, double peak);

// The frequency of a MIDI note number (69 = A4 = 440 Hz).
double MidiFrequency(double midi);
