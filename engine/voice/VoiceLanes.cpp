#include "VoiceLanes.h"

#include "../EngineRandom.h"
#include "LadderFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float sectionOnLevel = 0.0005f;
constexpr float unisonOnDetune = 0.002f;
constexpr float maxIncrement = 0.45f;
} // namespace

void VoiceLanes::render (Voice* voices, int numVoices, float* left, float* right,
                         const VoiceRenderContext& ctx, uint32_t& noiseSeed) noexcept
{
    int numActive = 0;
    Voice* onlyVoice = nullptr;
    for (int v = 0; v < numVoices; ++v)
        if (voices[v].active)
        {
            ++numActive;
            onlyVoice = &voices[v];
        }
    if (numActive == 0)
        return;
    if (numActive == 1)
    {
        // A lone ladder gains nothing from lanes; its own render overlaps oscillators and ladder better.
        onlyVoice->render (left, right, ctx, noiseSeed);
        return;
    }

    const auto& p = *ctx.params;
    const int n = ctx.numSamples;

    // The same powers the voice render takes, once per sub-block instead of once per voice.
    SharedSetup shared;
    shared.osc1Ratio = std::pow (2.0f, p.osc1_oct);
    shared.osc2Ratio = std::pow (2.0f, (p.osc2_fine * 0.01f + p.osc2_semi) / 12.0f);
    shared.osc3Ratio = std::pow (2.0f, (p.osc3_fine * 0.01f + p.osc3_semi) / 12.0f);
    shared.detuneRatio = std::pow (2.0f, p.uni_detune * 32.0f / 1200.0f);
    shared.unison = p.uni_detune > unisonOnDetune;
    shared.feedback = ladderFeedback (ctx, false);
    shared.accentFeedback = ladderFeedback (ctx, true);

    int numPlans = 0;
    for (int v = 0; v < numVoices && numPlans < maxVoices; ++v)
        if (voices[v].active)
            plans[numPlans++].voice = &voices[v];

    // Left channels in lanes 0.., right channels (under unison) right after them.
    for (int i = 0; i < numPlans; ++i)
    {
        plans[i].leftLane = i;
        plans[i].rightLane = shared.unison ? numPlans + i : i;
    }

    auto& osc = oscillators;
    osc.numLanes = numPlans;
    osc.numSamples = n;
    osc.wave1 = p.osc1_wave;
    osc.wave2 = p.osc2_wave;
    osc.wave3 = p.osc3_wave;
    osc.unison = shared.unison;
    osc.osc3On = p.osc3_level > sectionOnLevel;
    osc.subOn = p.sub_level > sectionOnLevel;
    osc.noiseOn = p.noise_level > sectionOnLevel;
    osc.pulseWidth = p.pulse_width;
    osc.osc1Level = p.osc1_level;
    osc.osc2Level = p.osc2_level;
    osc.osc3Level = p.osc3_level;
    osc.subLevel = p.sub_level;
    osc.noiseLevel = p.noise_level;
    osc.sideWeight = p.uni_detune * 0.35f;
    osc.leanWeight = p.uni_detune * 0.85f;
    osc.centreWeight = 1.0f - osc.sideWeight;
    osc.unisonNorm = 1.0f / (p.uni_detune * 0.55f + 1.0f);
    osc.filterSustain = p.f_sustain;
    osc.filterAttack = ctx.filterAttackCoeff;
    osc.filterDecay = ctx.filterDecayCoeff;
    osc.filterRelease = ctx.filterReleaseCoeff;
    osc.ampSustain = p.a_sustain;
    osc.ampAttack = ctx.ampAttackCoeff;
    osc.ampDecay = ctx.ampDecayCoeff;
    osc.ampRelease = ctx.ampReleaseCoeff;

    ladder.numLanes = shared.unison ? 2 * numPlans : numPlans;
    ladder.numSamples = n;
    ladder.mode = p.filter_mode;
    for (int i = 0; i < numPlans; ++i)
    {
        prepareVoice (i, shared, ctx);
        // The voices draw from the shared generator one after the other, each its whole sub-block.
        if (osc.noiseOn)
            for (int s = 0; s < n; ++s)
                osc.noise[s][i] = nextEngineRandom (noiseSeed);
    }
    osc.clearPadding();

    processOscillatorLanes (osc, isa);

    // Whole rows of voice lanes, a fixed size the compiler copies in a few moves; what lands beyond the
    // used ladder lanes is cleared as padding below.
    constexpr auto rowBytes = sizeof (float) * (size_t) OscillatorLanes::maxLanes;
    for (int s = 0; s < n; ++s)
    {
        std::memcpy (ladder.input[s], osc.leftInput[s], rowBytes);
        std::memcpy (ladder.weight[s], osc.weight[s], rowBytes);
        if (shared.unison)
        {
            std::memcpy (ladder.input[s] + numPlans, osc.rightInput[s], rowBytes);
            std::memcpy (ladder.weight[s] + numPlans, osc.weight[s], rowBytes);
        }
    }
    ladder.clearPadding();

    processLadderLanes (ladder, isa);

    for (int i = 0; i < numPlans; ++i)
    {
        const auto& plan = plans[i];
        Voice& voice = *plan.voice;
        ladder.store (plan.leftLane, voice.filterLeft);
        if (shared.unison)
            ladder.store (plan.rightLane, voice.filterRight);

        voice.osc1Phase = osc.osc1Phase[i];
        voice.osc2Phase = osc.osc2Phase[i];
        voice.osc3Phase = osc.osc3Phase[i];
        voice.subPhase = osc.subPhase[i];
        voice.osc1UpPhase = osc.osc1UpPhase[i];
        voice.osc1DownPhase = osc.osc1DownPhase[i];
        voice.osc2UpPhase = osc.osc2UpPhase[i];
        voice.osc2DownPhase = osc.osc2DownPhase[i];
        voice.ampStage = (EnvStage) (int32_t) osc.ampStage[i];
        voice.ampLevel = osc.ampLevel[i];
        voice.filterStage = (EnvStage) (int32_t) osc.filterStage[i];
        voice.filterLevel = osc.filterLevel[i];

        if (voice.ampStage == EnvStage::Idle)
            voice.clearSoundState();
    }

    // Each sample's voices are added in index order, as the voices' own renders add them.
    const int rightOffset = shared.unison ? numPlans : 0;
    for (int s = 0; s < n; ++s)
    {
        float sumLeft = left[s], sumRight = right[s];
        const float* contribution = ladder.output[s];
        for (int i = 0; i < numPlans; ++i)
        {
            sumLeft += contribution[i];
            sumRight += contribution[rightOffset + i];
        }
        left[s] = sumLeft;
        right[s] = sumRight;
    }
}

