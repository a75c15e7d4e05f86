// Compiled with -mavx2 (and without -mfma): called only where the processor reports AVX2.

#include "../fx/Fuzz.h"
#include "../fx/Overdrive.h"
#include "../fx/TubeStage.h"
#include "LaneAvx2.h"
#include "OutputCurves.h"

namespace morvel
{
namespace
{
// Loads eight samples, passes them to f as one lane::Avx2 and stores what it returns. Each group
// is loaded before it is stored, so running in place is sound; the unaligned loads and stores put
// no alignment demand on either buffer.
template <class F>
int inGroupsOfEight (const float* in, float* out, int numSamples, F&& f) noexcept
{
    int i = 0;
    // Testing i + 8 keeps a partial group from being read or written: 20 samples run groups at 0
    // and 8, and 16 is returned.
    for (; i + 8 <= numSamples; i += 8)
        _mm256_storeu_ps (out + i, f (lane::Avx2 (_mm256_loadu_ps (in + i))).v);
    return i;
}
} // namespace

int processTubeCurvesAvx2 (const TubeStage& tube, const float* in, float* out, int numSamples) noexcept
{
    return inGroupsOfEight (in, out, numSamples, [&tube] (lane::Avx2 x) { return tube.curves (x); });
}

int processOverdriveCurvesAvx2 (const Overdrive& overdrive, const float* in, float* out,
                                int numSamples) noexcept
{
    return inGroupsOfEight (in, out, numSamples,
                            [&overdrive] (lane::Avx2 x) { return overdrive.shaped (x); });
}

int processFuzzCurvesAvx2 (const Fuzz& fuzz, const float* in, float* out, int numSamples) noexcept
{
    return inGroupsOfEight (in, out, numSamples, [&fuzz] (lane::Avx2 x) { return fuzz.process (x); });
}
} // namespace morvel
