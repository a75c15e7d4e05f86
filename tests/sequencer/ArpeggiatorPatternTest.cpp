/*
 * Plays short step patterns through the arpeggiator and compares the events that come out with
 * hand-written lists. Most tests go through an ArpRig: a pattern is stored, keys are laid on a
 * timeline, runTimeline returns timed events, and shapesOf strips the positions so that kind,
 * note, accent and slide can be compared as one list. Positions are checked separately where they
 * matter. The last test drives a whole SequencerEngineRig instead, because whether a slide reuses
 * a voice can be seen only in the engine's voice list.
 */
#include "SequencerEngineRig.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvel;

namespace
{
constexpr auto On = NoteEventKind::NoteOn;
constexpr auto Off = NoteEventKind::NoteOff;
constexpr int64_t stepSamples = 5512; // 1/16 at 120 BPM is 5512.5 samples

// Steps beyond the end of either list keep the defaults of PatternBytes, and the first case relies
// on an unlisted step being a rest. Nothing checks the lengths, so a list longer than its array
// would write past the end.
PatternBytes patternOf (std::initializer_list<uint8_t> flags, std::initializer_list<int8_t> semis = {})
{
    PatternBytes bytes;
    std::copy (flags.begin(), flags.end(), bytes.stepFlags.begin());
    std::copy (semis.begin(), semis.end(), bytes.stepSemis.begin());
    return bytes;
}

constexpr uint8_t G = StepFlag::Gate;
constexpr uint8_t A = StepFlag::Accent;
constexpr uint8_t S = StepFlag::Slide;

/** Kind, note and flags of an event, with its step-relative position left out. */
struct Shape
{
    NoteEventKind kind;
    int number;
    bool accent;
    bool slide;
    // Lets gtest compare whole vectors of shapes, while the stream operator below makes a mismatch
    // readable in the failure output.
    bool operator== (const Shape& o) const
    {
        return kind == o.kind && number == o.number && accent == o.accent && slide == o.slide;
    }
};

std::ostream& operator<< (std::ostream& os, const Shape& s)
{
    return os << (s.kind == On ? "on " : "off ") << s.number << (s.accent ? " accent" : "")
              << (s.slide ? " slide" : "");
}

std::vector<Shape> shapesOf (const std::vector<TimedEvent>& events)
{
    std::vector<Shape> shapes;
    for (const auto& e : events)
        shapes.push_back ({e.event.kind, e.event.number, e.event.accent, e.event.slide});
    return shapes;
}

// Puts the keys down together on sample 0 in the order given, which is the order ArpMode::Played
// follows. The pattern and parameters must be in the rig before runTimeline starts, since step 0
// falls on that same sample.
std::vector<TimedEvent> playPattern (const PatternBytes& bytes, std::vector<int> keys, int steps,
                                     ArpMode mode = ArpMode::Up)
{
    ArpRig rig;
    rig.params.arp_pattern = true;
    rig.params.arp_mode = (int32_t) mode;
    rig.pattern.store (bytes);
    std::vector<TimedEvent> inputs;
    for (int key : keys)
        inputs.push_back (timedKey (0, key));
    // The truncated step length ends the run just before the next step: three steps give 16536
    // samples, while step 3 would start at 16537.5. The blocks of 700 samples do not divide a
    // step, so steps land inside blocks.
    return runTimeline (rig, inputs, stepSamples * steps, 700);
}
} // namespace

struct PatternCase
{
    const char* name;
    PatternBytes bytes;
    std::vector<int> keys;
    ArpMode mode;
    int steps;
    std::vector<Shape> expected;
};

