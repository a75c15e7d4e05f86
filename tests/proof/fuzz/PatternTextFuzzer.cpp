// Pattern text from anywhere (a state blob, a bank file): accepted text gives legal bytes that survive
// a round trip through the text form; rejected text leaves the pattern exactly as it was.

#include "FuzzCheck.h"
#include "engine/sequencer/AcidPattern.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace morvel;

namespace
{
PatternBytes startingPattern()
{
    PatternBytes bytes;
    for (size_t i = 0; i < 16; ++i)
    {
        bytes.stepFlags[i] = (uint8_t) (i % 8);
        bytes.stepSemis[i] = (int8_t) ((int) i * 3 - 24);
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    AcidPattern pattern;
    pattern.store (startingPattern());
    const std::string text (reinterpret_cast<const char*> (data), size);

    if (!patternFromString (pattern, text))
    {
        MORVEL_FUZZ_CHECK (pattern.load() == startingPattern());
        return 0;
    }

    const auto bytes = pattern.load();
    for (size_t i = 0; i < 16; ++i)
    {
        MORVEL_FUZZ_CHECK (bytes.stepFlags[i] <= 7);
        MORVEL_FUZZ_CHECK (bytes.stepSemis[i] >= -24 && bytes.stepSemis[i] <= 24);
    }
    AcidPattern copy;
    MORVEL_FUZZ_CHECK (patternFromString (copy, patternToString (pattern)));
    MORVEL_FUZZ_CHECK (copy.load() == bytes);
    return 0;
}
