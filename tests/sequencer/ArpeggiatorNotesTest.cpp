/*
 * Checks which notes the arpeggiator plays and when they end: the order of each mode, chords, the
 * limits of the note range, latch, release, switching off, AllNotesOff and reset. Tests queue keys
 * in an ArpRig and read back the events, either block by block or through runTimeline with
 * absolute positions. The rig's transport reports no host, so steps follow the arpeggiator's own
 * clock at 5512.5 samples each. Run lengths are chosen to hold a known number of steps, and state
 * carries over between the blocks of one rig, so the order of calls inside a test matters.
 */
#include "ArpTestRig.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvel;

namespace
{
constexpr auto On = NoteEventKind::NoteOn;
constexpr auto Off = NoteEventKind::NoteOff;
constexpr int64_t stepSamples = 5512; // 1/16 at 120 BPM is 5512.5 samples

/** The xorshift the Random mode steps once per played step, from its fixed seed. */
std::vector<int> randomPicks (const std::vector<int>& upList, size_t count)
{
    uint32_t x = 0x92D68CA2u;
    std::vector<int> picks;
    for (size_t i = 0; i < count; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        picks.push_back (upList[x % (uint32_t) upList.size()]);
    }
    return picks;
}

std::vector<int> firstN (std::vector<int> v, size_t n)
{
    // The min keeps resize from padding a shorter list with zeros.
    v.resize (std::min (v.size(), n));
    return v;
}
} // namespace

struct ModeCase
{
    const char* name;
    ArpMode mode;
    int octaves;
    std::vector<int> keysInPressOrder;
    std::vector<int> expectedOrder; // one cycle of single notes; Chord: the notes of one step
};

