#pragma once

#include "SpectrumTools.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

/** How loud a change in a sound clicks: the energy above a corner frequency (8 kHz) in the frames around
    the change, against the louder of the sound's own before and after. A step in a gain or a switch of a
    signal spreads over the whole spectrum; a change that moves in time stays where the sound is. */
namespace click
{
struct Settings
{
    double sampleRate = 44100.0;
    double cornerHz = 8000.0;
    size_t frame = 512;   ///< Hann frames of this many samples
    size_t settle = 2048; ///< after the change, where ramps may still run: counted as "at the change"
    size_t steady = 8192; ///< before and after, the span whose mean energy is the reference
    /** The reference is never taken below the sound's whole energy this far down: against a sound with
        next to nothing above the corner any movement would read as a click, however faint. */
    double floorBelowSoundDb = 60.0;
};

/** Energy above the corner of the Hann frame of x starting at start. */
inline double highEnergy (const std::vector<float>& x, size_t start, const Settings& s)
{
    const auto power = spectrum::powerSpectrum (x, start, s.frame);
    const auto firstBin = (size_t) std::ceil (s.cornerHz * (double) s.frame / s.sampleRate);
    double sum = 0.0;
    for (size_t k = firstBin; k < power.size(); ++k)
        sum += power[k];
    return sum;
}

/** Energy of the whole Hann frame of x starting at start. */
inline double fullEnergy (const std::vector<float>& x, size_t start, const Settings& s)
{
    double sum = 0.0;
    for (const double p : spectrum::powerSpectrum (x, start, s.frame))
        sum += p;
    return sum;
}

/** The largest energy above the corner among the frames of [begin, end), an eighth of a frame apart. */
inline double peakHighEnergy (const std::vector<float>& x, size_t begin, size_t end, const Settings& s)
{
    double peak = 0.0;
    for (size_t start = begin; start + s.frame <= end; start += s.frame / 8)
        peak = std::max (peak, highEnergy (x, start, s));
    return peak;
}

/** Decibels by which the loudest frame that holds any sample of [change, change + settle) exceeds, above
    the corner, the loudest frame of the steady spans just before the change and just after the settling
    (the louder of before and after). x must hold `steady` samples before the change and
    settle + frame + steady after it. */
inline double clickDb (const std::vector<float>& x, size_t change, const Settings& s = {})
{
    const double at = peakHighEnergy (x, change + 1 - s.frame, change + s.settle + s.frame - 1, s);
    const double before = peakHighEnergy (x, change - s.steady, change, s);
    const size_t afterBegin = change + s.settle + s.frame;
    const double after = peakHighEnergy (x, afterBegin, afterBegin + s.steady, s);
    const double sound =
        std::max (fullEnergy (x, change - s.frame - s.frame / 2, s), fullEnergy (x, afterBegin, s));
    const double floor = sound * std::pow (10.0, -s.floorBelowSoundDb / 10.0);
    const double reference = std::max ({before, after, floor, 1.0e-30});
    return 10.0 * std::log10 (std::max (at, 1.0e-30) / reference);
}
} // namespace click
