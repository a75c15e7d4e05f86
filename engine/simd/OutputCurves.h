#pragma once

namespace morvel
{
struct TubeStage;
struct Overdrive;
struct Fuzz;

/** The output section's curves (which keep no state) over eight consecutive samples at a time, where the
    processor has AVX2: each sample takes the curve's own operations, so the samples are those of the
    one-sample form. Each returns how many samples from the start it processed (whole groups of eight); the
    caller finishes the rest. in and out may be the same. */
int processTubeCurvesAvx2 (const TubeStage& tube, const float* in, float* out, int numSamples) noexcept;
int processOverdriveCurvesAvx2 (const Overdrive& overdrive, const float* in, float* out,
                                int numSamples) noexcept;
int processFuzzCurvesAvx2 (const Fuzz& fuzz, const float* in, float* out, int numSamples) noexcept;
} // namespace morvel
