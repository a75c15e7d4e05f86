/*
 * Tests the parts of a voice: oscillators, unison, sub, noise, envelopes, LFOs and the ladder
 * filter. HeldVoice bypasses the engine and keeps one voice in its sustain stage, so its spectrum
 * can be measured without envelope movement. The envelope and LFO tests step the plain functions
 * by hand and watch the state that those change by reference. The LFO threshold is tested through
 * a whole engine, since it has to leave the final sound untouched. For the filter, ladderSetup
 * turns parameters into coefficients, processLadder runs noise through them, and Response reads
 * levels and slopes from the measured curve.
 */
#include "SpectrumTools.h"
#include "engine/EngineRandom.h"
#include "engine/SynthEngine.h"
#include "engine/voice/LadderFilter.h"
#include "engine/voice/Oscillator.h"
#include "params/EngineParamsFromTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace morvel;

namespace
{
/** One voice held at full sustain, rendered in 16-sample calls as the engine would. */
struct HeldVoice
{
    EngineParams params = defaultEngineParams();
    VoiceRenderContext ctx;
    Voice voice;
    // Kept between render calls, so the noise goes on from one 16-sample piece to the next instead
    // of repeating.
    uint32_t noiseSeed = 1;

    explicit HeldVoice (float sampleRate, int note)
    {
        params.a_sustain = 1.0f;
        params.f_sustain = 0.0f;
        params.env_amt = 0.0f;
        params.key_track = 0.0f;
        // The context points at this object's own params. Changes made to params after
        // construction therefore reach the voice, but a copied HeldVoice would still point at the
        // original's settings.
        ctx.params = &params;
        ctx.sampleRate = sampleRate;
        ctx.ampAttackCoeff = ctx.ampDecayCoeff = ctx.ampReleaseCoeff = 1.0f;
        ctx.filterAttackCoeff = ctx.filterDecayCoeff = ctx.filterReleaseCoeff = 1.0f;
        ctx.cutoff = 18000.0f;
        voice.active = voice.keyDown = true;
        voice.note = note;
        // Setting both the current and the target frequency leaves no distance to glide, so the
        // pitch is right from the first sample.
        voice.frequency = voice.targetFrequency = noteFrequency (note);
        voice.velocity = 1.0f;
        // Both envelopes start in Sustain, and with a_sustain at 1 the level stays at 1. The
        // filter envelope has no influence because env_amt is 0.
        voice.ampStage = voice.filterStage = EnvStage::Sustain;
        voice.ampLevel = 1.0f;
    }

    void render (std::vector<float>& left, std::vector<float>& right, int numSamples)
    {
        left.assign ((size_t) numSamples, 0.0f);
        right.assign ((size_t) numSamples, 0.0f);
        for (int pos = 0; pos < numSamples; pos += 16)
        {
            // The last piece may be shorter, so numSamples need not be a multiple of 16.
            ctx.numSamples = std::min (16, numSamples - pos);
            voice.render (left.data() + pos, right.data() + pos, ctx, noiseSeed);
        }
    }
};

/** Share of a signal's power that lies away from the harmonics of f (the aliases), in dB. */
double aliasPowerDb (const std::vector<float>& x, double f, double sampleRate)
{
    // The whole signal is one FFT frame, so its length must be a power of two. With 32768 samples
    // at 44.1 kHz a bin is about 1.35 Hz wide.
    const size_t n = x.size();
    const auto power = spectrum::powerSpectrum (x, 0, n);
    const double binHz = sampleRate / (double) n;
    double harmonic = 0.0, alias = 0.0;
    // Bin 0 is left out, so a constant offset at that bin does not count as an alias.
    for (size_t k = 1; k < power.size(); ++k)
    {
        const double hz = (double) k * binHz;
        const double nearest = std::round (hz / f) * f;
        // Four bins on either side allow for the spread of a harmonic caused by the window and by
        // frequencies that fall between bins. The test for nearest > 0 keeps the bins next to zero
        // from passing as a harmonic.
        if (std::fabs (hz - nearest) <= 4.0 * binHz && nearest > 0.0)
            harmonic += power[k];
        else
            alias += power[k];
    }
    // These are sums of power, hence the factor 10 rather than the 20 in spectrum::decibels.
    return 10.0 * std::log10 (alias / harmonic);
}
} // namespace

