/*
 * Reads a line-based text score into a Song and renders it. ParseScore passes each line, stripped
 * of comments, to a Parser that stores instruments straight into the Song, keeps named patterns of
 * per-instrument events and a list of pattern uses, and only in Finish flattens that list into
 * notes timed in seconds. Errors travel as a thrown Failure, which ParseScore turns into a
 * message, with the line number when a line caused it. RenderSong then draws every note into a
 * buffer Song::Frames long.
 */
#include "tools/score.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// One token of a pattern line, placed in steps from the pattern's start.
struct Event {
    // Start and length in steps from the pattern's start; a "-" token lengthens the last event
    // instead of adding one.
    int step = 0;
    int length = 0;
    std::vector<int> midi;  // empty for a drum hit
    // Token sets 1.0 only for a capital X drum hit; notes and lower-case x stay at 0.8.
    double velocity = 0.8;
};

struct Pattern {
    std::map<int, std::vector<Event>> events;  // by instrument
    // Each instrument's running step position, which Token advances; EndPattern wants them all
    // equal and a whole number of bars.
    std::map<int, int> lengths;                // steps written, by instrument
};

struct SongItem {
    // Points into Parser::patterns_, a std::map whose elements keep their addresses as more
    // patterns are added.
    const Pattern* pattern;
    int transpose;
};

class Failure {
public:
    explicit Failure(std::string what) : what_(std::move(what)) {}
    const std::string& What() const { return what_; }

private:
    std::string what_;
};

// Succeeds only when strtol consumes the whole text: "12" passes, "12a" and "" fail.
bool ParseInt(const std::string& text, int& value) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end) return false;
    value = int(v);
    return true;
}

bool ParseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && !*end;
}

double Number(const std::string& text) {
    double value;
    if (!ParseNumber(text, value)) throw Failure("not a number: " + text);
    return value;
}

