#pragma once

#include "../simd/LaneFloat.h"

namespace morvel
{
namespace lane
{
constexpr float attackTarget = 1.25f;    ///< above full level, so that the attack reaches 1 in finite time
constexpr float envelopeFloor = 0.0001f; ///< where the decay has converged and the release has ended

/** stepEnvelope's stages; with follow a held level moves toward its sustain by sustainFollow per sample. */
template <class L>
inline L stepEnvelopeStages (L& stage, L& level, L sustain, L attackCoeff, L decayCoeff, L releaseCoeff,
                             L sustainFollow, bool follow) noexcept
{
    const L zero (0.0f);
    L newLevel = zero, newStage = stage;

    const auto attack = stage == 1.0f;
    if (any (attack))
    {
        const L attackLevel = level + (attackTarget - level) * attackCoeff;
        const auto done = attackLevel >= 1.0f;
        newLevel = select (attack, select (done, L (1.0f), attackLevel), newLevel);
        newStage = select (attack, select (done, L (2.0f), stage), newStage);
    }
    const auto decay = stage == 2.0f;
    if (any (decay))
    {
        const L decayLevel = level + (sustain - level) * decayCoeff;
        const auto done = abs (decayLevel - sustain) < envelopeFloor;
        newLevel = select (decay, select (done, sustain, decayLevel), newLevel);
        newStage = select (decay, select (done, L (3.0f), stage), newStage);
    }
    const auto held = stage == 3.0f;
    if (any (held))
    {
        // As the decay does, the follow ends on the sustain level itself (a one-pole alone could stop an
        // ulp short and never reach it).
        const L movedLevel = level + (sustain - level) * sustainFollow;
        const L heldLevel =
            follow ? select (abs (movedLevel - sustain) < envelopeFloor, sustain, movedLevel) : sustain;
        newLevel = select (held, heldLevel, newLevel);
    }
    const auto release = stage == 4.0f;
    if (any (release))
    {
        const L releaseLevel = level - level * releaseCoeff;
        const auto done = releaseLevel < envelopeFloor;
        newLevel = select (release, select (done, zero, releaseLevel), newLevel);
        newStage = select (release, select (done, zero, stage), newStage);
    }

    stage = newStage;
    level = newLevel;
    return newLevel;
}

/** Steps an exponential ADSR envelope by one sample and returns its output (the new level). Stages are
    EnvStage values as floats: Idle 0, Attack 1, Decay 2, Sustain 3, Release 4; any other acts as Idle
    (level 0). Each stage's update runs when any lane is in that stage and is taken by those lanes, so
    lanes in different stages run together and one voice takes only its own stage's update. */
template <class L>
inline L stepEnvelope (L& stage, L& level, L sustain, L attackCoeff, L decayCoeff, L releaseCoeff) noexcept
{
    return stepEnvelopeStages (stage, level, sustain, attackCoeff, decayCoeff, releaseCoeff, L (1.0f), false);
}

/** The same, a held level following a moved sustain level by sustainFollow of the way per sample instead
    of jumping to it (a level at its sustain stays exactly there). */
template <class L>
inline L stepEnvelope (L& stage, L& level, L sustain, L attackCoeff, L decayCoeff, L releaseCoeff,
                       L sustainFollow) noexcept
{
    return stepEnvelopeStages (stage, level, sustain, attackCoeff, decayCoeff, releaseCoeff, sustainFollow,
                               true);
}
} // namespace lane
} // namespace morvel
