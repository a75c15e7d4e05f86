#pragma once

#include "../EngineParams.h"

#include <cstdint>

namespace morvel
{
/** What every voice needs for one sub-block; built once per sub-block by the engine. */
struct VoiceRenderContext
{
    const EngineParams* params = nullptr;
    float sampleRate = 44100.0f;
    float ampAttackCoeff = 0.0f, ampDecayCoeff = 0.0f, ampReleaseCoeff = 0.0f;
    float filterAttackCoeff = 0.0f, filterDecayCoeff = 0.0f, filterReleaseCoeff = 0.0f;
    float sustainFollowCoeff = 1.0f;         ///< how far per sample a held level follows a moved sustain
    float pitchRatio = 1.0f;                 ///< bend, vibrato and LFO pitch as a frequency factor
    float cutoffModOctaves = 0.0f;           ///< LFO cutoff offset
    float ampMod = 1.0f;                     ///< LFO amplitude factor
    float resonanceMod = 0.0f;               ///< LFO resonance offset
    float cutoff = 0.0f;                     ///< smoothed cutoff, Hz
    float resonance = 0.0f;                  ///< smoothed resonance
    float glideCoeff = 0.0f;                 ///< glide step over this sub-block's length; 0 = no glide
    float slideCoeff = 0.0f;                 ///< a sequencer slide's step over this sub-block's length
    int32_t filterModeFadingFrom = 0;        ///< while a change of filter_mode fades in: the mode before it
    const float* filterModeFadeIn = nullptr; ///< per sample, 0 .. 1 into filter_mode; nullptr: none
    int32_t numSamples = 0;
};
} // namespace morvel
