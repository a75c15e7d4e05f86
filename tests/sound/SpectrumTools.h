/*
 * Spectral measurements for the sound tests. fft does the transform in place, and powerSpectrum
 * and transferMagnitude window their frames and hand them to it, so their frame length must be a
 * power of two. toneAmplitude sums directly instead, so it accepts any length and a frequency
 * between bins. None of the functions checks ranges: start + n must lie within the signal.
 */
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace spectrum
{
constexpr double pi = 3.14159265358979323846;

/** In-place radix-2 FFT; the size must be a power of two. */
inline void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Bit-reversal reordering: j counts upwards with its carry running from the top bit down. For
    // n = 8 it takes the values 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j exchanges each pair
    // once; a second swap would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    // Merges transforms of half the length into ones of length len. Nothing divides by n, so the
    // results grow with the frame size.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> step = std::polar (1.0, -2.0 * pi / (double) len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

/** Power spectrum (bins 0 .. n/2) of a Hann-windowed frame of n samples starting at start. */
inline std::vector<double> powerSpectrum (const std::vector<float>& x, size_t start, size_t n)
{
    std::vector<std::complex<double>> a (n);
    for (size_t i = 0; i < n; ++i)
        a[i] = (double) x[start + i] * (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) n));
    fft (a);
    std::vector<double> power (n / 2 + 1);
    // The values include the frame length and the window's own gain, so they are meant for ratios
    // between bins, not as absolute levels.
    for (size_t k = 0; k <= n / 2; ++k)
        power[k] = std::norm (a[k]);
    return power;
}

/** Transfer function magnitude |Sxy / Sxx| per bin, averaged over half-overlapping Hann frames. */
inline std::vector<double> transferMagnitude (const std::vector<float>& in, const std::vector<float>& out,
                                              size_t frame)
{
    std::vector<std::complex<double>> sxy (frame / 2 + 1);
    std::vector<double> sxx (frame / 2 + 1);
    std::vector<std::complex<double>> a (frame), b (frame);
    // out must be at least as long as in. An input shorter than one frame gives no passes at all,
    // and the result is then all zeros.
    for (size_t start = 0; start + frame <= in.size(); start += frame / 2)
    {
        for (size_t i = 0; i < frame; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) frame);
            a[i] = (double) in[start + i] * w;
            b[i] = (double) out[start + i] * w;
        }
        fft (a);
        fft (b);
        for (size_t k = 0; k <= frame / 2; ++k)
        {
            // The products are summed as complex numbers before the magnitude is taken, so parts
            // of the output unrelated to the input tend to cancel.
            sxy[k] += std::conj (a[k]) * b[k];
            sxx[k] += std::norm (a[k]);
        }
    }
    std::vector<double> h (frame / 2 + 1);
    for (size_t k = 0; k <= frame / 2; ++k)
        h[k] = sxx[k] > 0.0 ? std::abs (sxy[k]) / sxx[k] : 0.0;
    return h;
}

/** Amplitude of a sinusoid of frequency hz in x (Hann-windowed single-bin DFT, exact frequency). */
inline double toneAmplitude (const std::vector<float>& x, size_t start, size_t n, double hz,
                             double sampleRate)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) n);
        sum += (double) x[start + i] * w * std::polar (1.0, -2.0 * pi * hz * (double) i / sampleRate);
        windowSum += w;
    }
    // A real sinusoid of amplitude A puts half of it at the positive frequency, so the sum is
    // about A / 2 times the window sum.
    return 2.0 * std::abs (sum) / windowSum;
}

inline double decibels (double ratio)
{
    // For amplitude ratios; a power ratio would need a factor of 10. A ratio of zero gives minus
    // infinity.
    return 20.0 * std::log10 (ratio);
}
} // namespace spectrum