TEST (Oscillators, BandLimitedSawAliasesFarLessThanANaiveSaw)
{
    // Note 108 (C8, about 4186 Hz) at 44.1 kHz: only five harmonics fit below Nyquist.
    const float sr = 44100.0f, hz = noteFrequency (108);
    // About 0.095 cycles per sample, so a period lasts only about ten and a half samples and the
    // jump of the saw is coarse.
    const float dt = hz / sr;
    std::vector<float> blep (32768), naive (32768);
    // Both waves are computed from the same phase, so they differ only in how the jump is handled.
    float phase = 0.0f;
    for (size_t i = 0; i < blep.size(); ++i)
    {
        oscillator::advancePhase (phase, dt);
        blep[i] = oscillator::wave (0, phase, dt, 0.5f);
        naive[i] = 2.0f * phase - 1.0f;
    }
    const double blepAlias = aliasPowerDb (blep, hz, sr);
    const double naiveAlias = aliasPowerDb (naive, hz, sr);
    // The margin is relative: the smoothed saw must have at least 10 dB less alias power than the
    // naive one, whatever the absolute levels are.
    EXPECT_LT (blepAlias, naiveAlias - 10.0) << "polyBLEP " << blepAlias << " dB, naive " << naiveAlias;
}

TEST (Oscillators, PulseWidthSetsSymmetryAndPolarity)
{
    struct Case
    {
        float width;
        double expectedMean;
    };
    // A pulse of width w spends w of the cycle at +1: its mean is 2w - 1.
    for (const Case c : {Case{0.5f, 0.0}, Case{0.05f, -0.9}, Case{0.95f, 0.9}})
    {
        const float dt = 100.0f / 48000.0f;
        float phase = 0.0f;
        double sum = 0.0;
        // One cycle is 480 samples at these rates, so n covers 100 whole cycles. A partial cycle
        // at the end would pull the mean to one side. At width 0.05 about 24 samples of each cycle
        // are high, giving 0.05 - 0.95 = -0.9.
        const int n = 480 * 100;
        for (int i = 0; i < n; ++i)
        {
            oscillator::advancePhase (phase, dt);
            sum += oscillator::wave (1, phase, dt, c.width);
        }
        EXPECT_NEAR (sum / n, c.expectedMean, 0.01) << "width " << c.width;
    }
}

TEST (Voice, UnisonCopiesLeanToTheirSidesWithTheirWeights)
{
    // Sines so that every copy is one spectral line: up = f * D, centre = f, down = f / D.
    HeldVoice held (48000.0f, 69);
    held.params.osc1_wave = 3;
    held.params.osc2_level = 0.0f;
    held.params.sub_level = 0.0f;
    held.params.uni_detune = 1.0f;
    held.params.resonance = 0.0f;
    held.params.filter_drive = 0.0f;
    held.params.osc1_level = 0.1f; // small enough for the saturating ladder to stay linear
    std::vector<float> left, right;
    held.render (left, right, 96000);

    // Full detune is 32 cents, a factor of about 1.0187. The three copies lie near 431.9, 440 and
    // 448.2 Hz, roughly 8 Hz apart.
    const double f = noteFrequency (69), d = std::pow (2.0, 32.0 / 1200.0);
    const auto amplitude = [&] (const std::vector<float>& x, double hz)
    { return spectrum::toneAmplitude (x, 48000, 48000, hz, 48000.0); };
    const double leftUp = amplitude (left, f * d), leftCentre = amplitude (left, f),
                 leftDown = amplitude (left, f / d);
    const double rightUp = amplitude (right, f * d), rightCentre = amplitude (right, f),
                 rightDown = amplitude (right, f / d);

    // Ratios to the centre copy cancel the overall gain of the voice. The outer copies have
    // weights 0.85 on their own side and 0.35 on the other, against 0.65 for the centre, so about
    // 1.31 and 0.54 are expected.
    EXPECT_NEAR (leftUp / leftCentre, 0.85 / 0.65, 0.03);
    EXPECT_NEAR (leftDown / leftCentre, 0.35 / 0.65, 0.03);
    EXPECT_NEAR (rightUp / rightCentre, 0.35 / 0.65, 0.03);
    EXPECT_NEAR (rightDown / rightCentre, 0.85 / 0.65, 0.03);
    EXPECT_NEAR (leftCentre, rightCentre, 1e-3 * leftCentre);
}

