/*
 * Checks that the choice parameters, which the engine receives as plain integers, mean what their
 * labels say. One test compares the enumerators with the labels in the parameter table. The others
 * call the oscillator, ladder filter, LFO, modulation and delay functions directly with each
 * index, and with indexes outside the enum to pin down the fallback. Expected values come from
 * short formulas, or from a second run with the same seed where noise is involved.
 */
#include "engine/EngineChoices.h"
#include "engine/EngineRandom.h"
#include "engine/MathConstants.h"
#include "engine/fx/PingPongDelay.h"
#include "engine/voice/LadderFilter.h"
#include "engine/voice/Lfo.h"
#include "engine/voice/Oscillator.h"
#include "params/EngineParamsFromTable.h"
#include "params/ParamSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace morvel;

namespace
{
// Returns an empty list for an unknown id, so a misspelt id fails the size check in the test
// instead of crashing here.
std::vector<std::string> choiceLabels (const char* id)
{
    const auto* spec = findParamSpec (id);
    if (spec == nullptr)
        return {};
    std::vector<std::string> labels;
    for (int i = 0; i < spec->labels.count; ++i)
        labels.emplace_back (spec->labels.at (i));
    return labels;
}

// The functions under test take an int, which is what lets the cases below pass values that no
// enumerator has.
template <class E>
int raw (E value)
{
    return static_cast<int> (value);
}
} // namespace

// The engine picks a branch by a parameter's raw index; the panel shows the label at that index. An
// enumerator out of step with its label would play something other than what the panel shows.
TEST (EngineChoices, EachEnumeratorIsTheIndexOfItsLabel)
{
    // The enumerator lists must be complete, because their length is compared with the number of
    // labels. A choice added to the table without a matching entry here fails the test.
    struct Case
    {
        const char* id;
        std::vector<std::pair<int, const char*>> enumerators; // in label order, all of them
    };
    const std::vector<std::pair<int, const char*>> waves = {{raw (Wave::Saw), "SAW"},
                                                            {raw (Wave::Square), "SQR"},
                                                            {raw (Wave::Triangle), "TRI"},
                                                            {raw (Wave::Sine), "SIN"}};
    const std::vector<std::pair<int, const char*>> shapes = {{raw (LfoShape::Sine), "SIN"},
                                                             {raw (LfoShape::Triangle), "TRI"},
                                                             {raw (LfoShape::Saw), "SAW"},
                                                             {raw (LfoShape::Square), "SQR"},
                                                             {raw (LfoShape::SampleAndHold), "S&H"}};
    const std::vector<std::pair<int, const char*>> destinations = {{raw (LfoDestination::Cutoff), "CUT"},
                                                                   {raw (LfoDestination::Pitch), "PCH"},
                                                                   {raw (LfoDestination::Amp), "AMP"},
                                                                   {raw (LfoDestination::Resonance), "RES"}};
    const Case cases[] = {
        {"osc1_wave", waves},
        {"osc2_wave", waves},
        {"osc3_wave", waves},
        {"filter_mode",
         {{raw (LadderMode::LowPass24), "LP24"},
          {raw (LadderMode::LowPass12), "LP12"},
          {raw (LadderMode::BandPass), "BP"},
          {raw (LadderMode::HighPass), "HP"}}},
        {"lfo1_shape", shapes},
        {"lfo2_shape", shapes},
        {"lfo1_dest", destinations},
        {"lfo2_dest", destinations},
        {"fx_dly_sync",
         {{raw (DelaySync::Free), "FREE"},
          {raw (DelaySync::Eighth), "1/8"},
          {raw (DelaySync::DottedEighth), "1/8D"},
          {raw (DelaySync::Quarter), "1/4"},
          {raw (DelaySync::Sixteenth), "1/16"}}},
    };
    for (const auto& c : cases)
    {
        const auto labels = choiceLabels (c.id);
        // Stops the test before the next line dereferences the spec, which would be null for an
        // unknown id, and before labels is indexed by the enumerator count.
        ASSERT_EQ (labels.size(), c.enumerators.size()) << c.id;
        EXPECT_EQ (findParamSpec (c.id)->max, (float) (labels.size() - 1)) << c.id;
        for (size_t i = 0; i < c.enumerators.size(); ++i)
        {
            EXPECT_EQ (c.enumerators[i].first, (int) i) << c.id << " " << c.enumerators[i].second;
            EXPECT_EQ (labels[i], c.enumerators[i].second) << c.id;
        }
    }
}