// "c4" -> 60, "f#5" -> 78, "bb3" -> 58.
int MidiNote(const std::string& name) {
    static const int offsets[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') throw Failure("not a note: " + name);
    int midi = offsets[name[0] - 'a'];
    size_t at = 1;
    if (name[at] == '#') ++midi, ++at;
    else if (name[at] == 'b' && at + 1 < name.size()) --midi, ++at;
    int octave;
    if (!ParseInt(name.substr(at), octave)) throw Failure("not a note: " + name);
    // Octave -1 starts at MIDI 0: f#5 is 5 + 1 + 12 * 6 = 78, bb3 is 11 - 1 + 12 * 4 = 58.
    return midi + 12 * (octave + 1);
}

// "c4+e4+g4" -> its notes; a single note is a chord of one.
std::vector<int> Chord(const std::string& text) {
    std::vector<int> notes;
    // Splits at each '+'; running to from == size lets a trailing '+' or empty text yield an empty
    // name, which MidiNote rejects.
    for (size_t from = 0; from <= text.size();) {
        size_t plus = std::min(text.find('+', from), text.size());
        notes.push_back(MidiNote(text.substr(from, plus - from)));
        from = plus + 1;
    }
    return notes;
}

Wave WaveNamed(const std::string& kind) {
    static const std::map<std::string, Wave> kinds = {
        {"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
        {"sine", Wave::Sine},     {"noise", Wave::Noise},       {"kick", Wave::Kick},
        {"snare", Wave::Snare},   {"hat", Wave::Hat}};
    auto found = kinds.find(kind);
    if (found == kinds.end()) throw Failure("no such instrument kind: " + kind);
    return found->second;
}

// echo and arpeggio have their own formats; every other key maps through a table of pointers to
// Instrument's double members. For example "echo=4:0.5" sets echoSteps 4 and echoGain 0.5.
void SetParameter(Instrument& in, const std::string& key, const std::string& value) {
    if (key == "echo") {
        size_t colon = value.find(':');
        if (colon == std::string::npos || !ParseInt(value.substr(0, colon), in.echoSteps))
            throw Failure("echo wants STEPS:GAIN");
        in.echoGain = Number(value.substr(colon + 1));
        return;
    }
    if (key == "arpeggio") {
        // AddEvent steps through a chord by this many steps, so zero could never advance.
        if (!ParseInt(value, in.arpeggio) || in.arpeggio < 1) throw Failure("arpeggio wants steps");
        return;
    }
    static const std::map<std::string, double Instrument::*> numbers = {
        {"duty", &Instrument::duty},       {"attack", &Instrument::attack},
        {"decay", &Instrument::decay},     {"sustain", &Instrument::sustain},
        {"release", &Instrument::release}, {"volume", &Instrument::volume},
        {"pan", &Instrument::pan},         {"gate", &Instrument::gate},
        {"vibrato", &Instrument::vibrato}};
    auto found = numbers.find(key);
    if (found == numbers.end()) throw Failure("no such parameter: " + key);
    in.*(found->second) = Number(value);
}

// Holds the state between lines: while open_ is set every line is either end or an instrument's
// tokens, and lastLength_ carries each instrument's last token length within the open pattern.
class Parser {
public:
    explicit Parser(Song& song) : song_(song) {}

    void Line(std::istringstream& words);
    void Finish();

private:
    int InstrumentNamed(const std::string& name) const;
    void DefineInstrument(std::istringstream& words);
    void PatternLine(const std::string& name, std::istringstream& words);
    void Token(int instrument, const std::string& token);
    void EndPattern();
    void SongItems(std::istringstream& words);
    void AddEvent(int instrument, const SongItem& item, int at, const Event& event);

    Song& song_;
    std::map<std::string, Pattern> patterns_;
    std::vector<SongItem> items_;
    Pattern* open_ = nullptr;     // the pattern being written
    std::string openName_;
    std::map<int, int> lastLength_;
};

// A linear search by name, so an instrument must be defined before a pattern line uses it; with
// duplicate names the first wins.
int Parser::InstrumentNamed(const std::string& name) const {
    for (size_t i = 0; i < song_.instruments.size(); ++i)
        if (song_.instruments[i].name == name) return int(i);
    throw Failure("no such instrument: " + name);
}

void Parser::DefineInstrument(std::istringstream& words) {
    Instrument in;
    std::string kind, setting;
    // A line such as "instrument lead square duty=0.25 volume=0.6": name, kind, then key=value
    // settings.
    if (!(words >> in.name >> kind)) throw Failure("instrument wants NAME KIND");
    in.wave = WaveNamed(kind);
    while (words >> setting) {
        size_t equals = setting.find('=');
        if (equals == std::string::npos) throw Failure("want key=value: " + setting);
        SetParameter(in, setting.substr(0, equals), setting.substr(equals + 1));
    }
    song_.instruments.push_back(in);
}

void Parser::Token(int instrument, const std::string& token) {
    // A reference, so each token moves the instrument's position on: "c4:2 - e4" gives c4 at 0
    // held to length 4, then e4 at 4 with the carried length 2, ending at 6.
    int& at = open_->lengths[instrument];
    if (token == "|") {
        if (at % StepsPerBar) throw Failure("bar line at step " + std::to_string(at) + ", not on a bar");
        return;
    }
    size_t colon = token.find(':');
    std::string head = token.substr(0, colon);
    // Without ":N" a token reuses this instrument's last length in the pattern, or 4 at its start.
    int length = lastLength_.count(instrument) ? lastLength_[instrument] : 4;
    if (colon != std::string::npos && (!ParseInt(token.substr(colon + 1), length) || length < 1))
        throw Failure("bad length: " + token);
    lastLength_[instrument] = length;
    std::vector<Event>& events = open_->events[instrument];
    if (head == "-") {
        // A hold must follow the last event directly, so after a rest there is nothing to hold.
        if (events.empty() || events.back().step + events.back().length != at)
            throw Failure("nothing to hold");
        events.back().length += length;
    } else if (head != "r") {
        bool drum = IsDrum(song_.instruments[instrument].wave);
        if (drum != (head == "x" || head == "X")) throw Failure("drums take x, others notes: " + head);
        events.push_back({at, length, drum ? std::vector<int>() : Chord(head), head == "X" ? 1.0 : 0.8});
    }
    at += length;
}

void Parser::PatternLine(const std::string& name, std::istringstream& words) {
    int instrument = InstrumentNamed(name);
    // A second line for the same instrument carries on from where the first stopped, as the
    // position lives in lengths.
    open_->lengths[instrument];  // a line with no tokens still counts
    std::string token;
    while (words >> token) Token(instrument, token);
}

// A pattern with no lines keeps length at -1 and fails the whole-bar check.
void Parser::EndPattern() {
    int length = -1;
    for (const auto& [instrument, steps] : open_->lengths) {
        if (length >= 0 && steps != length)
            throw Failure("pattern " + openName_ + ": " + song_.instruments[instrument].name +
                          " has " + std::to_string(steps) + " steps, others " + std::to_string(length));
        length = steps;
    }
    if (length <= 0 || length % StepsPerBar) throw Failure("pattern " + openName_ + " is not whole bars");
    open_ = nullptr;
}

// Each word is NAME, NAME^T, NAME*N or NAME^T*N: "verse^2*3" adds verse raised two semitones three
// times, and a repeat of 0 or less adds nothing. Patterns must already be written when named.
void Parser::SongItems(std::istringstream& words) {
    std::string item;
    while (words >> item) {
        SongItem entry{nullptr, 0};
        int times = 1;
        size_t star = item.find('*');
        if (star != std::string::npos && !ParseInt(item.substr(star + 1), times))
            throw Failure("bad repeat: " + item);
        std::string name = item.substr(0, star);
        size_t caret = name.find('^');
        if (caret != std::string::npos && !ParseInt(name.substr(caret + 1), entry.transpose))
            throw Failure("bad transposition: " + item);
        auto found = patterns_.find(name.substr(0, caret));
        if (found == patterns_.end()) throw Failure("no such pattern: " + item);
        entry.pattern = &found->second;
        for (int i = 0; i < times; ++i) items_.push_back(entry);
    }
}

// A keyword missing its value falls through to the final error, and words after a setting's value
// are ignored.
void Parser::Line(std::istringstream& words) {
    std::string first;
    if (!(words >> first)) return;
    if (open_) {
        if (first == "end") EndPattern();
        else PatternLine(first, words);
        return;
    }
    std::string value;
    if (first == "tempo" && words >> value) song_.tempo = Number(value);
    else if (first == "rate" && words >> value) song_.rate = int(Number(value));
    else if (first == "channels" && words >> value) song_.channels = int(Number(value));
    else if (first == "quality" && words >> value) song_.quality = Number(value);
    else if (first == "instrument") DefineInstrument(words);
    else if (first == "song") SongItems(words);
    else if (first == "pattern" && words >> openName_) {
        if (patterns_.count(openName_)) throw Failure("pattern " + openName_ + " written twice");
        // lastLength_ is cleared so every pattern starts again at the default length.
        open_ = &patterns_[openName_];
        lastLength_.clear();
    } else throw Failure("cannot read: " + first);
}

// Turns one event into notes timed in seconds at the song's step length, adding for an echo voice
// a copy echoSteps later at velocity times echoGain; drum hits get frequency 0.
void Parser::AddEvent(int instrument, const SongItem& item, int at, const Event& event) {
    const Instrument& in = song_.instruments[instrument];
    const double step = song_.StepSeconds();
    auto add = [&](int start, int length, double frequency, double velocity) {
        song_.notes.push_back({instrument, start * step, length * step, frequency, velocity});
        if (in.echoSteps > 0)
            song_.notes.push_back({instrument, (start + in.echoSteps) * step, length * step, frequency,
                                   velocity * in.echoGain});
    };
    if (event.midi.empty()) {
        add(at + event.step, event.length, 0, event.velocity);
        return;
    }
    // With arpeggio 2, c4+e4+g4 lasting 5 steps plays c4 at 0, e4 at 2 and g4 at 4, the last cut
    // to 1 step.
    if (in.arpeggio > 0 && event.midi.size() > 1) {
        // A chord on an arpeggio voice: its notes one after another, round and round.
        for (int t = 0, i = 0; t < event.length; t += in.arpeggio, ++i)
            add(at + event.step + t, std::min(in.arpeggio, event.length - t),
                MidiFrequency(event.midi[i % event.midi.size()] + item.transpose), event.velocity);
        return;
    }
    for (int midi : event.midi)
        add(at + event.step, event.length, MidiFrequency(midi + item.transpose), event.velocity);
}

// Notes are only timed here, after every setting line has been read.
void Parser::Finish() {
    if (open_) throw Failure("pattern " + openName_ + " has no end");
    if (items_.empty()) throw Failure("no song");
    if (song_.tempo <= 0 || song_.rate < 8000 || (song_.channels != 1 && song_.channels != 2))
        throw Failure("tempo, rate or channels out of range");
    int at = 0;
    for (const SongItem& item : items_) {
        for (const auto& [instrument, events] : item.pattern->events)
            for (const Event& event : events) AddEvent(instrument, item, at, event);
        // Patterns play end to end; any instrument's length serves, as EndPattern made them equal
        // and non-empty.
        at += item.pattern->lengths.begin()->second;
    }
    song_.steps = at;
}

// A comment is a word starting with '#' and the rest of its line; the '#'
// of a sharp inside a note does not start one.
std::string WithoutComment(const std::string& line) {
    // In "c#4" the '#' follows a letter and stays; in "x # accent" it follows a space and cuts the
    // line.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    return line;
}

}  // namespace

size_t Song::Frames() const { return size_t(std::llround(steps * StepSeconds() * rate)); }

bool ParseScore(const std::string& text, Song& song, std::string& error) {
    // Reset first so nothing from an earlier parse remains; on failure song keeps what was read up
    // to the error.
    song = Song();
    Parser parser(song);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    try {
        while (std::getline(lines, line)) {
            ++number;
            std::istringstream words(WithoutComment(line));
            parser.Line(words);
        }
        // Zero marks errors from Finish, which belong to no single line.
        number = 0;
        parser.Finish();
    } catch (const Failure& failure) {
        error = (number ? "line " + std::to_string(number) + ": " : "") + failure.What();
        return false;
    }
    return true;
}

LoopBuffer RenderSong(const Song& song) {
    LoopBuffer buffer(song.rate, song.Frames());
    for (const Note& note : song.notes) RenderNote(song.instruments[note.instrument], note, buffer);
    return buffer;
}
