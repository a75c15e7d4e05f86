#pragma once

#include "../sound/SpectrumTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

/** How much a change clicks: the energy above 8 kHz in a Hann frame of 512 samples centred on the
    change, in dB against the louder of a frame ending 1024 samples before it and one starting 2400
    samples after it (past a few milliseconds of ramps). */
inline double clickDecibels (const std::vector<float>& x, size_t changeSample, double sampleRate)
{
    constexpr size_t frame = 512;
    const auto highBand = [&] (size_t start)
    {
        const auto power = spectrum::powerSpectrum (x, start, frame);
        double sum = 0.0;
        for (size_t bin = 0; bin < power.size(); ++bin)
            if ((double) bin * sampleRate / (double) frame >= 8000.0)
                sum += power[bin];
        return sum;
    };
    const double at = highBand (changeSample - frame / 2);
    const double around = std::max (highBand (changeSample - 1024 - frame), highBand (changeSample + 2400));
    return 10.0 * std::log10 ((at + 1.0e-30) / (around + 1.0e-30));
}
