/*
 * Runs the lone-voice kernel over four consecutive samples per vector.
 */
#include "LaneSse2.h"
#include "LoneVoiceFramesKernel.h"

namespace morvel
{
void processLoneVoiceFramesSse2 (LoneVoiceFrames& frames) noexcept
{
    lone_voice_frames_kernel::run<lane::Sse2> (frames);
}
} // namespace morvel