TEST (ArpeggiatorNotes, EveryModePlaysItsOrderOverOneAndTwoOctaves)
{
    // The keys are not pressed in pitch order, so Played (64, 60, 67) can be told from Up (60, 64,
    // 67). UpDown and DownUp sound the highest and the lowest note once per cycle, and DownUp
    // begins on the second lowest.
    const std::vector<int> keys = {64, 60, 67};
    const ModeCase cases[] = {
        {"Up 1", ArpMode::Up, 1, keys, {60, 64, 67}},
        {"Up 2", ArpMode::Up, 2, keys, {60, 64, 67, 72, 76, 79}},
        {"Down 1", ArpMode::Down, 1, keys, {67, 64, 60}},
        {"Down 2", ArpMode::Down, 2, keys, {79, 76, 72, 67, 64, 60}},
        {"UpDown 1", ArpMode::UpDown, 1, keys, {60, 64, 67, 64}},
        {"UpDown 2", ArpMode::UpDown, 2, keys, {60, 64, 67, 72, 76, 79, 76, 72, 67, 64}},
        {"DownUp 1", ArpMode::DownUp, 1, keys, {64, 67, 64, 60}},
        {"DownUp 2", ArpMode::DownUp, 2, keys, {64, 67, 72, 76, 79, 76, 72, 67, 64, 60}},
        {"UpDown with two notes adds nothing", ArpMode::UpDown, 1, {67, 60}, {60, 67}},
        {"Played 1", ArpMode::Played, 1, keys, {64, 60, 67}},
        {"Played 2", ArpMode::Played, 2, keys, {64, 60, 67, 76, 72, 79}},
        {"Random 1", ArpMode::Random, 1, keys, randomPicks ({60, 64, 67}, 24)},
        {"Random 2", ArpMode::Random, 2, keys, randomPicks ({60, 64, 67, 72, 76, 79}, 24)},
        {"Random with one note", ArpMode::Random, 1, {61}, std::vector<int> (24, 61)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        rig.params.arp_mode = (int32_t) c.mode;
        rig.params.arp_oct = c.octaves;
        std::vector<TimedEvent> inputs;
        for (int key : c.keysInPressOrder)
            inputs.push_back (timedKey (0, key));
        // The run is 5512 * 24 + 10 = 132298 samples. Step 23 starts near 126787 and step 24 would
        // start at 132300, so exactly 24 steps fit.
        const auto played = noteOnNumbers (runTimeline (rig, inputs, stepSamples * 24 + 10, 512));
        ASSERT_EQ (played.size(), 24u);

        std::vector<int> expected;
        // Whole cycles are appended until there are enough notes, then firstN cuts the surplus:
        // the ten notes of "UpDown 2" reach 30 and are cut to 24.
        while (expected.size() < played.size())
            expected.insert (expected.end(), c.expectedOrder.begin(), c.expectedOrder.end());
        EXPECT_EQ (played, firstN (expected, played.size()));
    }
}

TEST (ArpeggiatorNotes, ChordPlaysEveryActiveNoteAtEachStepAndIgnoresOctaves)
{
    ArpRig rig;
    rig.params.arp_mode = (int32_t) ArpMode::Chord;
    rig.params.arp_oct = 3;
    // The keys go down at sample 5, so steps start near 5, 5517, 11030 and 16542, all inside the
    // 16546 samples. Four steps give 12 note-ons; the last chord is still sounding at the end,
    // which leaves 9 note-offs.
    const auto events =
        runTimeline (rig, {timedKey (5, 64, 0.5f), timedKey (5, 60, 0.25f), timedKey (5, 67, 1.0f)},
                     stepSamples * 3 + 10, 1024);
    const auto ons = eventsOfKind (events, On);
    const auto offs = eventsOfKind (events, Off);
    ASSERT_EQ (ons.size(), 12u);
    ASSERT_EQ (offs.size(), 9u);
    for (size_t step = 0; step < 4; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        // The chord comes out in press order, and each note keeps the velocity of its own key.
        const int expectedNotes[] = {64, 60, 67};
        const float expectedVelocities[] = {0.5f, 0.25f, 1.0f};
        for (size_t i = 0; i < 3; ++i)
        {
            const auto& e = ons[step * 3 + i];
            EXPECT_EQ (e.event.number, expectedNotes[i]);
            EXPECT_FLOAT_EQ (e.event.value, expectedVelocities[i]);
            EXPECT_EQ (e.position, ons[step * 3].position);
        }
    }
    // i / 3 * 3 is the index of the first note-off in the group of three: for i = 7 it is 6.
    for (size_t i = 0; i < offs.size(); ++i)
        EXPECT_EQ (offs[i].position, offs[i / 3 * 3].position);
}

TEST (ArpeggiatorNotes, ChordPlaysAtMostSixtyFourNotes)
{
    ArpRig rig;
    rig.params.arp_mode = (int32_t) ArpMode::Chord;
    for (int note = 0; note < 100; ++note)
        rig.key (note, 0);
    const auto out = rig.block (1000);
    const auto ons = std::count_if (out.begin(), out.end(), [] (const NoteEvent& e) { return e.kind == On; });
    EXPECT_EQ (ons, 64);
    // The first 64 keys pressed are notes 0 to 63, so the last event shows that the later keys
    // were the ones left out.
    EXPECT_EQ (out.back().number, 63);
}

struct OctaveLimitCase
{
    const char* name;
    ArpMode mode;
    int key;
    int offset;
    std::vector<int> expected;
};

TEST (ArpeggiatorNotes, NotesAreLimitedTo127WithAndWithoutOffsets)
{
    // Up limits the octave notes to 127 before adding the offset: 120 + 12 becomes 127, then 127 -
    // 5 = 122. Played adds first and limits afterwards: 132 - 5 = 127. Down over four octaves from
    // key 10 gives 46, 34, 22 and 10, which the offset of -24 turns into 22, 10, 0 and 0.
    const OctaveLimitCase cases[] = {
        {"Up", ArpMode::Up, 120, 0, {120, 127, 127, 127}},
        {"Played", ArpMode::Played, 120, 0, {120, 127, 127, 127}},
        {"Up, offset -5", ArpMode::Up, 120, -5, {115, 122, 122, 122}},
        {"Played, offset -5", ArpMode::Played, 120, -5, {115, 127, 127, 127}},
        {"Up, offset +24 stops at 127", ArpMode::Up, 100, 24, {124, 127, 127, 127}},
        {"Down, offset -24 stops at 0", ArpMode::Down, 10, -24, {22, 10, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        rig.params.arp_mode = (int32_t) c.mode;
        rig.params.arp_oct = 4;
        // With the pattern on, steps need their Gate flag to start a note, so it is set on all
        // sixteen and only the offset shapes the result. Without an offset the pattern stays off.
        if (c.offset != 0)
        {
            rig.params.arp_pattern = true;
            PatternBytes bytes;
            bytes.stepFlags.fill (StepFlag::Gate);
            bytes.stepSemis.fill ((int8_t) c.offset);
            rig.pattern.store (bytes);
        }
        const auto played = noteOnNumbers (runTimeline (rig, {timedKey (0, c.key)}, stepSamples * 4, 512));
        EXPECT_EQ (played, c.expected);
    }
}

TEST (ArpeggiatorNotes, LatchKeepsTheSetAndANewChordReplacesIt)
{
    ArpRig rig;
    rig.params.arp_latch = true;
    // Blocks alternate between 5512 and 5513 samples, so two of them last exactly two steps of
    // 5512.5 and one step is expected to start in each block.
    const auto playedDuring = [&] (int steps)
    {
        std::vector<int> notes;
        for (int i = 0; i < steps; ++i)
            for (const auto& e : rig.block ((int) stepSamples + (i % 2)))
                if (e.kind == On)
                    notes.push_back (e.number);
        return notes;
    };

    rig.key (60);
    rig.key (64);
    rig.key (67);
    EXPECT_EQ (playedDuring (3), (std::vector<int>{60, 64, 67}));
    rig.release (60);
    rig.release (64);
    rig.release (67);
    EXPECT_EQ (playedDuring (6), (std::vector<int>{60, 64, 67, 60, 64, 67}));

    rig.key (69); // no key down: a new set, restarted
    EXPECT_EQ (playedDuring (3), (std::vector<int>{69, 69, 69}));
    rig.key (60); // joins while 69 is down; the position in the order runs on (step 3 of the phrase)
    // Steps 0 to 2 of this phrase played 69 alone. At step 3 the set is 60 and 69, and 3 % 2 = 1
    // picks 69 first.
    EXPECT_EQ (playedDuring (4), (std::vector<int>{69, 60, 69, 60}));

    rig.release (69);
    rig.release (60);
    EXPECT_EQ (playedDuring (2), (std::vector<int>{69, 60}));

    // Latch off: the set becomes the keys actually down (none), so nothing more starts.
    rig.params.arp_latch = false;
    EXPECT_TRUE (playedDuring (4).empty());
    // The phrase begun by 69 ran for 3 + 4 + 2 = 9 steps, numbered 0 to 8. Empty steps do not move
    // the number on.
    EXPECT_EQ (rig.arp.currentStep.load(), 8); // the last step that had notes
}

TEST (ArpeggiatorNotes, LatchOffWithKeysDownKeepsOnlyThoseKeys)
{
    ArpRig rig;
    rig.params.arp_latch = true;
    rig.params.arp_mode = (int32_t) ArpMode::Chord;
    rig.key (60);
    rig.key (64);
    rig.block (100);
    // Latch keeps 60 in the set although its key is up; only switching latch off drops it.
    rig.release (60);
    rig.block (100);
    rig.params.arp_latch = false;
    // The first two blocks end at sample 200, so this one runs to 5812 and contains a single step
    // start, near 5512.
    const auto out = rig.block ((int) stepSamples + 100);
    std::vector<int> ons;
    for (const auto& e : out)
        if (e.kind == On)
            ons.push_back (e.number);
    EXPECT_EQ (ons, std::vector<int>{64});
}

TEST (ArpeggiatorNotes, ReleasingTheLastKeyEndsTheNotesAtItsOffset)
{
    ArpRig rig;
    rig.params.arp_mode = (int32_t) ArpMode::Chord;
    rig.key (60);
    rig.key (64);
    rig.block (1000);
    rig.release (64, 300); // 60 still down: nothing ends
    EXPECT_TRUE (rig.block (1000).empty());
    rig.release (60, 250);
    const auto out = rig.block (1000);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].kind, Off);
    EXPECT_EQ (out[0].number, 60);
    EXPECT_EQ (out[0].sampleOffset, 250);
    EXPECT_EQ (out[1].number, 64);
    EXPECT_EQ (out[1].sampleOffset, 250);
    // 20000 samples cover more than three steps: no new note may start and no note-off may come a
    // second time.
    EXPECT_TRUE (rig.block (20000).empty());
}

TEST (ArpeggiatorNotes, SwitchingOffEndsNotesAtOffsetZeroAndPassesInputAgain)
{
    ArpRig rig;
    rig.params.arp_mode = (int32_t) ArpMode::Chord;
    rig.key (60);
    rig.key (67);
    rig.block (1000);
    EXPECT_EQ (rig.arp.currentStep.load(), 0);

    rig.params.arp_on = false;
    rig.key (72, 40, 0.5f);
    rig.release (60, 80);
    const auto out = rig.block (512);
    // Two note-offs end the arpeggiator's own notes at offset 0 and carry the generated mark. The
    // two queued events follow unchanged at their own offsets, including the release of 60, whose
    // arpeggiated note has already ended.
    ASSERT_EQ (out.size(), 4u);
    EXPECT_EQ (out[0].kind, Off);
    EXPECT_EQ (out[0].number, 60);
    EXPECT_EQ (out[0].sampleOffset, 0);
    EXPECT_TRUE (out[0].generated);
    EXPECT_EQ (out[1].number, 67);
    EXPECT_EQ (out[1].sampleOffset, 0);
    EXPECT_EQ (out[2].kind, On);
    EXPECT_EQ (out[2].number, 72);
    EXPECT_EQ (out[2].sampleOffset, 40);
    EXPECT_FALSE (out[2].generated);
    EXPECT_EQ (out[3].kind, Off);
    EXPECT_EQ (out[3].sampleOffset, 80);
    EXPECT_FALSE (out[3].generated);
    // -1 stands for no current step; step 0 was the value while the chord played.
    EXPECT_EQ (rig.arp.currentStep.load(), -1);

    // Back on: keys pressed before the switch are not arpeggiated until pressed again.
    rig.params.arp_on = true;
    EXPECT_TRUE (rig.block (20000).empty());
}

TEST (ArpeggiatorNotes, AllNotesOffEndsNotesAtItsOffsetAndReachesTheVoices)
{
    ArpRig rig;
    rig.params.arp_mode = (int32_t) ArpMode::Chord;
    rig.key (60);
    rig.key (64);
    rig.block (1000);
    rig.send (NoteEventKind::AllNotesOff, 300, 0, 1.0f);
    const auto out = rig.block (1000);
    // The note-offs must come before the AllNotesOff event at the same offset. The rig's stable
    // sort keeps the order in which process wrote them, so this checks the arpeggiator itself.
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].kind, Off);
    EXPECT_EQ (out[0].number, 60);
    EXPECT_EQ (out[1].number, 64);
    EXPECT_EQ (out[2].kind, NoteEventKind::AllNotesOff);
    for (const auto& e : out)
        EXPECT_EQ (e.sampleOffset, 300);
    // No release was sent for 60 and 64, yet they must not start again: AllNotesOff also empties
    // the set of held keys.
    EXPECT_TRUE (rig.block (20000).empty());
}

TEST (ArpeggiatorNotes, ResetSilencesWithoutEmittingAndRewindsTheClock)
{
    ArpRig rig;
    rig.key (60, 10);
    rig.block (1000);
    rig.arp.reset();
    EXPECT_EQ (rig.arp.currentStep.load(), -1);
    // The empty block shows two things: reset leaves no note-off to be sent later, and key 60,
    // though not released, is forgotten.
    EXPECT_TRUE (rig.block (20000).empty());
    rig.key (62, 7);
    const auto out = rig.block (100);
    ASSERT_EQ (out.size(), 1u);
    // The new phrase starts with its key instead of waiting for a step of the old clock. One
    // sample earlier is accepted because rounding in double precision can put the position just
    // below 7, as in isFloorOf.
    EXPECT_TRUE (out[0].sampleOffset == 7 || out[0].sampleOffset == 6);
}