TEST (Voice, UnisonAtOrBelowItsThresholdGivesIdenticalChannels)
{
    // 0.002 is the threshold itself and still counts as no unison.
    for (const float detune : {0.0f, 0.002f})
    {
        HeldVoice held (44100.0f, 57);
        held.params.uni_detune = detune;
        // Noise is mixed in so that the test would also notice separate noise for each channel.
        held.params.noise_level = 0.5f;
        std::vector<float> left, right;
        held.render (left, right, 2048);
        EXPECT_EQ (left, right) << "detune " << detune;
        // Two silent channels would be equal as well, so the voice must be heard.
        EXPECT_GT (*std::max_element (left.begin(), left.end()), 0.01f);
    }
}

TEST (Voice, SubStaysAnOctaveBelowWhenOscillatorOneIsLimited)
{
    // Note 127 is about 12.5 kHz: above 0.45 x 22050 Hz, so oscillator 1 is held at 9922.5 Hz
    // while the sub still runs at half the note's frequency.
    HeldVoice held (22050.0f, 127);
    held.params.osc1_level = 0.0f;
    held.params.osc2_level = 0.0f;
    held.params.sub_level = 0.05f;
    held.params.filter_mode = 1;
    std::vector<float> left, right;
    held.render (left, right, 22050);
    // The correct sub lies near 6272 Hz. One derived from the limited oscillator would lie at
    // 9922.5 / 2 = 4961 Hz, which is the frequency that atLimit measures.
    const double subHz = noteFrequency (127) * 0.5;
    const double atSub = spectrum::toneAmplitude (left, 0, 22050, subHz, 22050.0);
    const double atLimit = spectrum::toneAmplitude (left, 0, 22050, 0.45 * 22050.0 * 0.5, 22050.0);
    // A factor of 20 in amplitude is about 26 dB, so the sub is clearly at the first frequency and
    // not at the second.
    EXPECT_GT (atSub, 20.0 * atLimit);
}

TEST (Voice, TwoVoicesDrawDifferentNoiseFromTheSharedGenerator)
{
    EngineParams params = defaultEngineParams();
    params.osc1_level = params.osc2_level = params.sub_level = 0.0f;
    params.noise_level = 1.0f;
    HeldVoice a (44100.0f, 60), b (44100.0f, 60);
    // This replaces the settings made by the constructor, but each context still points at its own
    // voice's params, so the new values apply. The sustain level has to be set again afterwards.
    a.params = b.params = params;
    a.params.a_sustain = b.params.a_sustain = 1.0f;
    uint32_t shared = 1;
    std::vector<float> la (16, 0.0f), ra (16, 0.0f), lb (16, 0.0f), rb (16, 0.0f);
    a.ctx.numSamples = b.ctx.numSamples = 16;
    a.voice.render (la.data(), ra.data(), a.ctx, shared);
    b.voice.render (lb.data(), rb.data(), b.ctx, shared);
    // The voices are set up alike, so with a generator each, both starting from 1, they would
    // sound the same. Passing one seed through both is what makes them differ.
    EXPECT_NE (la, lb);
    // Two voices of 16 samples must draw exactly 32 numbers: one per sample, not one per channel.
    uint32_t expectedSeed = 1;
    for (int i = 0; i < 32; ++i)
        nextEngineRandom (expectedSeed);
    EXPECT_EQ (shared, expectedSeed);
}

// ---------------------------------------------------------------------------------------------------------

