#pragma once

#include "../simd/LaneFloat.h"

namespace lane
{
constexpr float attackTarget = 1.25f;    ///< above full level, so that the attack reaches 1 in finite time
constexpr float envelopeFloor = 0.0001f; ///< where the decay has converged and the release has ended

/** Steps an exponential ADSR envelope by one sample and returns its output (the new level). Stages are
    EnvStage values as floats: Idle 0, Attack 1, Decay 2, Sustain 3, Release 4; any other acts as Idle.
    Every stage's update is computed and each lane's own stage selected, so lanes in different stages run
    together. */
template <class L>
inline L stepEnvelope (L& stage, L& level, L sustain, L attackCoeff, L decayCoeff, L releaseCoeff) noexcept
{
    const auto attack = stage == 1.0f;
    const auto decay = stage == 2.0f;
    const auto held = stage == 3.0f;
    const auto release = stage == 4.0f;

    const L attackLevel = level + (attackTarget - level) * attackCoeff;
    const auto attackDone = attackLevel >= 1.0f;
    const L decayLevel = level + (sustain - level) * decayCoeff;
    const auto decayDone = abs (decayLevel - sustain) < envelopeFloor;
    const L releaseLevel = level - level * releaseCoeff;
    const auto releaseDone = releaseLevel < envelopeFloor;

    const L zero (0.0f);
    level = select (
        attack, select (attackDone, L (1.0f), attackLevel),
        select (decay, select (decayDone, sustain, decayLevel),
                select (held, sustain, select (release, select (releaseDone, zero, releaseLevel), zero))));
    stage = select (attack, select (attackDone, L (2.0f), stage),
                    select (decay, select (decayDone, L (3.0f), stage),
                            select (release, select (releaseDone, zero, stage), stage)));
    return level;
}
} // namespace lane
