/*
 * Builds whole patterns as plain values, one fixed and one drawn from the caller's random
 * generator; writing them into the live pattern is left to the caller.
 */
#include "PatternButtons.h"

namespace morvel
{
namespace patternbuttons
{
PatternBytes clearedPattern() noexcept
{
    PatternBytes bytes;
    bytes.stepFlags.fill (StepFlag::Gate);
    bytes.stepSemis.fill (0);
    return bytes;
}

PatternBytes randomPattern (juce::Random& random) noexcept
{
    PatternBytes bytes;
    // Step 0 has no step before it to draw its flags, so they are set here. The flags of later
    // steps are assigned one iteration ahead, and only then is their slide bit added.
    bytes.stepFlags[0] =
        (uint8_t) (random.nextFloat() > 0.72f ? StepFlag::Gate | StepFlag::Accent : StepFlag::Gate);

    for (size_t step = 0; step < 16; ++step)
    {
        if (random.nextFloat() > 0.78f)
            bytes.stepFlags[step] = (uint8_t) (bytes.stepFlags[step] | StepFlag::Slide);
        bytes.stepSemis[step] = (int8_t) randomNoteTable[random.nextInt (11)];

        // The next step's gate and accent are drawn here; past the last step the draws are dropped.
        const float accentDraw = random.nextFloat();
        const float gateDraw = random.nextFloat();
        if (step + 1 < 16)
            bytes.stepFlags[step + 1] = (uint8_t) ((accentDraw > 0.72f ? StepFlag::Accent : 0) |
                                                   (gateDraw > 0.3f ? StepFlag::Gate : 0));
    }
    return bytes;
}
} // namespace patternbuttons
} // namespace morvel
