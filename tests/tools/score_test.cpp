// Text scores: what they play, what they refuse, and loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/file_bytes.h"
#include "tools/score.h"

namespace {

// 120 quarter notes a minute: a step is 0.125 s, a bar 2 s.
const std::string Header =
    "tempo 120\nrate 8000\nchannels 2\n"
    "instrument lead square\n"
    "instrument arp square arpeggio=2\n"
    "instrument echoing square echo=3:0.5\n"
    "instrument kick kick\n";

Song Parse(const std::string& body) {
    Song song;
    std::string error;
    EXPECT_TRUE(ParseScore(Header + body, song, error)) << error;
    return song;
}

std::vector<Note> NotesOf(const Song& song, const std::string& instrument) {
    std::vector<Note> notes;
    for (const Note& note : song.notes)
        if (song.instruments[note.instrument].name == instrument) notes.push_back(note);
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.start < b.start || (a.start == b.start && a.frequency < b.frequency);
    });
    return notes;
}

TEST(TuneScore, NotesLandAtTheirStepsWithTheirPitches) {
    Song song = Parse(
        "pattern a\n"
        "lead a4:2 c4 f#5:4 bb3 - | r:16 |\n"  // lengths carry on; '-' holds bb3 on
        "kick x:8 X | x:16 |\n"
        "end\n"
        "song a\n");
    std::vector<Note> lead = NotesOf(song, "lead");
    ASSERT_EQ(lead.size(), 4u);
    const double expected[4][3] = {// start, length (s), Hz
                                   {0.0, 0.25, 440.0},
                                   {0.25, 0.25, 261.626},
                                   {0.5, 0.5, 739.989},
                                   {1.0, 1.0, 233.082}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(lead[i].start, expected[i][0]);
        EXPECT_DOUBLE_EQ(lead[i].length, expected[i][1]);
        EXPECT_NEAR(lead[i].frequency, expected[i][2], 0.01);
    }
    std::vector<Note> kick = NotesOf(song, "kick");
    ASSERT_EQ(kick.size(), 3u);
    EXPECT_LT(kick[0].velocity, kick[1].velocity);  // X is the accent
    EXPECT_EQ(song.steps, 32);
    EXPECT_EQ(song.Frames(), 4u * 8000u);
}

TEST(TuneScore, ChordsArpeggiosEchoesAndTheSongOrder) {
    Song song = Parse(
        "pattern p\n"
        "lead c4+e4+g4:16\n"
        "arp c4+e4+g4:8 r:8\n"
        "echoing a4:16\n"
        "end\n"
        "song p p^12*2\n");  // then twice an octave up
    EXPECT_EQ(song.steps, 48);
    std::vector<Note> lead = NotesOf(song, "lead");
    ASSERT_EQ(lead.size(), 9u);  // a chord is its notes at once
    EXPECT_DOUBLE_EQ(lead[0].start, lead[2].start);
    EXPECT_NEAR(lead[3].frequency, 2 * lead[0].frequency, 1e-9);

    // On an arpeggio voice the chord is cycled, one note every 2 steps.
    std::vector<Note> arp = NotesOf(song, "arp");
    ASSERT_EQ(arp.size(), 12u);
    EXPECT_DOUBLE_EQ(arp[1].start - arp[0].start, 0.25);
    EXPECT_NEAR(arp[3].frequency, arp[0].frequency, 1e-9);  // round again to c4
    EXPECT_GT(arp[1].frequency, arp[0].frequency);

    // An echo sounds 3 steps later at half the velocity.
    std::vector<Note> echoing = NotesOf(song, "echoing");
    ASSERT_EQ(echoing.size(), 6u);
    EXPECT_DOUBLE_EQ(echoing[1].start - echoing[0].start, 3 * 0.125);
    EXPECT_DOUBLE_EQ(echoing[1].velocity, echoing[0].velocity * 0.5);
}

