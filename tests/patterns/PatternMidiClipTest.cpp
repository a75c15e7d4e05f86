/*
 * Checks writePatternClip and readPatternClip in three groups: what a pattern becomes as a MIDI
 * clip, what survives a round trip, and what the reader refuses. Written clips are decoded by
 * JUCE's own MIDI reader in readBack, so the writer is judged independently of the project's
 * reader. Round trips go through readText, which turns the result into pattern text for
 * comparison. A clip can hold the pattern twice, as notes and as text in a private meta event.
 * Passing false as the writer's third argument leaves that text out, which forces the reader to
 * work from the notes alone.
 */
#include "patterns/PatternMidiClip.h"
#include "PatternTestSupport.h"
#include "presets/FactoryData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace morvel;

namespace
{
struct Note
{
    // Times are in ticks, 480 to the quarter note; end is -1 when no note-off was matched to the
    // note.
    int start, end, pitch, velocity;
    bool operator== (const Note& o) const
    {
        return std::tie (start, end, pitch, velocity) == std::tie (o.start, o.end, o.pitch, o.velocity);
    }
};

// Lets GoogleTest print readable notes when two lists differ.
std::ostream& operator<< (std::ostream& out, const Note& n)
{
    return out << "{" << n.start << ", " << n.end << ", " << n.pitch << ", " << n.velocity << "}";
}

/** The file as the framework's own reader sees it: its notes, tempo, time signature and end. */
struct ReadBack
{
    std::vector<Note> notes;
    int microsPerBeat = 0;
    int numerator = 0, denominator = 0;
    int end = 0;
    // The -1 here and the zeros above remain when the file lacks the matching data, so a missing
    // tempo, meter or end event fails the comparison.
    int format = -1;
    juce::String privateEvent;
};

ReadBack readBack (const juce::MemoryBlock& clip)
{
    ReadBack result;
    juce::MemoryInputStream in (clip, false);
    juce::MidiFile file;
    int format = -1;
    EXPECT_TRUE (file.readFrom (in, true, &format));
    result.format = format;
    EXPECT_EQ (file.getNumTracks(), 1);
    EXPECT_EQ (file.getTimeFormat(), 480);
    auto track = *file.getTrack (0);
    // Matching links each note-on to its note-off, from which the loop takes the end of the note.
    track.updateMatchedPairs();
    for (const auto* holder : track)
    {
        const auto& m = holder->message;
        if (m.isNoteOn())
            result.notes.push_back (
                {(int) m.getTimeStamp(),
                 holder->noteOffObject != nullptr ? (int) holder->noteOffObject->message.getTimeStamp() : -1,
                 m.getNoteNumber(), m.getVelocity()});
        if (m.isTempoMetaEvent())
            result.microsPerBeat = juce::roundToInt (m.getTempoSecondsPerQuarterNote() * 1.0e6);
        if (m.isTimeSignatureMetaEvent())
            m.getTimeSignatureInfo (result.numerator, result.denominator);
        if (m.isEndOfTrackMetaEvent())
            result.end = (int) m.getTimeStamp();
        // Type 0x7f is the sequencer-specific meta event. Its first data byte is skipped and the
        // rest is taken as UTF-8 text.
        if (m.isMetaEvent() && m.getMetaEventType() == 0x7f)
            result.privateEvent =
                juce::String::fromUTF8 ((const char*) m.getMetaEventData() + 1, m.getMetaEventLength() - 1);
    }
    return result;
}

PatternClipSettings settings (int rate, float gate, float swing = 0.0f, int root = 48)
{
    PatternClipSettings s;
    s.rate = rate;
    s.gate = gate;
    s.swing = swing;
    s.rootNote = root;
    return s;
}

std::string readText (const juce::MemoryBlock& clip, int rate, std::optional<int> root = std::nullopt)
{
    // Without a root the reader has to find one itself when it works from the notes. A refusal
    // fails the check below with the reader's reason and yields an empty string instead of
    // touching an absent pattern.
    const auto reading = readPatternClip (clip.getData(), clip.getSize(), rate, root);
    EXPECT_TRUE (reading.pattern.has_value()) << reading.refusal;
    return reading.pattern ? textOf (*reading.pattern) : std::string{};
}
} // namespace

