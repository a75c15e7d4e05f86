// The lanes on plain float, one voice or channel at a time: what the portable build runs.

#include "LadderLanesKernel.h"
#include "LoneVoiceFramesKernel.h"
#include "OscillatorLanesKernel.h"

namespace morvel
{
void processLadderLanesFloat (LadderLanes& lanes) noexcept
{
    // Four channels at a time, so that their independent dependency chains overlap.
    ladder_lanes_kernel::run<float, 4> (lanes);
}

void processLoneVoiceFramesFloat (LoneVoiceFrames& frames) noexcept
{
    lone_voice_frames_kernel::run<float> (frames);
}

void processOscillatorLanesFloat (OscillatorLanes& lanes) noexcept
{
    oscillator_lanes_kernel::run<float> (lanes);
}
} // namespace morvel
