#pragma once

namespace morvel
{
/** How samples are stored in the WAV file. */
enum class SampleFormat
{
    int16,
    int24,
    float32
};

/** The bits per sample of a format: 16, 24 or 32. */
int bitsPerSample (SampleFormat format) noexcept;
} // namespace morvel
