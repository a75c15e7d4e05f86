#include "VoiceLanes.h"

#include "../EngineRandom.h"
#include "LadderFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace voice_setup;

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
    shared.ratios = tuningRatios (p);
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
    const auto weights = unisonWeights (p.uni_detune);
    osc.sideWeight = weights.side;
    osc.leanWeight = weights.lean;
    osc.centreWeight = weights.centre;
    osc.unisonNorm = weights.norm;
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

    v.frequency = glideStep (v.frequency, v.targetFrequency, v.slideCoeff, ctx.glideCoeff);

    const auto inc = increments (v.frequency, ctx.pitchRatio, shared.ratios, ctx.sampleRate);
    auto& osc = oscillators;
    osc.dt1[lane] = inc.dt1;
    osc.dt2[lane] = inc.dt2;
    osc.dt3[lane] = inc.dt3;
    osc.dtSub[lane] = inc.dtSub;
    osc.dt1Up[lane] = inc.dt1Up;
    osc.dt1Down[lane] = inc.dt1Down;
    osc.dt2Up[lane] = inc.dt2Up;
    osc.dt2Down[lane] = inc.dt2Down;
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
    osc.amplitude[lane] = amplitudeScale (v.accent, v.velocity, p.vel_sens, ctx.ampMod);
}
