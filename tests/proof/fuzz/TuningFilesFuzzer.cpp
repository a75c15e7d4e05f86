// Scale and keyboard-mapping text from anywhere (a file the user picks, a state blob): the input is split
// at its first zero byte into a .scl and a .kbm text. Accepted files give a table of finite, positive
// frequencies (0 only for keys the mapping leaves silent); refused ones give a one-line message.

#include "FuzzCheck.h"
#include "engine/tuning/NoteTuning.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace morvel;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string input (reinterpret_cast<const char*> (data), size);
    const auto split = input.find ('\0');
    const std::string scl = input.substr (0, split);
    const std::string kbm = split == std::string::npos ? std::string() : input.substr (split + 1);

    const auto result = noteFrequenciesFromFiles (scl, kbm);
    if (!result.ok)
    {
        MORVEL_FUZZ_CHECK (!result.message.empty());
        MORVEL_FUZZ_CHECK (result.message.find ('\n') == std::string::npos);
        return 0;
    }
    for (const float hz : result.hz)
        MORVEL_FUZZ_CHECK (std::isfinite (hz) && hz >= 0.0f);
    if (kbm.empty())
        for (const float hz : result.hz)
            MORVEL_FUZZ_CHECK (hz > 0.0f);
    return 0;
}
