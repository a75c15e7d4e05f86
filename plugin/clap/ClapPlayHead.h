#pragma once

#include "ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvel::clap
{
/** The host's transport as the processor reads it, advanced to the start of each piece of a block that
    the wrapper renders on its own (a block is cut at parameter changes). Audio thread only. */
class ClapPlayHead final : public juce::AudioPlayHead
{
public:
    /** Takes the block's transport (nullptr: the host sends none, e.g. a free-running instance). */
    void setBlockTransport (const clap_event_transport_t* transport, double sampleRate) noexcept
    {
        hasTransport = transport != nullptr;
        if (transport != nullptr)
            blockTransport = *transport;
        rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        offset = 0;
    }

    /** The piece about to be rendered starts this many samples into the block. */
    void setOffset (uint32_t samplesIntoBlock) noexcept { offset = samplesIntoBlock; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasTransport)
            return {};
        const auto& t = blockTransport;
        PositionInfo info;
        const bool hasTempo = (t.flags & CLAP_TRANSPORT_HAS_TEMPO) != 0;
        const double seconds = offset / rate;
        if (hasTempo)
            info.setBpm (t.tempo);
        if ((t.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
        {
            const double beats = (double) t.song_pos_beats / (double) CLAP_BEATTIME_FACTOR;
            info.setPpqPosition (beats + (hasTempo ? seconds * t.tempo / 60.0 : 0.0));
            info.setPpqPositionOfLastBarStart ((double) t.bar_start / (double) CLAP_BEATTIME_FACTOR);
            info.setBarCount (t.bar_number);
        }
        if ((t.flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
            info.setTimeInSeconds ((double) t.song_pos_seconds / (double) CLAP_SECTIME_FACTOR + seconds);
        if ((t.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && t.tsig_num > 0 && t.tsig_denom > 0)
            info.setTimeSignature (TimeSignature{t.tsig_num, t.tsig_denom});
        info.setIsPlaying ((t.flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
        info.setIsRecording ((t.flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
        info.setIsLooping ((t.flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
        return info;
    }

private:
    clap_event_transport_t blockTransport{};
    bool hasTransport = false;
    double rate = 44100.0;
    uint32_t offset = 0;
};
} // namespace morvel::clap
