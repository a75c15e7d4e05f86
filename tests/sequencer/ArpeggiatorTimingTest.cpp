/*
 * Checks at which sample the arpeggiator's steps and gate ends fall, on its free clock and locked
 * to a host position. Expected positions are worked out in beats, turned into fractional samples,
 * and compared with the floored positions of the events. Some tests render single blocks with
 * rig.block and read offsets within the block, while others use runTimeline and read absolute
 * positions across many blocks. In both, parameters and keys are set before the block that should
 * see them. The remaining tests cover block boundaries, a host that stops, unusable host values
 * and events that merely pass through.
 */
#include "ArpTestRig.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvel;

namespace
{
struct ExpectedEvent
{
    NoteEventKind kind;
    double exactSample; // the position before flooring
};

constexpr auto On = NoteEventKind::NoteOn;
constexpr auto Off = NoteEventKind::NoteOff;

// The size check comes first because the loop indexes both lists by the expected count. A failed
// ASSERT leaves only this helper, not the calling test. Note 60 is assumed throughout, with 0.8 as
// the value of a note-on and 0 for a note-off.
void expectTimeline (const std::vector<NoteEvent>& events, const std::vector<ExpectedEvent>& expected)
{
    ASSERT_EQ (events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("event " + std::to_string (i));
        EXPECT_EQ (events[i].kind, expected[i].kind);
        EXPECT_TRUE (isFloorOf (expected[i].exactSample, events[i].sampleOffset))
            << events[i].sampleOffset << " for " << expected[i].exactSample;
        EXPECT_EQ (events[i].number, 60);
        EXPECT_FLOAT_EQ (events[i].value, expected[i].kind == On ? 0.8f : 0.0f);
        EXPECT_TRUE (events[i].generated);
        EXPECT_FALSE (events[i].accent);
        EXPECT_FALSE (events[i].slide);
    }
}
} // namespace

// One block rendered from a single key. The expected positions count from the start of that block,
// so they include keyOffset.
struct TimingCase
{
    const char* name;
    int rate;
    float gate;
    float swing;
    int keyOffset;
    int blockSize;
    std::vector<ExpectedEvent> expected;
};