TEST (ArpeggiatorPattern, StepsGateAccentSlideAndTranspose)
{
    // Expected lists are complete, so an extra or missing note-off fails a case as surely as a
    // wrong note. Offsets are added to the key and then limited: 110 + 24 = 134 becomes 127, and
    // 20 - 24 = -4 becomes 0. In the slide chain 60 + 12 gives 72 and 60 - 3 gives 57.
    const PatternCase cases[] = {
        {"slide: the second note glides, one note-off fewer",
         patternOf ({G | S, G}),
         {60, 64},
         ArpMode::Up,
         3,
         {{On, 60, false, false}, {On, 64, false, true}, {Off, 64, false, false}}},
        {"the same steps without slide",
         patternOf ({G, G}),
         {60, 64},
         ArpMode::Up,
         3,
         {{On, 60, false, false}, {Off, 60, false, false}, {On, 64, false, false}, {Off, 64, false, false}}},
        {"slide into a rest ends the held note at the rest",
         patternOf ({G | S, 0, G}),
         {60},
         ArpMode::Up,
         3,
         {{On, 60, false, false}, {Off, 60, false, false}, {On, 60, false, false}, {Off, 60, false, false}}},
        {"a chord after a slide is not slid",
         patternOf ({G | S, G}),
         {60, 64},
         ArpMode::Chord,
         2,
         {{On, 60, false, false},
          {On, 64, false, false},
          {Off, 60, false, false},
          {Off, 64, false, false},
          {On, 60, false, false},
          {On, 64, false, false},
          {Off, 60, false, false},
          {Off, 64, false, false}}},
        {"slide alone is a rest; the order still advances on rests",
         patternOf ({G, S, G}),
         {60, 64, 67},
         ArpMode::Up,
         3,
         {{On, 60, false, false}, {Off, 60, false, false}, {On, 67, false, false}, {Off, 67, false, false}}},
        {"accent marks the note-on only",
         patternOf ({G | A, G}),
         {60},
         ArpMode::Up,
         2,
         {{On, 60, true, false}, {Off, 60, false, false}, {On, 60, false, false}, {Off, 60, false, false}}},
        {"a slide chain glides every single note",
         patternOf ({G | S, G | S | A, G}, {0, 12, -3}),
         {60},
         ArpMode::Up,
         3,
         {{On, 60, false, false}, {On, 72, true, true}, {On, 57, false, true}, {Off, 57, false, false}}},
        {"offsets are limited to 0 and 127",
         patternOf ({G, G}, {24, -24}),
         {110, 20},
         ArpMode::Played,
         2,
         {{On, 127, false, false}, {Off, 127, false, false}, {On, 0, false, false}, {Off, 0, false, false}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto events = playPattern (c.bytes, c.keys, c.steps, c.mode);
        EXPECT_EQ (shapesOf (events), c.expected);
    }
}

// With a slide there is no note-off at the first step's gate end. The remaining one ends note 64,
// a gate length after step 1: 0.1375 beats of 22050 samples are 3031.875, so it falls at 8544.375.
TEST (ArpeggiatorPattern, SlidNoteKeepsSoundingUntilTheNextStepsGateEnd)
{
    const auto events = playPattern (patternOf ({G | S, G}), {60, 64}, 3);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_TRUE (isFloorOf (5512.5, events[1].position)) << events[1].position;
    EXPECT_TRUE (isFloorOf (5512.5 + 3031.875, events[2].position)) << events[2].position;
}

// Each mode runs twice in a fresh rig with only arp_pattern changed. Random mode can match only if
// both rigs draw the same sequence and the pattern takes no extra draws. The late key at sample
// 3000 also changes the key set while the arpeggiator is running.
TEST (ArpeggiatorPattern, AllGatePatternPlaysAsWithoutThePattern)
{
    for (const auto mode : {ArpMode::Up, ArpMode::UpDown, ArpMode::Random, ArpMode::Played, ArpMode::Chord})
    {
        SCOPED_TRACE ((int) mode);
        const auto run = [&] (bool patternOn)
        {
            ArpRig rig;
            rig.params.arp_mode = (int32_t) mode;
            rig.params.arp_oct = 2;
            rig.params.arp_swing = 0.3f;
            rig.params.arp_pattern = patternOn;
            PatternBytes bytes;
            bytes.stepFlags.fill (StepFlag::Gate);
            rig.pattern.store (bytes);
            return runTimeline (rig, {timedKey (33, 60), timedKey (40, 63), timedKey (3000, 67)}, 200000,
                                512);
        };
        const auto with = run (true);
        const auto without = run (false);
        ASSERT_EQ (with.size(), without.size());
        for (size_t i = 0; i < with.size(); ++i)
        {
            EXPECT_EQ (with[i].position, without[i].position);
            EXPECT_EQ (shapesOf ({with[i]}), shapesOf ({without[i]}));
        }
    }
}

// The offset of each step equals its index, so the note number reveals which pattern step was
// played: steps 0 to 15 give 40 to 55, and steps 16 to 18 give 40 to 42 again.
TEST (ArpeggiatorPattern, PatternStepFollowsTheGlobalStepAndRestartsAtZero)
{
    ArpRig rig;
    rig.params.arp_pattern = true;
    PatternBytes bytes;
    for (size_t k = 0; k < 16; ++k)
    {
        bytes.stepFlags[k] = StepFlag::Gate;
        bytes.stepSemis[k] = (int8_t) k;
    }
    rig.pattern.store (bytes);
    // The release at 104728 comes 9.5 samples before step 19 would start at 104737.5, which leaves
    // 19 notes. The new key at 104778 starts a phrase whose fifth step would fall at 126828, past
    // the end of the run at 126776, which leaves four.
    auto events = runTimeline (
        rig, {timedKey (0, 40), timedRelease (stepSamples * 19, 40), timedKey (stepSamples * 19 + 50, 40)},
        stepSamples * 23, 1000);
    std::vector<int> expected;
    for (int k = 0; k < 19; ++k)
        expected.push_back (40 + k % 16);
    for (int k = 0; k < 4; ++k)
        expected.push_back (40 + k); // the new phrase starts again at pattern step 0
    EXPECT_EQ (noteOnNumbers (events), expected);
}

// The run ends 400 samples or so after step 1 starts and well before its gate ends, so note 64 is
// still held when the voices are inspected.
TEST (ArpeggiatorPattern, SlideRetunesTheSoundingVoiceInsteadOfStartingOne)
{
    for (const bool slide : {true, false})
    {
        SCOPED_TRACE (slide ? "slide" : "no slide");
        SequencerEngineRig rig;
        rig.params.arp_pattern = true;
        rig.params.a_release = 0.5f; // a released voice keeps sounding across the next step
        // The cast is needed because the conditional yields a non-constant int, which may not
        // narrow to uint8_t inside a braced list.
        rig.pattern.store (patternOf ({(uint8_t) (slide ? G | S : G), G}));
        rig.key (0, 60);
        rig.key (0, 64);

        int firstVoice = -1;
        uint64_t firstStart = 0;
        rig.run (
            stepSamples + 400, 256, [] (int64_t) { return noHostTransport(); },
            [&] (const SynthEngine& engine, int64_t end)
            {
                // Only the first block is examined, while note 60 sounds alone. Later blocks must
                // not overwrite the remembered voice, or the comparison after the run would no
                // longer show whether step 1 reused it.
                if (end > 256 || firstVoice >= 0)
                    return;
                for (int i = 0; i < SynthEngine::numVoices; ++i)
                    if (engine.getVoices()[(size_t) i].active)
                    {
                        firstVoice = i;
                        firstStart = engine.getVoices()[(size_t) i].startOrder;
                    }
            });
        ASSERT_GE (firstVoice, 0);

        const auto& voices = rig.engine->getVoices();
        const auto& first = voices[(size_t) firstVoice];
        if (slide)
        {
            EXPECT_EQ (rig.engine->activeVoiceCount(), 1);
            EXPECT_EQ (first.note, 64);
            EXPECT_TRUE (first.keyDown);
            // An unchanged start order shows that the voice was never started afresh, even though
            // its note is now 64.
            EXPECT_EQ (first.startOrder, firstStart);
            EXPECT_GT (first.slideCoeff, 0.0f);
            EXPECT_FLOAT_EQ (first.targetFrequency, noteFrequency (64));
        }
        else
        {
            // Note 60 was released at about sample 3031 and is still fading at 5912, so both
            // voices count as active and keyDown tells them apart.
            EXPECT_EQ (rig.engine->activeVoiceCount(), 2);
            EXPECT_EQ (first.note, 60);
            EXPECT_FALSE (first.keyDown);
            int playing64 = -1;
            for (int i = 0; i < SynthEngine::numVoices; ++i)
                if (voices[(size_t) i].active && voices[(size_t) i].keyDown && voices[(size_t) i].note == 64)
                    playing64 = i;
            EXPECT_GE (playing64, 0);
            EXPECT_NE (playing64, firstVoice);
        }
    }
}