TEST (PatternMidiClipOut, HeaderTempoAndMeterAreThoseOfATypeZeroClip)
{
    PatternClipSettings s;
    s.bpm = 128.0;
    const auto clip = writePatternClip (patternFromText (steps ("1:0")), s);
    const auto* bytes = static_cast<const uint8_t*> (clip.getData());
    // Header length 6, format 0, one track and 0x01e0 = 480 ticks per beat, all big-endian, then
    // the start of the track chunk.
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0, 'M', 'T', 'r', 'k'};
    ASSERT_GE (clip.getSize(), sizeof (header));
    EXPECT_EQ (std::memcmp (bytes, header, sizeof (header)), 0);

    const auto back = readBack (clip);
    EXPECT_EQ (back.format, 0);
    EXPECT_EQ (back.microsPerBeat, 468750); // 60 000 000 / 128
    EXPECT_EQ (back.numerator, 4);
    EXPECT_EQ (back.denominator, 4);
    EXPECT_EQ (back.end, 16 * 120); // one cycle of 16 sixteenths
}

TEST (PatternMidiClipOut, TheClipLastsSixteenStepsAtEveryRate)
{
    // Ticks per step, indexed by rate. Rates 2 and 4 are the triplets, two thirds of the rate
    // before them: 240 becomes 160 and 120 becomes 80. The clip runs all sixteen steps although
    // only the first one sounds.
    const int stepTicks[] = {480, 240, 160, 120, 80, 60};
    for (int rate = 0; rate < 6; ++rate)
        EXPECT_EQ (readBack (writePatternClip (patternFromText (steps ("1:0")), settings (rate, 0.5f))).end,
                   16 * stepTicks[rate])
            << "rate " << rate;
}

