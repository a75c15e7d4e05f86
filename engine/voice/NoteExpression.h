#pragma once

#include "../BitwiseMemo.h"
#include "VoiceRenderContext.h"

#include <cstdint>

namespace morvel
{
/** Per-note values a host or a controller sets by note (CLAP's note expressions), in their own units. */
struct NoteExpressionValues
{
    float tuning = 0.0f;     ///< semitones
    float volume = 1.0f;     ///< gain factor, 0..4
    float pan = 0.5f;        ///< 0 left, 0.5 centre, 1 right
    float brightness = 0.5f; ///< 0..1, 0.5 neutral
    float pressure = 0.0f;   ///< 0..1
};

/** Which of NoteExpressionValues an event sets. */
enum class NoteExpressionId : uint8_t
{
    tuning = 0,
    volume = 1,
    pan = 2,
    brightness = 3,
    pressure = 4
};

/** One voice's per-note expression: what its channel and its key set, and what the voice render reads at
    each sub-block's set-up (the sample kernels never see it). Inactive, the voice renders exactly as
    without it. */
struct NoteExpression
{
    // What the messages set, followed while the key is down or sustained, then held.
    float memberBend = 0.0f;     ///< member channel bend, -1..+1
    float memberPressure = 0.0f; ///< member channel pressure, 0..1
    float memberTimbre = 0.0f;   ///< member channel CC 74, -1..+1 (64 is 0)
    NoteExpressionValues byNote;
    uint8_t zone = 0; ///< MpeZone of the note's channel when it started

    // Smoothed at control rate (a 7-bit pressure or timbre step would click).
    float gain = 1.0f;
    float cutoffOctaves = 0.0f;

    // Set by the engine before every sub-block.
    bool active = false;     ///< any term below differs from none
    bool panned = false;     ///< panLeft, panRight differ from 1
    float pitchRatio = 1.0f; ///< the sub-block's pitch ratio with the note's own offset
    float panLeft = 1.0f, panRight = 1.0f;
    BitwiseMemo<1, float> ownPitchRatio; ///< 2^(semitones / 12) of the last sub-block's semitones
};

/** The sub-block's context for a voice: ctx itself when its expression is inactive, else scratch with the
    note's pitch ratio, level and cutoff offset in it. */
inline const VoiceRenderContext& expressedContext (const VoiceRenderContext& ctx, const NoteExpression& e,
                                                   VoiceRenderContext& scratch) noexcept
{
    if (!e.active)
        return ctx;
    scratch = ctx;
    scratch.pitchRatio = e.pitchRatio;
    scratch.cutoffModOctaves = ctx.cutoffModOctaves + e.cutoffOctaves;
    scratch.ampMod = ctx.ampMod * e.gain;
    return scratch;
}
} // namespace morvel