TEST (Envelope, AttackEndsAtExactlyOneAndDecayAtExactlyTheSustainLevel)
{
    struct Case
    {
        float sampleRate, attack, decay, sustain;
    };
    for (const Case c : {Case{44100.0f, 0.002f, 0.1f, 0.8f}, Case{48000.0f, 0.0005f, 0.005f, 0.0f},
                         Case{96000.0f, 1.0f, 0.05f, 0.37f}, Case{22050.0f, 0.01f, 0.05f, 1.0f}})
    {
        // The coefficients depend on the sample rate, so each case computes its own.
        const float cA = envelopeCoeff (c.attack, c.sampleRate), cD = envelopeCoeff (c.decay, c.sampleRate);
        EnvStage stage = EnvStage::Attack;
        float level = 0.0f;
        bool sawAttackEnd = false, sawDecayEnd = false;
        // The limit of ten seconds ends the loop if a stage never finishes; the flags then stay
        // false and the test fails instead of hanging.
        for (int i = 0; i < 10 * (int) c.sampleRate && !sawDecayEnd; ++i)
        {
            // stepEnvelope changes the stage by reference, so the old one is saved to tell which
            // sample made the transition.
            const EnvStage before = stage;
            const float out = stepEnvelope (stage, level, c.sustain, cA, cD, 0.0f);
            if (before == EnvStage::Attack && stage != EnvStage::Attack)
            {
                // The comparison is exact because an exponential approach can stop slightly off
                // its goal. The level has to be set to the end value when the stage changes, or a
                // small step would remain.
                EXPECT_EQ (out, 1.0f);
                sawAttackEnd = true;
            }
            if (before == EnvStage::Decay && stage == EnvStage::Sustain)
            {
                EXPECT_EQ (out, c.sustain);
                sawDecayEnd = true;
            }
        }
        EXPECT_TRUE (sawAttackEnd && sawDecayEnd) << "attack " << c.attack;
        // One more step in Sustain must hold the level without drifting.
        EXPECT_EQ (stepEnvelope (stage, level, c.sustain, cA, cD, 0.0f), c.sustain);
    }
}

TEST (Envelope, AttackReachesFullLevelAfterAboutHalfTheAttackTime)
{
    const float sr = 48000.0f, attack = 0.1f;
    const float cA = envelopeCoeff (attack, sr);
    EnvStage stage = EnvStage::Attack;
    float level = 0.0f;
    int samples = 0;
    while (stage == EnvStage::Attack)
    {
        stepEnvelope (stage, level, 0.5f, cA, 0.0f, 0.0f);
        ++samples;
    }
    // The expected time is 46 ms for an attack of 100 ms, or 2208 samples at 48 kHz, with 48
    // samples of tolerance.
    EXPECT_NEAR ((double) samples / sr, 0.46 * attack, 0.01 * attack);
    // Times under 0.3 ms act as 0.3 ms. This makes zero a valid setting and keeps the shortest
    // attack from becoming a bare jump.
    EXPECT_EQ (envelopeCoeff (0.0001f, sr), envelopeCoeff (0.0003f, sr));
    EXPECT_EQ (envelopeCoeff (0.0f, sr), envelopeCoeff (0.0003f, sr));
}