// A step is written as flags:offset, the flags being a sum of 1 for gate, 2 for accent and 4 for
// slide. So 7:3 is an accented, sliding note three semitones above the root.
TEST (PatternMidiClipOut, NotesAreTheStepsAsTheArpeggiatorPlaysThem)
{
    struct Case
    {
        const char* what;
        std::string pattern;
        PatternClipSettings settings;
        std::vector<Note> notes;
    };
    // At rate 3 a step is 120 ticks, so a gate of 0.5 gives 60. A slide ends 10 ticks after the
    // next start (120 + 10 = 130), which makes the two notes overlap. Full swing moves an odd step
    // by 0.45 * 120 = 54 ticks, from 120 to 174. A whole gate loses 0.001 beats, or 0.48 ticks,
    // and the fraction is dropped: 174 + 119.52 gives 293.
    const Case cases[] = {
        {"accent and plain gate, half a step each",
         steps ("3:0;1:-5"),
         settings (3, 0.5f),
         {{0, 60, 48, 127}, {120, 180, 43, 100}}},
        {"a whole gate ends 0.001 beats short of the next step",
         steps ("1:0;1:0"),
         settings (1, 1.0f),
         {{0, 239, 48, 100}, {240, 479, 48, 100}}},
        {"a slide lasts just past the start of the next note",
         steps ("5:0;1:12"),
         settings (3, 0.5f),
         {{0, 130, 48, 100}, {120, 180, 60, 100}}},
        {"a slide into the same pitch is one note held on (a tie)",
         steps ("7:3;1:3"),
         settings (3, 0.5f),
         {{0, 180, 51, 127}}},
        {"ties chain until a step without a slide",
         steps ("5:0;5:0;1:0;1:2"),
         settings (3, 0.25f),
         {{0, 270, 48, 100}, {360, 390, 50, 100}}},
        {"a slide into a rest ends at the rest",
         steps ("5:7;0:0;1:0"),
         settings (3, 0.5f),
         {{0, 120, 55, 100}, {240, 300, 48, 100}}},
        {"a slide on the last step lasts to the end of the clip",
         "1:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;5:1",
         settings (3, 0.5f),
         {{0, 60, 48, 100}, {1800, 1920, 49, 100}}},
        {"full swing delays odd steps by 0.45 of a step",
         steps ("1:0;1:0;1:0"),
         settings (3, 0.5f, 1.0f),
         {{0, 60, 48, 100}, {174, 234, 48, 100}, {240, 300, 48, 100}}},
        {"a swung note reaching past the next note is ended by it",
         steps ("0:0;1:0;1:0"),
         settings (3, 1.0f, 1.0f),
         {{174, 240, 48, 100}, {240, 359, 48, 100}}},
        {"a swung note over a rest sounds its whole gate",
         steps ("0:0;1:0;0:0"),
         settings (3, 1.0f, 1.0f),
         {{174, 293, 48, 100}}},
        {"the shortest gate at 1/32 is one tick", steps ("1:0"), settings (5, 0.0f), {{0, 1, 48, 100}}},
        {"offsets are added to the root and limited to 0..127",
         steps ("1:24;1:-24"),
         settings (3, 0.5f, 0.0f, 120),
         {{0, 60, 127, 100}, {120, 180, 96, 100}}},
        {"a slide alone and a rest are silent", steps ("4:5;0:3"), settings (3, 0.5f), {}},
        {"triplet eighths are 160 ticks",
         steps ("1:0;3:0"),
         settings (2, 0.5f),
         {{0, 80, 48, 100}, {160, 240, 48, 127}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readBack (writePatternClip (patternFromText (c.pattern), c.settings)).notes, c.notes)
            << c.what;
}

TEST (PatternMidiClipOut, TempoFollowsTheGivenBpmAndFallsBackTo120)
{
    // The meta event stores whole microseconds per beat: 60 000 000 / 220 = 272727.27 becomes
    // 272727. Zero, negative and NaN tempos have no usable quotient and are written as 120 bpm,
    // which is 500000.
    const std::pair<double, int> cases[] = {{120.0, 500000},
                                            {50.0, 1200000},
                                            {220.0, 272727},
                                            {0.0, 500000},
                                            {std::numeric_limits<double>::quiet_NaN(), 500000},
                                            {-3.0, 500000}};
    for (const auto& [bpm, micros] : cases)
    {
        PatternClipSettings s;
        s.bpm = bpm;
        EXPECT_EQ (readBack (writePatternClip (PatternBytes{}, s)).microsPerBeat, micros) << bpm;
    }
}

TEST (PatternMidiClipRoundTrip, EveryStockPatternComesBackExactlyAtEveryRate)
{
    for (int number = 0; number <= 8; ++number)
        for (int rate = 0; rate < 6; ++rate)
        {
            const auto stock = stockPattern (number);
            // The text is included here, and readText passes no root, so the offsets must return
            // unchanged without the reader being told what they were relative to.
            const auto clip = writePatternClip (stock, settings (rate, 0.55f, 0.3f));
            EXPECT_EQ (readText (clip, rate), textOf (stock)) << "stock " << number << " rate " << rate;
        }
}

TEST (PatternMidiClipRoundTrip, RandomPatternsComeBackExactlyWithThePatternText)
{
    // A fixed seed repeats the same patterns on each run, so a reported case number can be
    // reproduced.
    std::mt19937 random (20261221);
    for (int i = 0; i < 4000; ++i)
    {
        const auto pattern = randomPattern (random);
        PatternClipSettings s;
        s.rate = (int) (random() % 6);
        // The remainder runs from 0 to 999, so dividing by 999 reaches both 0 and 1 exactly.
        s.gate = (float) (random() % 1000) / 999.0f;
        s.swing = (float) (random() % 1000) / 999.0f;
        s.bpm = 50.0 + (double) (random() % 1700) / 10.0;
        // Extreme roots push some pitches past 0..127, where the notes no longer show the offset:
        // root 120 with +24 is written as 127. The pattern must still come back whole.
        s.rootNote = (int) (random() % 128);
        const auto clip = writePatternClip (pattern, s);
        ASSERT_EQ (readText (clip, s.rate), textOf (pattern)) << "case " << i;
    }
}

namespace
{
/** What the notes alone can carry of a pattern: rests are silent whatever their offset or slide, a slide
    needs a next gated step, and the step a tie holds into has no velocity of its own. */
PatternBytes asNotesShowIt (PatternBytes p)
{
    // Rests are cleared first because the second loop takes a flag byte of 0 to mean a rest.
    for (size_t k = 0; k < 16; ++k)
        if ((p.stepFlags[k] & StepFlag::Gate) == 0)
        {
            p.stepFlags[k] = 0;
            p.stepSemis[k] = 0;
        }
    for (size_t k = 0; k < 16; ++k)
    {
        if ((p.stepFlags[k] & StepFlag::Slide) == 0)
            continue;
        // The test for k == 15 comes first so that k + 1 is never read past the last step.
        if (k == 15 || p.stepFlags[k + 1] == 0)
            p.stepFlags[k] &= (uint8_t) ~StepFlag::Slide;
        else if (p.stepSemis[k] == p.stepSemis[k + 1])
            p.stepFlags[k + 1] &= (uint8_t) ~StepFlag::Accent;
    }
    return p;
}
} // namespace

TEST (PatternMidiClipRoundTrip, PatternsNotesCanShowComeBackFromTheNotesAlone)
{
    std::mt19937 random (7);
    std::vector<PatternBytes> patterns;
    // Only stock patterns that the reduction leaves unchanged are used; the others hold details
    // that notes cannot carry.
    for (int number = 0; number <= 8; ++number)
        if (asNotesShowIt (stockPattern (number)) == stockPattern (number))
            patterns.push_back (stockPattern (number));
    ASSERT_FALSE (patterns.empty());
    for (int i = 0; i < 3000; ++i)
        patterns.push_back (asNotesShowIt (randomPattern (random)));

    for (size_t i = 0; i < patterns.size(); ++i)
    {
        PatternClipSettings s;
        s.rate = (int) (random() % 6);
        // The gate runs from 0.02 to 1.
        s.gate = 0.02f + (float) (random() % 1000) / 999.0f * 0.98f;
        // A swung note that reaches over a following rest reads as held into it: keep swing below that.
        const float room = std::max (0.0f, (0.99f - s.gate) / 0.45f);
        // Keeps gate + 0.45 * swing within 0.99 of a step. A gate of 0.5 leaves room for 0.49 /
        // 0.45 = 1.09, limited to full swing; a gate of 1 leaves none, so swing is 0.
        s.swing = std::min (1.0f, room) * (float) (random() % 1000) / 999.0f;
        const auto clip = writePatternClip (patterns[i], s, false);
        ASSERT_TRUE (readBack (clip).privateEvent.isEmpty());
        // The root is passed in because the reader would otherwise take the lowest note as offset
        // 0 and shift the whole pattern.
        ASSERT_EQ (readText (clip, s.rate, 48), textOf (patterns[i]))
            << "case " << i << " rate " << s.rate << " gate " << s.gate << " swing " << s.swing;
    }
}

TEST (PatternMidiClipRoundTrip, WithoutARootTheLowestNoteOfTheFirstBarIsTheRoot)
{
    // At 1/16 all sixteen steps are the first bar; at 1/4 only the first four are.
    const auto pattern = patternFromText (steps ("1:3;1:7;1:5;1:9;1:-2"));
    // With root 48 the offset -2 is pitch 46, the lowest in the bar, so each offset rises by 2. At
    // 1/4 the fifth step lies outside the first bar; the lowest is then offset 3, each offset
    // falls by 3, and -2 becomes -5.
    EXPECT_EQ (readText (writePatternClip (pattern, settings (3, 0.5f), false), 3),
               steps ("1:5;1:9;1:7;1:11;1:0"));
    EXPECT_EQ (readText (writePatternClip (pattern, settings (0, 0.5f), false), 0),
               steps ("1:0;1:4;1:2;1:6;1:-5"));
}

TEST (PatternMidiClipRoundTrip, TheTextIsIgnoredOnceTheNotesWereChanged)
{
    // An offset on a rest only the text can carry; moving one note elsewhere makes the notes count.
    const auto pattern = patternFromText (steps ("3:0;0:9;1:5"));
    auto clip = writePatternClip (pattern, settings (3, 0.5f));
    EXPECT_EQ (readText (clip, 3, 48), textOf (pattern));

    auto* bytes = static_cast<uint8_t*> (clip.getData());
    // Looks for a channel 1 note-on or note-off status followed by pitch 53 and raises the pitch
    // to 55. Both events must move, or the note would lose its matching end.
    for (size_t i = 1; i < clip.getSize(); ++i)
        if ((bytes[i - 1] == 0x90 || bytes[i - 1] == 0x80) &&
            bytes[i] == 48 + 5) // the second note's on and off
            bytes[i] = 48 + 7;
    // The rest's offset 9 is gone and the third step reads 7, which shows that the notes were used
    // and not the text.
    EXPECT_EQ (readText (clip, 3, 48), steps ("3:0;0:0;1:7"));
}

TEST (PatternMidiClipRoundTrip, AnAllRestPatternComesBackFromItsText)
{
    const auto pattern =
        patternFromText ("4:3;0:-24;0:24;4:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:1");
    const auto clip = writePatternClip (pattern, PatternClipSettings{});
    // With no notes in the clip, the text is the sole source of the pattern. The same kind of clip
    // without text is refused, as the last refusal case below shows.
    EXPECT_TRUE (readBack (clip).notes.empty());
    EXPECT_EQ (readText (clip, 3), textOf (pattern));
}

TEST (PatternMidiClipIn, RefusesWhatIsNotAWholeMidiFileWithNotes)
{
    // Both clips are written without the text, so their outcome depends on the MIDI structure and
    // notes alone.
    const auto real = writePatternClip (patternFromText (steps ("1:0;3:5")), PatternClipSettings{}, false);
    const auto silent = writePatternClip (PatternBytes{}, PatternClipSettings{}, false);
    const auto bytesOf = [] (std::initializer_list<int> list)
    {
        juce::MemoryBlock block;
        for (int b : list)
            block.append (&b, 1); // little-endian: the low byte first
        return block;
    };
    const auto withByte = [&real] (size_t index, uint8_t value)
    {
        auto copy = real;
        static_cast<uint8_t*> (copy.getData())[index] = value;
        return copy;
    };
    // The track's first delta time is one byte, so trackStart + 1 is the status byte of the first
    // event.
    const auto trackStart = (size_t) 22; // header chunk, then "MTrk" and its length

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        juce::String refusal;
    };
    // Bytes 12 and 13 hold the time division. A set top bit, as in 0xe7, means frames instead of
    // ticks per beat. Refusals are compared word for word, so rewording one in the reader needs
    // the same change here.
    const Case cases[] = {
        {"nothing", {}, "not a MIDI file"},
        {"a RIFF file", bytesOf ({'R', 'I', 'F', 'F', 0, 0, 0, 0}), "not a MIDI file"},
        {"text", juce::MemoryBlock ("3:0;0:0", 7), "not a MIDI file"},
        {"a header cut short", bytesOf ({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}), "the MIDI file is cut off"},
        {"a header too short", bytesOf ({'M', 'T', 'h', 'd', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}),
         "the MIDI file is damaged"},
        {"no track though one is announced", bytesOf ({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xe0}),
         "the MIDI file is cut off"},
        {"time in frames", withByte (12, 0xe7), "the MIDI file counts time in frames, not beats"},
        {"zero ticks per beat",
         [&]
         {
             // Both bytes have to be cleared: with byte 12 alone, 0x01e0 would become 0x00e0, a
             // valid 224 ticks per beat.
             auto c = withByte (12, 0);
             static_cast<uint8_t*> (c.getData())[13] = 0;
             return c;
         }(),
         "the MIDI file is damaged"},
        {"a data byte where an event starts, without running status", withByte (trackStart + 1, 0x30),
         "the MIDI file is damaged"},
        {"a system message inside a track", withByte (trackStart + 1, 0xf2), "the MIDI file is damaged"},
        {"a delta time of five bytes",
         [&]
         {
             auto c = real;
             auto* b = static_cast<uint8_t*> (c.getData());
             // The top bit of 0x81 says that another byte follows, and a delta time may have at
             // most four.
             for (size_t i = 0; i < 5; ++i)
                 b[trackStart + i] = 0x81;
             return c;
         }(),
         "the MIDI file is damaged"},
        {"no notes at all", silent, "the MIDI file holds no notes"},
    };
    for (const auto& c : cases)
    {
        const auto reading = readPatternClip (c.data.getData(), c.data.getSize(), 3);
        EXPECT_FALSE (reading.pattern.has_value()) << c.what;
        EXPECT_EQ (reading.refusal, c.refusal) << c.what;
    }
}

TEST (PatternMidiClipIn, EveryCutOffCopyOfAClipIsRefused)
{
    const auto clip = writePatternClip (stockPattern (4), PatternClipSettings{});
    // The loop stops one byte short of the whole clip. Below four bytes the MThd mark is
    // incomplete, so the data cannot be recognised as MIDI; from four on it counts as cut off.
    for (size_t length = 0; length < clip.getSize(); ++length)
    {
        const auto reading = readPatternClip (clip.getData(), length, 3);
        EXPECT_FALSE (reading.pattern.has_value()) << length;
        EXPECT_EQ (reading.refusal, length < 4 ? "not a MIDI file" : "the MIDI file is cut off") << length;
    }
}
