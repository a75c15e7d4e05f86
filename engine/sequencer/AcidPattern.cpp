#include "AcidPattern.h"

void AcidPattern::store (const PatternBytes& bytes) noexcept
{
    for (size_t i = 0; i < 16; ++i)
    {
        stepFlags[i].store (bytes.stepFlags[i]);
        stepSemis[i].store (bytes.stepSemis[i]);
    }
}

PatternBytes AcidPattern::load() const noexcept
{
    PatternBytes bytes;
    for (size_t i = 0; i < 16; ++i)
    {
        bytes.stepFlags[i] = stepFlags[i].load();
        bytes.stepSemis[i] = stepSemis[i].load();
    }
    return bytes;
}

std::string patternToString (const AcidPattern& pattern)
{
    std::string text;
    for (size_t i = 0; i < 16; ++i)
    {
        if (i > 0)
            text += ';';
        text += std::to_string ((unsigned) pattern.stepFlags[i].load()) + ":" +
                std::to_string ((int) pattern.stepSemis[i].load());
    }
    return text;
}

bool patternFromString (AcidPattern&, const std::string&)
{
    return false; // placeholder until the sequencer lands
}