TEST (EngineChoices, WavesAndTheirFallback)
{
    // Away from the wrap and the pulse edge, so no band-limiting correction applies.
    const float phase = 0.3f, dt = 0.01f, width = 0.5f;
    struct Case
    {
        int shape;
        float expected;
    };
    // At phase 0.3 the results are -0.4 for the saw, 1 for the square because 0.3 lies below the
    // width of 0.5, -0.2 for the triangle and about 0.951 for the sine. They all differ, so a
    // swapped branch shows up. Indexes 4 and -1 must give the sine.
    const Case cases[] = {
        {raw (Wave::Saw), 2.0f * phase - 1.0f},
        {raw (Wave::Square), 1.0f},
        {raw (Wave::Triangle), 4.0f * std::abs (phase - 0.5f) - 1.0f},
        {raw (Wave::Sine), std::sin (twoPi * phase)},
        {4, std::sin (twoPi * phase)},
        {-1, std::sin (twoPi * phase)},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (oscillator::wave (c.shape, phase, dt, width), c.expected) << c.shape;
}

TEST (EngineChoices, LadderResponsesAndTheirFallback)
{
    // Each response is one tap of the shared ladder state after the sample; the high-pass (whose shape the
    // slope test measures) is what any value outside the enum gives.
    const auto run = [] (int mode, LadderState& s)
    {
        // The fixed seed gives every run the same 64 noise samples, so runs from a fresh state can
        // be compared exactly.
        uint32_t seed = 7;
        float out = 0.0f;
        for (int i = 0; i < 64; ++i)
            out = processLadder (s, 0.5f * nextEngineRandom (seed), 0.2f, 1.5f, mode);
        return out;
    };
    struct Case
    {
        int mode;
        float (*tap) (const LadderState&);
    };
    const Case cases[] = {
        {raw (LadderMode::LowPass24), [] (const LadderState& s) { return s.y4; }},
        {raw (LadderMode::LowPass12), [] (const LadderState& s) { return s.y2; }},
        {raw (LadderMode::BandPass), [] (const LadderState& s) { return (s.y2 - s.y4) * 2.0f; }},
    };
    LadderState highPassState;
    const float highPass = run (raw (LadderMode::HighPass), highPassState);
    for (const auto& c : cases)
    {
        LadderState s;
        const float out = run (c.mode, s);
        // The tap is read from the state the run left behind, and the check below makes sure that
        // the mode did not simply fall through to the high-pass.
        EXPECT_EQ (out, c.tap (s)) << c.mode;
        EXPECT_NE (out, highPass) << c.mode;
    }
    for (const int outside : {4, -1, 99})
    {
        LadderState s;
        EXPECT_EQ (run (outside, s), highPass) << outside;
    }
}

TEST (EngineChoices, LfoShapesAndTheirFallback)
{
    // From phase 0.9, one step of 0.4 wraps to 0.3 and draws the held value.
    const auto advanced = [] (int shape, LfoState& lfo)
    {
        lfo.phase = 0.9f;
        // 25 Hz over 16 samples at a rate of 1000 Hz moves the phase by 25 x 16 / 1000 = 0.4, so
        // 0.9 becomes 1.3 and wraps to 0.3.
        return advanceLfo (lfo, shape, 25.0f, 16, 1000.0f);
    };
    LfoState probe;
    advanced (0, probe);
    // The phase is taken from a real step, so the expected values carry the same rounding as the
    // LFO's own phase.
    const float phi = probe.phase;
    ASSERT_NEAR (phi, 0.3f, 1e-5f);
    // Repeats the first draw from the default seed. This matches only because every case starts
    // from a new LfoState, whose seed has not been used yet.
    uint32_t seed = LfoState{}.seed;
    const float held = nextEngineRandom (seed);

    struct Case
    {
        int shape;
        float expected;
    };
    // At phase 0.3 the triangle gives -0.2, the saw, which falls here, gives 1 - 0.6 = 0.4, and
    // the square is in its high half. Indexes 5 and -1 must behave as sample and hold.
    const Case cases[] = {
        {raw (LfoShape::Sine), std::sin (twoPi * phi)},
        {raw (LfoShape::Triangle), 4.0f * std::abs (phi - 0.5f) - 1.0f},
        {raw (LfoShape::Saw), 1.0f - 2.0f * phi},
        {raw (LfoShape::Square), 1.0f},
        {raw (LfoShape::SampleAndHold), held},
        {5, held},
        {-1, held},
    };
    for (const auto& c : cases)
    {
        LfoState lfo;
        EXPECT_FLOAT_EQ (advanced (c.shape, lfo), c.expected) << c.shape;
    }
}

TEST (EngineChoices, LfoDestinationsAndTheirFallback)
{
    struct Case
    {
        int destination;
        ModulationValues expected;
    };
    // Value -1 at depth 0.5: cutoff -1.5 octaves, pitch -0.5 semitones, amp x 0.5, resonance -0.2.
    const Case cases[] = {
        {raw (LfoDestination::Cutoff), {0.0f, -1.5f, 1.0f, 0.0f}},
        {raw (LfoDestination::Pitch), {-0.5f, 0.0f, 1.0f, 0.0f}},
        {raw (LfoDestination::Amp), {0.0f, 0.0f, 0.5f, 0.0f}},
        {raw (LfoDestination::Resonance), {0.0f, 0.0f, 1.0f, -0.2f}},
        {4, {0.0f, 0.0f, 1.0f, -0.2f}},
        {-1, {0.0f, 0.0f, 1.0f, -0.2f}},
    };
    for (const auto& c : cases)
    {
        // Created anew for each case, because the contribution is added to what the values already
        // hold.
        ModulationValues mod;
        addLfoContribution (mod, -1.0f, c.destination, 0.5f);
        EXPECT_FLOAT_EQ (mod.semitones, c.expected.semitones) << c.destination;
        EXPECT_FLOAT_EQ (mod.cutoffModOctaves, c.expected.cutoffModOctaves) << c.destination;
        EXPECT_FLOAT_EQ (mod.ampMod, c.expected.ampMod) << c.destination;
        EXPECT_FLOAT_EQ (mod.resonanceMod, c.expected.resonanceMod) << c.destination;
    }
}

TEST (EngineChoices, DelayDivisionsAndTheirFallback)
{
    // Own tempo 120: a beat is 0.5 s; the free time is 0.33 s.
    struct Case
    {
        int sync;
        float expected;
    };
    // The dotted eighth is three quarters of a beat, 0.75 x 0.5 = 0.375 s. The free time of 0.33 s
    // equals none of the divisions, so a fallback to it cannot be mistaken for a synced delay.
    const Case cases[] = {
        {raw (DelaySync::Free), 0.33f},
        {raw (DelaySync::Eighth), 0.25f},
        {raw (DelaySync::DottedEighth), 0.375f},
        {raw (DelaySync::Quarter), 0.5f},
        {raw (DelaySync::Sixteenth), 0.125f},
        {5, 0.33f},
        {-1, 0.33f},
    };
    for (const auto& c : cases)
    {
        EngineParams p = defaultEngineParams();
        p.fx_dly_sync = c.sync;
        // With arp_sync off the beat comes from arp_bpm, so a default HostTransport is enough
        // here.
        p.arp_sync = false;
        p.arp_bpm = 120.0f;
        p.fx_dly_time = 0.33f;
        EXPECT_FLOAT_EQ (delayTargetSeconds (p, HostTransport{}), c.expected) << c.sync;
    }
}
