// Any bytes as a MIDI clip dropped on the step grid or given to the renderer: a clip is read into a legal
// pattern that survives our own export and import, or refused with one line and no pattern.

#include "FuzzCheck.h"
#include "patterns/PatternMidiClip.h"

using namespace morvel;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const int rate = size > 0 ? data[size - 1] % 6 : 3;
    const auto root = size > 1 && data[size - 2] < 128 ? std::optional<int> (data[size - 2]) : std::nullopt;
    const auto reading = readPatternClip (data, size, rate, root);

    if (!reading.pattern)
    {
        MORVEL_FUZZ_CHECK (reading.refusal.isNotEmpty());
        MORVEL_FUZZ_CHECK (!reading.refusal.containsAnyOf ("\r\n"));
        return 0;
    }
    MORVEL_FUZZ_CHECK (reading.refusal.isEmpty());
    const auto& pattern = *reading.pattern;
    for (size_t k = 0; k < 16; ++k)
    {
        MORVEL_FUZZ_CHECK (pattern.stepFlags[k] <= 7);
        MORVEL_FUZZ_CHECK (pattern.stepSemis[k] >= -24 && pattern.stepSemis[k] <= 24);
    }

    PatternClipSettings settings;
    settings.rate = rate;
    const auto clip = writePatternClip (pattern, settings);
    const auto again = readPatternClip (clip.getData(), clip.getSize(), rate);
    MORVEL_FUZZ_CHECK (again.pattern && *again.pattern == pattern);
    return 0;
}
