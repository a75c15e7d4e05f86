/*
 * Builds each block's transport from the play head first, then fills gaps from the pending time
 * position. Tempo is settled before the bar fields become quarter notes, since that conversion
 * uses it. Where positions carry over, a block with neither source takes the state stored by the
 * block before, already moved on by that block's length.
 */
#include "HostTransportReader.h"

#include <cmath>
#include <utility>

namespace morvel
{
namespace
{
thread_local HostTransportReader* lastMade = nullptr;

bool finite (const std::optional<double>& value)
{
    return value.has_value() && std::isfinite (*value);
}

/** Quarter notes at the block start from the bar fields, or nothing where they do not give it. */
std::optional<double> quartersFromBar (const HostTimePosition& time, const HostTransport& transport,
                                       double sampleRate)
{
    if (!finite (time.bar) || !finite (time.beatsPerBar) || *time.beatsPerBar <= 0.0)
        return std::nullopt;
    // A missing or non-positive unit counts as quarters. In 6/8 a beat is 4 / 8 = 0.5 quarters, so
    // bar 2 starts at 2 × 6 × 0.5 = 6.
    const double beatUnit = finite (time.beatUnit) && *time.beatUnit > 0.0 ? *time.beatUnit : 4.0;
    const double quartersPerBeat = 4.0 / beatUnit;
    const double barStart = *time.bar * *time.beatsPerBar * quartersPerBeat;
    const double quartersPerSample = transport.bpm / 60.0 / sampleRate;
    // The fields apply from sampleOffset, so the block start lies earlier: at 120 bpm and 48000
    // Hz, an offset of 480 takes off 0.02 quarters.
    if (finite (time.barBeat))
        return barStart + *time.barBeat * quartersPerBeat - time.sampleOffset * quartersPerSample;
    // Only the frame: its position at this tempo, if it lies in the bar the host names.
    if (!time.frame.has_value() || !transport.hasTempo)
        return std::nullopt;
    const double fromFrame = (double) *time.frame * quartersPerSample;
    const double barLength = *time.beatsPerBar * quartersPerBeat;
    constexpr double tolerance = 1.0e-6;
    // Frame times tempo assumes one tempo since frame 0; a result outside the named bar shows that
    // this did not hold.
    if (fromFrame < barStart - tolerance || fromFrame >= barStart + barLength + tolerance)
        return std::nullopt;
    return fromFrame - time.sampleOffset * quartersPerSample;
}
} // namespace

HostTransportReader::HostTransportReader() noexcept
{
    lastMade = this;
}

HostTransportReader* HostTransportReader::lastMadeOnThisThread() noexcept
{
    return lastMade;
}

HostTransport HostTransportReader::read (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                                         int numSamples, double sampleRate, bool positionsCarryOver) noexcept
{
    HostTransport transport;
    if (position.hasValue())
    {
        if (const auto bpm = position->getBpm())
        {
            transport.hasTempo = true;
            transport.bpm = *bpm;
        }
        if (const auto ppq = position->getPpqPosition())
        {
            transport.hasPosition = true;
            transport.ppqPosition = *ppq;
        }
        transport.isPlaying = position->getIsPlaying();
    }
    // Cleared on every read, used or not, because the caller keeps the object alive only until
    // then.
    const auto* const time = std::exchange (pending, nullptr);
    if (time != nullptr)
    {
        if (!transport.hasTempo && finite (time->beatsPerMinute) && *time->beatsPerMinute > 0.0)
        {
            transport.hasTempo = true;
            transport.bpm = *time->beatsPerMinute;
        }
        if (!position.hasValue() && finite (time->speed))
            transport.isPlaying = *time->speed != 0.0;
        if (!transport.hasPosition)
            if (const auto quarters = quartersFromBar (*time, transport, sampleRate))
            {
                transport.hasPosition = true;
                transport.ppqPosition = *quarters;
            }
    }
    if (!positionsCarryOver)
        return transport;

    if (!position.hasValue() && time == nullptr && carried.has_value())
        transport = *carried;
    carried = transport;
    // Only the stored copy moves on, by 0.02 quarters for 480 samples at 120 bpm and 48000 Hz; the
    // returned one stays at this block's start.
    if (transport.isPlaying && transport.hasPosition)
        carried->ppqPosition += numSamples * transport.bpm / 60.0 / sampleRate;
    return transport;
}
} // namespace morvel
