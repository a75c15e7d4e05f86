#pragma once

#include "../engine/HostTransport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace morvel
{
/** One LV2 time:Position object as the host sent it: each field only where the host sent it. */
struct HostTimePosition
{
    int sampleOffset = 0; ///< the block sample it applies from
    std::optional<std::int64_t> frame;
    std::optional<double> speed, bar, barBeat, beat, beatUnit, beatsPerBar, beatsPerMinute;
};

/** The host's transport for each block: the play head's tempo, position and playing flag, and in LV2
    also what the host's time:Position says where the framework's reading of it has no position.

    LV2 hosts (Ardour, jalv) send the bar and the beat within it, not the running beat the framework
    reads: the position in quarter notes is then (bar × beats per bar + beat in the bar) × 4 / beat unit.
    A host that sends only the bar and its frame gets the position its frame has at the tempo, when that
    falls inside the bar it names. And LV2 hosts send a position only when it changes (start, locate,
    tempo), so in LV2 a block without one continues the last at its tempo. Elsewhere the play head's
    reading stands as it is. */
class HostTransportReader
{
public:
    HostTransportReader() noexcept;

    /** The reader made last on the calling thread: the plug-in's LV2 entry finds the one of the
        processor the framework made while instantiating. */
    static HostTransportReader* lastMadeOnThisThread() noexcept;

    /** LV2: the time:Position of the next block read (nullptr: the host sent none); the caller keeps it
        alive until then. */
    void setTimePositionForNextBlock (const HostTimePosition* position) noexcept { pending = position; }

    /** Forgets the position carried between blocks (a new start). */
    void reset() noexcept { carried.reset(); }

    /** This block's transport; positionsCarryOver: the host sends positions only when they change. */
    HostTransport read (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples,
                        double sampleRate, bool positionsCarryOver) noexcept;

private:
    const HostTimePosition* pending = nullptr;
    std::optional<HostTransport> carried; ///< the next block's transport, continued from the last position

    JUCE_DECLARE_NON_COPYABLE (HostTransportReader)
};
} // namespace morvel
