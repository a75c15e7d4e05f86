/*
 * Fills unused voice lanes with finite values, since three voices on 4-wide SSE2 still compute
 * lane 3.
 */
#include "OscillatorLanes.h"

#include <initializer_list>

namespace morvel
{
void OscillatorLanes::clearPadding() noexcept
{
    for (int lane = numLanes; lane < maxLanes; ++lane)
    {
        for (float* phase :
             {osc1Phase, osc1UpPhase, osc1DownPhase, osc2Phase, osc2UpPhase, osc2DownPhase, osc3Phase,
              subPhase, ampStage, ampLevel, filterStage, filterLevel, inputGain, amplitude})
            phase[lane] = 0.0f;
        // Nonzero, unlike the phases above, so that dividing by an increment stays finite.
        for (float* increment : {dt1, dt1Up, dt1Down, dt2, dt2Up, dt2Down, dt3, dtSub})
            increment[lane] = 0.25f;
        for (int i = 0; i < numSamples; ++i)
            noise[i][lane] = 0.0f;
    }
}
} // namespace morvel
