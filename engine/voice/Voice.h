#pragma once

#include "Envelope.h"
#include "LadderState.h"
#include "NoteExpression.h"
#include "VoiceLaneState.h"
#include "VoiceRenderContext.h"

#include <cstdint>

namespace morvel
{
/** One of the eight sound generators. Note and stealing state is the engine's; render changes phases,
    envelopes, filter state, frequency and, when the release has ended, the flags. */
struct Voice
{
    bool active = false;
    bool keyDown = false;
    bool sustained = false;
    bool generated = false;
    bool accent = false;
    int32_t note = 60;
    float velocity = 1.0f;
    uint64_t startOrder = 0;
    float frequency = 261.6f;
    float targetFrequency = 261.6f;
    float osc1Phase = 0.0f;
    float osc1UpPhase = 0.31f;
    float osc1DownPhase = 0.67f;
    float osc2Phase = 0.0f;
    float osc2UpPhase = 0.17f;
    float osc2DownPhase = 0.53f;
    float osc3Phase = 0.0f;
    float subPhase = 0.0f;
    EnvStage ampStage = EnvStage::Idle;
    float ampLevel = 0.0f;
    EnvStage filterStage = EnvStage::Idle;
    float filterLevel = 0.0f;
    LadderState filterLeft;
    LadderState filterRight;
    float slideCoeff = 0.0f;    ///< > 0: a sequencer slide glides the voice (by the sub-block's slide step)
    int8_t channel = 0;         ///< MIDI channel of the note (a generated note: its key's)
    int16_t expressionKey = 60; ///< the key whose per-note values the voice follows
    NoteExpression expression;  ///< per-note pitch, level, cutoff and pan

    /** Adds ctx.numSamples samples of this voice to left and right. */
    void render (float* left, float* right, const VoiceRenderContext& ctx, uint32_t& noiseSeed) noexcept;

    /** The phases and envelopes, as the voice kernels run them. */
    lane::VoiceOscillators<float> oscillators() const noexcept;
    void setOscillators (const lane::VoiceOscillators<float>& state) noexcept;

    /** Silences the voice: flags off, envelopes idle at 0, filter states zero. Phases run on. */
    void clearSoundState() noexcept;
};
} // namespace morvel
