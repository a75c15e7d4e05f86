#pragma once

#include "../EngineChoices.h"

namespace morvel
{
namespace lane
{
/** What a voice carries from sample to sample, over a lane type: the oscillator phases and both envelopes
    (stages as EnvStage values in floats). */
template <class L>
struct VoiceOscillators
{
    L osc1Phase{}, osc1UpPhase{}, osc1DownPhase{};
    L osc2Phase{}, osc2UpPhase{}, osc2DownPhase{};
    L osc3Phase{}, subPhase{};
    L ampStage{}, ampLevel{}, filterStage{}, filterLevel{};
};

/** f (a.field, b.field) for every field of VoiceOscillators, where a and b are anything with those fields
    (the voice itself, or the lanes' arrays): moves the state between layouts. */
template <class A, class B, class F>
inline void forEachOscillatorField (A& a, B& b, F&& f)
{
    f (a.osc1Phase, b.osc1Phase);
    f (a.osc1UpPhase, b.osc1UpPhase);
    f (a.osc1DownPhase, b.osc1DownPhase);
    f (a.osc2Phase, b.osc2Phase);
    f (a.osc2UpPhase, b.osc2UpPhase);
    f (a.osc2DownPhase, b.osc2DownPhase);
    f (a.osc3Phase, b.osc3Phase);
    f (a.subPhase, b.subPhase);
    f (a.ampStage, b.ampStage);
    f (a.ampLevel, b.ampLevel);
    f (a.filterStage, b.filterStage);
    f (a.filterLevel, b.filterLevel);
}

/** Phase increments of one voice in cycles per sample; the unison copies' are not limited again. */
template <class L>
struct PhaseIncrements
{
    L dt1{}, dt2{}, dt3{}, dtSub{}, dt1Up{}, dt1Down{}, dt2Up{}, dt2Down{};
};

/** f (a.field, b.field) for every field of PhaseIncrements (see forEachOscillatorField). */
template <class A, class B, class F>
inline void forEachIncrementField (A& a, B& b, F&& f)
{
    f (a.dt1, b.dt1);
    f (a.dt2, b.dt2);
    f (a.dt3, b.dt3);
    f (a.dtSub, b.dtSub);
    f (a.dt1Up, b.dt1Up);
    f (a.dt1Down, b.dt1Down);
    f (a.dt2Up, b.dt2Up);
    f (a.dt2Down, b.dt2Down);
}
} // namespace lane

/** What is the same for every voice of a sub-block: shapes, switches, levels, unison weights and the
    envelopes' inputs. */
struct VoiceFrameSettings
{
    Wave wave1 = Wave::Saw, wave2 = Wave::Saw, wave3 = Wave::Saw;
    bool unison = false, osc3On = false, subOn = false, noiseOn = false;
    float pulseWidth = 0.5f;
    float osc1Level = 0.0f, osc2Level = 0.0f, osc3Level = 0.0f, subLevel = 0.0f, noiseLevel = 0.0f;
    float leanWeight = 0.0f, sideWeight = 0.0f, centreWeight = 1.0f, unisonNorm = 1.0f;
    float filterSustain = 0.0f, filterAttack = 0.0f, filterDecay = 0.0f, filterRelease = 0.0f;
    float ampSustain = 0.0f, ampAttack = 0.0f, ampDecay = 0.0f, ampRelease = 0.0f;
    /** Held levels follow a moved sustain by this much per sample; 1: they jump to it. */
    float sustainFollow = 1.0f;
};
} // namespace morvel
