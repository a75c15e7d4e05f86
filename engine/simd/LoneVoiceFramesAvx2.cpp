// Compiled with -mavx2 (and without -mfma): called only where the processor reports AVX2.

#include "LaneAvx2.h"
#include "LoneVoiceFramesKernel.h"

namespace morvel
{
void processLoneVoiceFramesAvx2 (LoneVoiceFrames& frames) noexcept
{
    lone_voice_frames_kernel::run<lane::Avx2> (frames);
}
} // namespace morvel