// 120 BPM at 44100 Hz: 22050 samples per beat.
TEST (ArpeggiatorTiming, StepsGatesAndSwingLandOnTheFlooredSamples)
{
    // A gate is a fraction of the step: at 1/16, 0.55 x 0.25 beats = 0.1375 beats = 3031.875
    // samples, which puts the first end at 3131.875 for a key at 100. Full swing delays an odd
    // step by 0.45 of a step, here 2480.625 samples, from 5612.5 to 8093.125. Its gate then ends
    // at 11125, exactly where the next step starts, and the note-off must come before that
    // note-on. For 1/16 triplets at half swing the delay is 0.5 x 0.45 x 3675 = 826.875.
    const TimingCase cases[] = {
        {"1/16, gate 0.55: end 0.1375 beats on, next step 5512.5 samples on",
         3,
         0.55f,
         0.0f,
         100,
         16384,
         {{On, 100}, {Off, 3131.875}, {On, 5612.5}, {Off, 8644.375}, {On, 11125}, {Off, 14156.875}}},
        {"swing 1.0 delays odd steps by 0.1125 beats; the swung note ends on the next step",
         3,
         0.55f,
         1.0f,
         100,
         16384,
         {{On, 100}, {Off, 3131.875}, {On, 8093.125}, {Off, 11125}, {On, 11125}, {Off, 14156.875}}},
        {"gate 1.0 at 1/4 ends 0.001 beats before the next step",
         0,
         1.0f,
         0.0f,
         0,
         44100,
         {{On, 0}, {Off, 22027.95}, {On, 22050}, {Off, 44077.95}}},
        {"gate 0.05 at 1/32 lasts 0.00625 beats",
         5,
         0.05f,
         0.0f,
         0,
         6000,
         {{On, 0}, {Off, 137.8125}, {On, 2756.25}, {Off, 2894.0625}, {On, 5512.5}, {Off, 5650.3125}}},
        {"gate above 1 is limited to 1", 3, 1.5f, 0.0f, 0, 6000, {{On, 0}, {Off, 5490.45}, {On, 5512.5}}},
        {"gate below 0.02 is limited to 0.02",
         1,
         0.0f,
         0.0f,
         0,
         12000,
         {{On, 0}, {Off, 220.5}, {On, 11025}, {Off, 11245.5}}},
        {"1/8 triplets", 2, 0.5f, 0.0f, 10, 12000, {{On, 10}, {Off, 3685}, {On, 7360}, {Off, 11035}}},
        {"1/16 triplets with half swing",
         4,
         0.5f,
         0.5f,
         0,
         9000,
         {{On, 0},
          {Off, 1837.5},
          {On, 3675 + 826.875},
          {Off, 3675 + 826.875 + 1837.5},
          {On, 7350},
          {Off, 9187.5}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        rig.params.arp_rate = c.rate;
        rig.params.arp_gate = c.gate;
        rig.params.arp_swing = c.swing;
        rig.key (60, c.keyOffset);
        // A copy, because the table is const and the list may be shortened. Only the last case
        // loses an event: its note-off at 9187.5 lies beyond the 9000-sample block.
        auto expected = c.expected;
        // Events past the block are not part of it.
        expected.erase (std::remove_if (expected.begin(), expected.end(),
                                        [&] (const ExpectedEvent& e)
                                        { return e.exactSample >= c.blockSize; }),
                        expected.end());
        expectTimeline (rig.block (c.blockSize), expected);
    }
}

// currentStep is -1 until a step has played. With the key at sample 100, the second block ends at
// 11225, just after step 2 at 11125. The fourteen further blocks end at 88407, between step 16 at
// 88300 and step 17 at 93812.5, so the value read is 16 modulo 16.
TEST (ArpeggiatorTiming, FirstStepIsPatternStepZeroAndCurrentStepFollowsTheClock)
{
    ArpRig rig;
    EXPECT_EQ (rig.arp.currentStep.load(), -1);
    rig.key (60, 100);
    rig.block (200);
    EXPECT_EQ (rig.arp.currentStep.load(), 0);
    rig.block (11025); // steps 1 and 2
    EXPECT_EQ (rig.arp.currentStep.load(), 2);
    for (int i = 0; i < 14; ++i)
        rig.block (5513);
    EXPECT_EQ (rig.arp.currentStep.load(), 0); // step 16 wraps to pattern step 0
}

TEST (ArpeggiatorTiming, StepOnABlockBoundaryStartsTheNextBlock)
{
    // 1/4 at 120 BPM: one step per 22050-sample block, the key on the first sample.
    ArpRig rig;
    rig.params.arp_rate = 0;
    rig.key (60);
    // The block covers samples 0 to 22049, so the step at 22050 must not appear here as a third
    // event. It belongs to the next block at offset 0.
    const auto first = rig.block (22050);
    ASSERT_EQ (first.size(), 2u);
    EXPECT_EQ (first[0].kind, On);
    EXPECT_EQ (first[0].sampleOffset, 0);
    EXPECT_EQ (first[1].kind, Off);
    const auto second = rig.block (22050);
    ASSERT_FALSE (second.empty());
    EXPECT_EQ (second[0].kind, On);
    EXPECT_EQ (second[0].sampleOffset, 0);
}

TEST (ArpeggiatorTiming, StepsNearBlockBoundariesArePlayedExactlyOnce)
{
    // 441-sample blocks put a 1/4 step on every 50th block boundary, with the accumulated clock landing a
    // hair before or after it; each step must still play once, on the first sample of its block.
    ArpRig rig;
    rig.params.arp_rate = 0;
    rig.params.arp_mode = (int32_t) ArpMode::Up;
    // The length is exactly 60 steps of 22050 samples. The end is exclusive, so step 60 must not
    // play, and a count of 60 rules out both a lost step and a doubled one.
    auto events = runTimeline (rig, {timedKey (0, 60), timedKey (0, 64)}, 441 * 50 * 60, 441);
    const auto ons = eventsOfKind (events, On);
    ASSERT_EQ (ons.size(), 60u);
    for (size_t k = 0; k < ons.size(); ++k)
    {
        SCOPED_TRACE ("step " + std::to_string (k));
        // Compared exactly, since these steps fall on whole samples and a position one sample
        // early would put the note in the wrong block.
        EXPECT_EQ (ons[k].position, (int64_t) k * 22050);
        EXPECT_EQ (ons[k].event.number, k % 2 == 0 ? 60 : 64);
    }
}

// At 120 BPM 4410 samples are 0.2 beats, so the first block spans beats 0.8 to 1.0 and holds no
// 1/16 step: the previous one was at 0.75. The step at 1.0 belongs to the second block, and its
// index is 1.0 / 0.25 = 4, counted from the host's beat 0 and not from the key.
TEST (ArpeggiatorTiming, HostLockedStepOnABlockBoundaryStartsTheNextBlock)
{
    ArpRig rig;
    rig.params.arp_sync = true;
    rig.params.arp_rate = 3;
    HostClock clock;
    clock.bpm = 120.0;
    clock.startBeat = 0.8; // the first block ends on the step at beat 1.0, give or take rounding
    rig.transport = clock.at (0);
    rig.key (60);
    const auto& before = rig.block (4410);
    EXPECT_TRUE (
        std::none_of (before.begin(), before.end(), [] (const NoteEvent& e) { return e.kind == On; }));

    // Set by hand, so the second block starts on the beat itself, free of the rounding in 0.8 +
    // 0.2.
    rig.transport.ppqPosition = 1.0;
    const auto after = rig.block (512);
    ASSERT_FALSE (after.empty());
    EXPECT_EQ (after[0].kind, On);
    EXPECT_EQ (after[0].sampleOffset, 0);
    EXPECT_EQ (rig.arp.currentStep.load(), 4);
}

// The events are sent at offsets 17, 300 and 40 and must come out sorted as 17, 40, 300, with
// their values kept and generated left false. Without keys no step plays, so currentStep stays at
// -1.
TEST (ArpeggiatorTiming, NoKeysEmitsNoNotesAndPassesBendAndControllers)
{
    ArpRig rig;
    rig.send (NoteEventKind::PitchBend, 17, 0, -0.5f);
    rig.send (NoteEventKind::Controller, 300, 1, 0.25f);
    rig.send (NoteEventKind::Controller, 40, 64, 1.0f);
    const auto out = rig.block (512);
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].kind, NoteEventKind::PitchBend);
    EXPECT_EQ (out[0].sampleOffset, 17);
    EXPECT_FLOAT_EQ (out[0].value, -0.5f);
    EXPECT_EQ (out[1].kind, NoteEventKind::Controller);
    EXPECT_EQ (out[1].sampleOffset, 40);
    EXPECT_EQ (out[1].number, 64);
    EXPECT_EQ (out[2].sampleOffset, 300);
    EXPECT_FALSE (out[2].generated);
    EXPECT_EQ (rig.arp.currentStep.load(), -1);
}