void VoiceLanes::prepareVoice (int lane, const SharedSetup& shared, const VoiceRenderContext& ctx) noexcept
{
    VoicePlan& plan = plans[lane];
    Voice& v = *plan.voice;
    const auto& p = *ctx.params;
    const float sr = ctx.sampleRate;

    const float q = v.slideCoeff > 0.0f ? v.slideCoeff : (ctx.glideCoeff > 0.0f ? ctx.glideCoeff : 1.0f);
    v.frequency += (v.targetFrequency - v.frequency) * q;

    const float base = v.frequency * ctx.pitchRatio;
    const float osc1Hz = base * shared.osc1Ratio;
    const float osc2Hz = base * shared.osc2Ratio;
    const float osc3Hz = base * shared.osc3Ratio;
    const float subHz = osc1Hz * 0.5f;
    const float dt1 = std::min (osc1Hz / sr, maxIncrement);
    const float dt2 = std::min (osc2Hz / sr, maxIncrement);

    auto& osc = oscillators;
    osc.dt1[lane] = dt1;
    osc.dt2[lane] = dt2;
    osc.dt3[lane] = std::min (osc3Hz / sr, maxIncrement);
    osc.dtSub[lane] = std::min (subHz / sr, maxIncrement);
    osc.dt1Up[lane] = dt1 * shared.detuneRatio;
    osc.dt1Down[lane] = dt1 / shared.detuneRatio;
    osc.dt2Up[lane] = dt2 * shared.detuneRatio;
    osc.dt2Down[lane] = dt2 / shared.detuneRatio;
    osc.osc1Phase[lane] = v.osc1Phase;
    osc.osc2Phase[lane] = v.osc2Phase;
    osc.osc3Phase[lane] = v.osc3Phase;
    osc.subPhase[lane] = v.subPhase;
    osc.osc1UpPhase[lane] = v.osc1UpPhase;
    osc.osc1DownPhase[lane] = v.osc1DownPhase;
    osc.osc2UpPhase[lane] = v.osc2UpPhase;
    osc.osc2DownPhase[lane] = v.osc2DownPhase;
    osc.ampStage[lane] = (float) (int32_t) v.ampStage;
    osc.ampLevel[lane] = v.ampLevel;
    osc.filterStage[lane] = (float) (int32_t) v.filterStage;
    osc.filterLevel[lane] = v.filterLevel;

    const LadderSetup filter = ladderSetup (ctx, v.filterLevel, v.accent, v.note,
                                            v.accent ? shared.accentFeedback : shared.feedback);
    osc.inputGain[lane] = filter.inputGain;
    ladder.load (plan.leftLane, v.filterLeft, filter.g, filter.k, filter.outputGain);
    if (shared.unison)
        ladder.load (plan.rightLane, v.filterRight, filter.g, filter.k, filter.outputGain);
    osc.amplitude[lane] =
        (v.accent ? 1.3f : 1.0f) * (p.vel_sens * v.velocity + (1.0f - p.vel_sens)) * ctx.ampMod * 0.5f;
}
