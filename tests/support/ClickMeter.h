#pragma once

#include "../sound/SpectrumTools.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

/** How much a change at sample changeAt clicks: the energy above 8 kHz in a short Hann window (about
    2.5 ms) centred on the change, in dB against the louder of the same measure before the change (the
    loudest of four windows in the 12 ms before it) and after it (the loudest of four windows from 20 ms
    on, when ramps of a few ms have ended). A step in a level or a curve is a broadband transient and
    shows as tens of dB; a change that only moves the sound's own highs compares with the louder side. The
    signal must hold 12 ms before the change and 32 ms after it. */
inline double clickDecibelsAbove8kHz (const std::vector<float>& samples, double sampleRate, int changeAt)
{
    size_t window = 1;
    while ((double) window < 0.0025 * sampleRate)
        window <<= 1;
    const auto energyAbove8kHz = [&] (long centre)
    {
        const long start = centre - (long) window / 2;
        std::vector<std::complex<double>> frame (window);
        for (size_t i = 0; i < window; ++i)
        {
            const long at = start + (long) i;
            const double x = at >= 0 && at < (long) samples.size() ? (double) samples[(size_t) at] : 0.0;
            frame[i] = x * (0.5 - 0.5 * std::cos (2.0 * spectrum::pi * (double) i / (double) window));
        }
        spectrum::fft (frame);
        double energy = 0.0;
        for (size_t bin = 0; bin <= window / 2; ++bin)
            if ((double) bin * sampleRate / (double) window >= 8000.0)
                energy += std::norm (frame[bin]);
        return energy;
    };
    const long w = (long) window;
    const long settled = changeAt + (long) (0.02 * sampleRate);
    double around = 0.0;
    for (long k = 0; k < 4; ++k)
        around =
            std::max ({around, energyAbove8kHz (changeAt - (k + 2) * w), energyAbove8kHz (settled + k * w)});
    const double at = energyAbove8kHz (changeAt);
    return 10.0 * std::log10 ((at + 1.0e-30) / (around + 1.0e-30));
}