TEST (Envelope, ReleaseDuringAttackStartsFromTheLevelReached)
{
    const float sr = 44100.0f;
    const float cA = envelopeCoeff (0.5f, sr), cR = envelopeCoeff (0.3f, sr);
    EnvStage stage = EnvStage::Attack;
    float level = 0.0f;
    // 2000 samples are about 45 ms, well inside an attack set to 0.5 s, so the level is still on
    // its way up.
    for (int i = 0; i < 2000; ++i)
        stepEnvelope (stage, level, 0.5f, cA, 0.0f, cR);
    // A copy is needed because the next stepEnvelope call overwrites level, while the expected
    // value is worked out from the level before it.
    const float reached = level;
    ASSERT_GT (reached, 0.0f);
    ASSERT_LT (reached, 1.0f);
    stage = EnvStage::Release;
    // One release step removes the fraction cR of the current level. It starts from the level
    // reached, not from 1 or from the sustain level, so there is no jump when a key is let go
    // early.
    EXPECT_EQ (stepEnvelope (stage, level, 0.5f, cA, 0.0f, cR), reached - reached * cR);
    // Starts at 1 because the check above has already made the first release step.
    int samples = 1;
    while (stage == EnvStage::Release)
    {
        stepEnvelope (stage, level, 0.5f, cA, 0.0f, cR);
        ++samples;
    }
    EXPECT_EQ (level, 0.0f);
    // From level L the 0.0001 floor is ln(L / 0.0001) time constants (0.3 s / 3.5) away.
    EXPECT_NEAR (samples / sr, std::log (reached / 0.0001f) * 0.3f / 3.5f, 0.002);
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
// Each call builds a new engine, so equal arguments give equal output and two renders can be
// compared exactly. The result is interleaved left and right. Whole blocks are rendered, so a
// numSamples that is not a multiple of blockSize is rounded up.
std::vector<float> renderEngine (EngineParams params, double sampleRate, int numSamples,
                                 const std::vector<int>& notes, int blockSize = 256)
{
    SynthEngine engine;
    engine.prepare (sampleRate, blockSize);
    AcidPattern pattern;
    HostTransport transport;
    std::vector<float> out;
    out.reserve ((size_t) numSamples * 2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int pos = 0; pos < numSamples; pos += blockSize)
    {
        juce::MidiBuffer midi;
        if (pos == 0)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        buffer.clear();
        engine.render (buffer, midi, params, transport, pattern);
        for (int i = 0; i < blockSize; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}
} // namespace

TEST (Lfo, DepthBelowTheThresholdHasNoEffectOnAnyDestination)
{
    for (int destination = 0; destination < 4; ++destination)
    {
        EngineParams params = defaultEngineParams();
        params.lfo1_dest = destination;
        params.lfo1_rate = 30.0f;
        // The rate and the destination are already set for the reference, so the renders that
        // follow differ from it in depth alone.
        const auto reference = renderEngine (params, 44100.0, 4096, {60, 64});
        params.lfo1_depth = 0.0009f;
        EXPECT_EQ (renderEngine (params, 44100.0, 4096, {60, 64}), reference)
            << "destination " << destination;
        // The threshold itself already counts as on: 0.0009 must not change one sample, while
        // 0.001 must change the output.
        params.lfo1_depth = 0.001f;
        EXPECT_NE (renderEngine (params, 44100.0, 4096, {60, 64}), reference)
            << "destination " << destination;
    }
}

TEST (Lfo, ContributionsAtFullDepth)
{
    struct Case
    {
        int destination;
        float value;
        ModulationValues expected;
    };
    // At full depth the swing is 3 octaves of cutoff for destination 0, 2 semitones for 1 and 0.4
    // of resonance for 3. Destination 2 only lowers the volume: the factor is 1 at the top of the
    // wave and 0 at the bottom. A number outside the list, such as 7, acts like 3.
    const Case cases[] = {
        {0, 1.0f, {0.0f, 3.0f, 1.0f, 0.0f}}, {0, -1.0f, {0.0f, -3.0f, 1.0f, 0.0f}},
        {1, 1.0f, {2.0f, 0.0f, 1.0f, 0.0f}}, {1, -1.0f, {-2.0f, 0.0f, 1.0f, 0.0f}},
        {2, 1.0f, {0.0f, 0.0f, 1.0f, 0.0f}}, {2, -1.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
        {3, 1.0f, {0.0f, 0.0f, 1.0f, 0.4f}}, {7, -1.0f, {0.0f, 0.0f, 1.0f, -0.4f}},
    };
    for (const auto& c : cases)
    {
        // A fresh object for each case, because contributions are added to what is already there.
        // ampMod starts at 1, which leaves the volume unchanged.
        ModulationValues mod;
        addLfoContribution (mod, c.value, c.destination, 1.0f);
        EXPECT_EQ (mod.semitones, c.expected.semitones) << c.destination;
        EXPECT_EQ (mod.cutoffModOctaves, c.expected.cutoffModOctaves) << c.destination;
        EXPECT_EQ (mod.ampMod, c.expected.ampMod) << c.destination;
        EXPECT_FLOAT_EQ (mod.resonanceMod, c.expected.resonanceMod) << c.destination;
    }
}

TEST (Lfo, SampleAndHoldChangesOnlyAtTheWrapAndBothLfosShareTheSequence)
{
    LfoState a, b;
    // The held value is expected to be 0 until the first wrap; otherwise the first block would
    // count as a change without a wrap.
    float previous = 0.0f;
    int changes = 0, wraps = 0;
    for (int block = 0; block < 44100 / 16; ++block)
    {
        const float before = a.phase;
        const float v = advanceLfo (a, 4, 30.0f, 16, 44100.0f);
        // Each state is stepped the same number of times, so equal results show that the random
        // sequence belongs to the state and not to a generator the two draw from in turn.
        EXPECT_EQ (advanceLfo (b, 4, 30.0f, 16, 44100.0f), v);
        // A wrap makes the difference negative, and adding 1 restores the true advance. One call
        // moves 16 x 30 / 44100 = 0.0109 cycles, just under the limit.
        EXPECT_LE (a.phase - before < 0.0f ? a.phase - before + 1.0f : a.phase - before, 0.011f);
        wraps += a.phase < before ? 1 : 0;
        changes += v != previous ? 1 : 0;
        previous = v;
    }
    EXPECT_EQ (changes, wraps);
    // 2756 blocks cover just under 30 cycles, so rounding decides whether the last wrap still
    // falls inside; hence the tolerance of one.
    EXPECT_NEAR (wraps, 30, 1);
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
// The context keeps a pointer to params, so the caller's object must outlive it. Later changes to
// that object also show through, which the cutoff test uses when it reverses env_amt.
VoiceRenderContext contextFor (const EngineParams& params, float sampleRate, float cutoff, float resonance)
{
    VoiceRenderContext ctx;
    ctx.params = &params;
    ctx.sampleRate = sampleRate;
    ctx.cutoff = cutoff;
    ctx.resonance = resonance;
    return ctx;
}
} // namespace

TEST (LadderSetup, CutoffLimitsAtEachRate)
{
    struct Case
    {
        float sampleRate, expectedUpper;
    };
    // The upper limit is the smaller of 19000 Hz and 0.42 times the sample rate: 18522 Hz at 44.1
    // kHz, but 19000 at 48 kHz, where the product would be 20160.
    for (const Case c : {Case{22050.0f, 0.42f * 22050.0f}, Case{44100.0f, 18522.0f}, Case{48000.0f, 19000.0f},
                         Case{96000.0f, 19000.0f}, Case{192000.0f, 19000.0f}})
    {
        EngineParams params = defaultEngineParams();
        params.env_amt = 1.0f;
        auto ctx = contextFor (params, c.sampleRate, 18000.0f, 0.0f);
        ctx.cutoffModOctaves = 3.0f;
        // Envelope, LFO, accent and a high note all push the cutoff up together, far past the
        // limit, so the result has to be the limit exactly.
        EXPECT_EQ (ladderSetup (ctx, 1.0f, true, 127).cutoffHz, c.expectedUpper) << c.sampleRate;
        params.env_amt = -1.0f;
        ctx.cutoffModOctaves = -3.0f;
        EXPECT_EQ (ladderSetup (ctx, 1.0f, true, 0).cutoffHz, 20.0f) << c.sampleRate;
    }
}

TEST (LadderSetup, KeyTrackingDoublesPerOctaveAboveNote60)
{
    EngineParams params = defaultEngineParams();
    params.env_amt = 0.0f;
    params.key_track = 1.0f;
    const auto ctx = contextFor (params, 48000.0f, 1000.0f, 0.0f);
    EXPECT_FLOAT_EQ (ladderSetup (ctx, 0.0f, false, 60).cutoffHz, 1000.0f);
    // The factor is 2 to the power (note - 60) / 12: twelve notes up double the cutoff and twelve
    // notes down halve it.
    EXPECT_FLOAT_EQ (ladderSetup (ctx, 0.0f, false, 72).cutoffHz, 2000.0f);
    EXPECT_FLOAT_EQ (ladderSetup (ctx, 0.0f, false, 48).cutoffHz, 500.0f);
}

TEST (LadderSetup, ResonanceAboveOneBehavesAsTheCeiling)
{
    EngineParams params = defaultEngineParams();
    const float ceilingK = ladderSetup (contextFor (params, 48000.0f, 1000.0f, 0.985f), 0.0f, false, 60).k;
    // A four-pole ladder starts to oscillate by itself at a feedback of 4, so the ceiling stays
    // just below that point.
    EXPECT_NEAR (ceilingK, 3.9596f, 0.0001f);

    struct Case
    {
        float resonance, mod;
        bool accent;
    };
    for (const Case c :
         {Case{1.0f, 0.0f, false}, Case{0.9f, 0.4f, false}, Case{0.95f, 0.0f, true}, Case{1.0f, 0.4f, true}})
    {
        auto ctx = contextFor (params, 48000.0f, 1000.0f, c.resonance);
        ctx.resonanceMod = c.mod;
        // Resonance, modulation and accent are combined before the ceiling applies. For example,
        // 0.9 + 0.4 = 1.3 is cut to 0.985 and must give the same k.
        EXPECT_EQ (ladderSetup (ctx, 0.0f, c.accent, 60).k, ceilingK) << c.resonance << " " << c.mod;
    }
    auto ctx = contextFor (params, 48000.0f, 1000.0f, 0.1f);
    ctx.resonanceMod = -0.4f;
    // 0.1 - 0.4 is negative and is held at 0, since a negative k would turn the sign of the
    // feedback around.
    EXPECT_EQ (ladderSetup (ctx, 0.0f, false, 60).k, 0.0f);
}

TEST (LadderSetup, DriveAndResonanceGains)
{
    EngineParams params = defaultEngineParams();
    params.filter_drive = 0.0f;
    auto setup = ladderSetup (contextFor (params, 44100.0f, 1000.0f, 0.0f), 0.0f, false, 60);
    EXPECT_EQ (setup.inputGain, 1.0f);
    EXPECT_EQ (setup.outputGain, 1.0f);
    params.filter_drive = 1.0f;
    setup = ladderSetup (contextFor (params, 44100.0f, 1000.0f, 0.0f), 0.0f, false, 60);
    EXPECT_EQ (setup.inputGain, 4.0f);
    // Full drive multiplies the input by 4 but gives back only a factor of 2.35, so quiet signals
    // still end up about 1.7 times louder.
    EXPECT_FLOAT_EQ (setup.outputGain, 1.0f / 2.35f);
}

namespace
{
// A power of two, as the FFT requires. At 48 kHz the bins are about 2.9 Hz apart.
constexpr size_t responseFrame = 16384;

/** Transfer magnitude of the ladder at small level (linear region), measured with white noise. */
std::vector<double> ladderResponse (int mode, float cutoff, float resonance, float sampleRate)
{
    EngineParams params = defaultEngineParams();
    params.env_amt = 0.0f;
    params.key_track = 0.0f;
    const auto setup = ladderSetup (contextFor (params, sampleRate, cutoff, resonance), 0.0f, false, 60);
    // 32 frame lengths with half overlap give 63 frames to average, which smooths the randomness
    // of the noise.
    std::vector<float> in (responseFrame * 32), out (in.size());
    uint32_t seed = 99;
    LadderState state;
    for (size_t i = 0; i < in.size(); ++i)
    {
        in[i] = 0.001f * nextEngineRandom (seed);
        // Only g and k are used here. The drive gains from the setup are left out, so the curve
        // shows the ladder alone.
        out[i] = processLadder (state, in[i], setup.g, setup.k, mode);
    }
    return spectrum::transferMagnitude (in, out, responseFrame);
}

struct Response
{
    std::vector<double> h;
    float sampleRate;

    size_t bin (double hz) const { return (size_t) std::lround (hz * (double) responseFrame / sampleRate); }
    // The centre of the bin that is really read: 500 Hz at 48 kHz falls on bin 171, which is 501
    // Hz. slope divides by the distance between such centres, so rounding does not distort the
    // result at low frequencies.
    double binHz (double hz) const { return (double) bin (hz) * sampleRate / (double) responseFrame; }
    double db (double hz) const { return spectrum::decibels (h[bin (hz)]); }
    /** dB per octave between two frequencies, from the bins actually measured. */
    double slope (double from, double to) const
    {
        return (db (to) - db (from)) / std::log2 (binHz (to) / binHz (from));
    }
};
} // namespace

TEST (LadderFilter, SlopesOfTheFourResponses)
{
    const float sr = 48000.0f, fc = 500.0f;
    const Response lp24{ladderResponse (0, fc, 0.0f, sr), sr};
    const Response lp12{ladderResponse (1, fc, 0.0f, sr), sr};
    // At the cutoff two stages give 0.5 and four give 0.25 with a quarter turn between them, so
    // the difference is 0.559; doubled, that is 1.118 or about +1 dB.
    const Response bp{ladderResponse (2, fc, 0.0f, sr), sr};
    const Response hp{ladderResponse (3, fc, 0.0f, sr), sr};

    // Four one-pole stages, each -3 dB at the cutoff: -12 dB there, -24 dB per octave well above it.
    EXPECT_NEAR (lp24.db (fc), -12.0, 1.0);
    EXPECT_NEAR (lp24.db (30.0), 0.0, 0.3);
    // Measured from two to three octaves above the cutoff, where the bend has straightened out;
    // closer in, the slope would look too shallow.
    EXPECT_NEAR (lp24.slope (4.0 * fc, 8.0 * fc), -24.0, 1.5);
    EXPECT_NEAR (lp12.db (fc), -6.0, 1.0);
    EXPECT_NEAR (lp12.slope (4.0 * fc, 8.0 * fc), -12.0, 1.0);
    EXPECT_NEAR (hp.db (fc), -12.0, 1.5);
    EXPECT_NEAR (hp.db (16.0 * fc), 0.0, 1.0);
    EXPECT_NEAR (hp.slope (fc / 8.0, fc / 4.0), 24.0, 1.5);
    // Band-pass (y2 - y4) x 2: about +1 dB at the cutoff, 12 dB per octave on the high side.
    EXPECT_NEAR (bp.db (fc), 1.0, 1.0);
    EXPECT_NEAR (bp.slope (8.0 * fc, 16.0 * fc), -12.0, 1.0);
    // The low side falls more gently than the high side: three octaves down the ideal response is
    // only about 7 dB below the cutoff level, so the margin is 6 dB.
    EXPECT_GT (bp.db (fc), bp.db (fc / 8.0) + 6.0);
}

TEST (LadderFilter, ResonancePeaksAtTheCutoff)
{
    for (const float sr : {44100.0f, 96000.0f})
        for (const float fc : {300.0f, 1000.0f, 3000.0f})
        {
            const Response r{ladderResponse (0, fc, 0.9f, sr), sr};
            // The search starts at bin 1, so the bin at zero frequency cannot be taken for the
            // peak.
            size_t peak = 1;
            for (size_t k = 1; k < r.h.size(); ++k)
                if (r.h[k] > r.h[peak])
                    peak = k;
            const double peakHz = (double) peak * sr / (double) responseFrame;
            // At 96 kHz a bin is 5.9 Hz wide, so for the 300 Hz cutoff the 5 % tolerance of 15 Hz
            // is less than three bins.
            EXPECT_NEAR (peakHz / fc, 1.0, 0.05) << sr << " Hz, cutoff " << fc;
            // The level at a twentieth of the cutoff stands for the flat part of the response, so
            // this measures how far the peak rises above it.
            EXPECT_GT (spectrum::decibels (r.h[peak]) - r.db (fc / 20.0), 12.0) << sr << " Hz, cutoff " << fc;
        }
}