TEST(TuneScore, MistakesAreRefusedWithTheirLine) {
    struct Case {
        const char* body;
        const char* expected;  // part of the error
    };
    const Case cases[] = {
        {"pattern a\nlead c4:6 | c4:10 |\nend\nsong a\n", "line 9: bar line"},
        {"pattern a\nlead c4:16\nkick x:8\nend\nsong a\n", "line 11: pattern a"},
        {"pattern a\nlead c4:12\nend\nsong a\n", "not whole bars"},
        {"pattern a\nbass c4:16\nend\nsong a\n", "line 9: no such instrument"},
        {"pattern a\nlead h4:16\nend\nsong a\n", "not a note"},
        {"pattern a\nlead c:16\nend\nsong a\n", "not a note"},
        {"pattern a\nkick c4:16\nend\nsong a\n", "drums take x"},
        {"pattern a\nlead x:16\nend\nsong a\n", "drums take x"},
        {"pattern a\nlead c4:0 c4:16\nend\nsong a\n", "bad length"},
        {"pattern a\nlead - c4:16\nend\nsong a\n", "nothing to hold"},
        {"pattern a\nlead c4:16\nend\nsong b\n", "no such pattern"},
        {"pattern a\nlead c4:16\nend\nsong a*x\n", "bad repeat"},
        {"pattern a\nlead c4:16\n", "no end"},
        {"pattern a\nlead c4:16\nend\n", "no song"},
        {"instrument pad organ\n", "no such instrument kind"},
        {"instrument pad square wobble=3\n", "no such parameter"},
        {"tempo fast\n", "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Song song;
        std::string error;
        EXPECT_FALSE(ParseScore(Header + c.body, song, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(TuneScore, CommentsDoNotEatSharps) {
    Song song = Parse("pattern a  # the only one\nlead f#4:16 # a sharp, then a comment\nend\nsong a\n");
    ASSERT_EQ(song.notes.size(), 1u);
    EXPECT_NEAR(song.notes[0].frequency, 369.994, 0.01);
}

TEST(TuneScore, WhatRingsPastTheEndSoundsAtTheStart) {
    // One note on the last step, with a long release: its tail wraps round,
    // so the loop goes on without a break.
    Song song = Parse(
        "instrument long square release=0.5\n"
        "pattern a\nlong r:15 a4:1\nend\nsong a\n");
    LoopBuffer buffer = RenderSong(song);
    ASSERT_EQ(buffer.Frames(), 2u * 8000u);
    auto loudness = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += std::abs(buffer.left[i]);
        return sum / double(to - from);
    };
    EXPECT_GT(loudness(0, 800), 0.01);         // the tail, wrapped
    EXPECT_EQ(loudness(6000, 14000), 0.0);     // silence between
    EXPECT_GT(loudness(15000, 16000), 0.05);   // the note itself
}

TEST(TuneScore, NormaliseSetsThePeak) {
    LoopBuffer buffer(8000, 4);
    buffer.left = {0.1f, -2.0f, 0.5f, 0.0f};
    buffer.right = {1.0f, 0.0f, 0.0f, 0.25f};
    Normalise(buffer, 0.708);
    EXPECT_FLOAT_EQ(buffer.left[1], -0.708f);
    EXPECT_FLOAT_EQ(buffer.right[0], 0.354f);
}

TEST(TuneScore, TheGamesTunesLoopInWholeBarsAndLastLongEnough) {
    struct Case {
        const char* file;
        double atLeastSeconds;
        int channels;
    };
    // The staff roll runs about 31 s and must not hear its tune loop.
    const Case cases[] = {{"title.txt", 8, 1}, {"play.txt", 20, 2}, {"staffroll.txt", 35, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> text;
        ASSERT_TRUE(ReadFileBytes(std::string(ZEMBIT_TUNE_DIR) + "/" + c.file, text));
        Song song;
        std::string error;
        ASSERT_TRUE(ParseScore(std::string(text.begin(), text.end()), song, error)) << error;
        EXPECT_EQ(song.steps % StepsPerBar, 0);
        EXPECT_GE(double(song.Frames()) / song.rate, c.atLeastSeconds);
        EXPECT_EQ(song.channels, c.channels);
        // A bar is a whole number of frames, so bar lines never drift.
        double barFrames = StepsPerBar * song.StepSeconds() * song.rate;
        EXPECT_NEAR(barFrames, std::round(barFrames), 1e-6);
    }
}

}  // namespace