// samplesPerStep is a quarter of a beat at the tempo that should win: 60 / 90 x 44100 / 4 = 7350,
// and 4410 at 150 BPM. In the case without a host tempo, hostBpm equals arpBpm, so the position
// and the arpeggiator's clock advance at one rate.
struct HostTempoCase
{
    const char* name;
    bool hostHasTempo;
    double hostBpm;
    float arpBpm;
    double samplesPerStep; // 1/16
};

TEST (ArpeggiatorTiming, HostLockedStepsCountFromPositionZeroAtTheRightTempo)
{
    const HostTempoCase cases[] = {
        {"host tempo", true, 90.0, 150.0f, 7350.0},
        {"no host tempo: the arpeggiator's own", false, 150.0, 150.0f, 4410.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        rig.params.arp_sync = true;
        rig.params.arp_bpm = c.arpBpm;
        rig.params.arp_pattern = true;
        PatternBytes bytes;
        bytes.stepFlags.fill (StepFlag::Gate);
        // Only pattern step 0 is accented, which makes the alignment of the pattern to the host
        // position visible in the events.
        bytes.stepFlags[0] = StepFlag::Gate | StepFlag::Accent;
        rig.pattern.store (bytes);

        HostClock clock;
        clock.bpm = c.hostBpm;
        clock.hasTempo = c.hostHasTempo;
        clock.startBeat = 10.3;
        const double samplesPerBeat = c.samplesPerStep * 4.0;

        // The key goes down at sample 200 of the first block; it does not restart the host-locked clock.
        const auto events = runTimeline (rig, {timedKey (200, 60)}, 200000, 512,
                                         [&] (int64_t sample) { return clock.at (sample); });
        const auto ons = eventsOfKind (events, On);
        ASSERT_GT (ons.size(), 20u);
        for (size_t k = 0; k < ons.size(); ++k)
        {
            SCOPED_TRACE ("step " + std::to_string (k));
            // At 90 BPM step 42 falls (10.5 - 10.3) x 29400 = 5880 samples into the run, well
            // after the key at 200. The first accent is due at global step 48, which is k = 6.
            const int globalStep = 42 + (int) k; // 10.5 beats is the first step after 10.3
            EXPECT_TRUE (isFloorOf ((globalStep * 0.25 - 10.3) * samplesPerBeat, ons[k].position))
                << ons[k].position;
            EXPECT_EQ (ons[k].event.accent, globalStep % 16 == 0);
        }
    }
}

// After the stop the steps must keep the host's 90 BPM: 30000 samples hold steps at 0, 7350,
// 14700, 22050 and 29400. At 120 BPM there would be six instead of five, so the count alone
// already tells the tempos apart.
TEST (ArpeggiatorTiming, HostStopFallsBackToTheFreeClockAtTheHostTempo)
{
    ArpRig rig;
    rig.params.arp_sync = true;
    HostClock clock;
    clock.bpm = 90.0;
    clock.startBeat = 10.3;
    const int64_t stopAt = 512 * 40;
    const auto events = runTimeline (rig, {timedKey (0, 60)}, stopAt + 30000, 512,
                                     [&] (int64_t sample)
                                     {
                                         auto t = clock.at (sample);
                                         t.isPlaying = sample < stopAt;
                                         return t;
                                     });

    std::vector<int64_t> afterStop;
    for (const auto& e : eventsOfKind (events, On))
        if (e.position >= stopAt)
            afterStop.push_back (e.position - stopAt);
    // The free clock was left at beat 0 while locked, so it resumes with a step on the first stopped sample,
    // then one every 0.25 beats at 90 BPM.
    ASSERT_EQ (afterStop.size(), 5u);
    for (size_t k = 0; k < afterStop.size(); ++k)
        EXPECT_TRUE (isFloorOf ((double) k * 7350.0, afterStop[k])) << afterStop[k];
}

// Each case spoils either the tempo or the position and leaves the other usable. The offsets are
// checked as well, because a bad position could otherwise turn into an event outside its block.
TEST (ArpeggiatorTiming, UnusableHostValuesFallBackInsteadOfStalling)
{
    const struct
    {
        const char* name;
        double bpm;
        double ppq;
    } cases[] = {
        {"NaN position", 120.0, std::nan ("")},
        {"infinite position", 120.0, HUGE_VAL},
        {"position beyond any song", 120.0, 1.0e300},
        {"NaN tempo", std::nan (""), 4.0},
        {"zero tempo", 0.0, 4.0},
        {"infinite tempo", HUGE_VAL, 4.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        rig.params.arp_sync = true;
        rig.transport.hasTempo = true;
        rig.transport.hasPosition = true;
        rig.transport.isPlaying = true;
        rig.transport.bpm = c.bpm;
        rig.transport.ppqPosition = c.ppq;
        rig.key (60);
        int noteOns = 0;
        // The transport is not advanced between blocks, so the host reports the same position
        // twenty times. The upper limit of 20 therefore allows at most one note per block on
        // average, and the lower limit catches a stalled clock.
        for (int b = 0; b < 20; ++b)
            for (const auto& e : rig.block (512))
            {
                EXPECT_GE (e.sampleOffset, 0);
                EXPECT_LT (e.sampleOffset, 512);
                noteOns += e.kind == On ? 1 : 0;
            }
        // Either clock keeps stepping at a sane rate: 10240 samples hold about two 1/16 steps or fewer.
        EXPECT_GE (noteOns, 1);
        EXPECT_LE (noteOns, 20);
    }
}

// The step at 16537.5 falls between the release at 14000 and the new keys at 20000 and stays
// silent. The next note comes at 22050, on the host's grid, and not at 20000, where a restarted
// clock would have put it.
TEST (ArpeggiatorTiming, KeysDoNotRestartTheHostLockedClock)
{
    ArpRig rig;
    rig.params.arp_sync = true;
    HostClock clock; // 120 BPM from beat 0: 1/16 steps every 5512.5 samples
    // Three steps with 60 and 64, a gap without keys, then the same keys again between two steps.
    const auto events = runTimeline (rig,
                                     {timedKey (100, 60), timedKey (100, 64), timedRelease (14000, 60),
                                      timedRelease (14000, 64), timedKey (20000, 60), timedKey (20000, 64)},
                                     40000, 256, [&] (int64_t sample) { return clock.at (sample); });
    const auto ons = eventsOfKind (events, On);
    // The first block holds the step at beat 0, so the keys already play there.
    const std::vector<double> steps = {0, 5512.5, 11025, 22050, 27562.5, 33075, 38587.5};
    ASSERT_EQ (ons.size(), steps.size());
    for (size_t k = 0; k < ons.size(); ++k)
    {
        SCOPED_TRACE ("note " + std::to_string (k));
        EXPECT_TRUE (isFloorOf (steps[k], ons[k].position)) << ons[k].position;
        // The position in the order runs on through the pause: 60 64 60 | 64 60 64 60.
        const int expected[] = {60, 64, 60, 64, 60, 64, 60};
        // The silent step does not move the order on. Had it been counted, the fourth note would
        // be 60 and not 64.
        EXPECT_EQ (ons[k].event.number, expected[k]);
    }
}
