#pragma once

#include "engine/sequencer/Arpeggiator.h"
#include "params/EngineParamsFromTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace morvel;

/** Transport of a host that plays from startBeat at bpm; at(sample) is what it reports for a block there. */
struct HostClock
{
    double bpm = 120.0;
    double startBeat = 0.0;
    double sampleRate = 44100.0;
    bool playing = true;
    bool hasTempo = true;
    bool hasPosition = true;

    HostTransport at (int64_t sample) const
    {
        HostTransport t;
        t.hasTempo = hasTempo;
        t.hasPosition = hasPosition;
        t.isPlaying = playing;
        t.bpm = hasTempo ? bpm : 120.0;
        t.ppqPosition = hasPosition ? startBeat + (double) sample * bpm / 60.0 / sampleRate : 0.0;
        return t;
    }
};

/** A stopped host without tempo or position: the arpeggiator runs on its own clock. */
inline HostTransport noHostTransport()
{
    return HostTransport{};
}

/** Feeds an Arpeggiator block by block, as the engine does, and sorts each block's output stably. */
struct ArpRig
{
    explicit ArpRig (double sampleRate = 44100.0)
    {
        params.arp_on = true;
        params.arp_sync = false;
        params.arp_bpm = 120.0f;
        arp.prepare (sampleRate);
        output.reserve (1024);
    }

    void key (int note, int offset = 0, float velocity = 0.8f)
    {
        input.push_back (makeEvent (NoteEventKind::NoteOn, offset, note, velocity));
    }
    void release (int note, int offset = 0)
    {
        input.push_back (makeEvent (NoteEventKind::NoteOff, offset, note, 1.0f));
    }
    void send (NoteEventKind kind, int offset, int number, float value)
    {
        input.push_back (makeEvent (kind, offset, number, value));
    }

    /** Runs one block with the queued input, then clears the queue. */
    const std::vector<NoteEvent>& block (int numSamples)
    {
        output.clear();
        arp.process (params, transport, numSamples, input, output, pattern);
        input.clear();
        std::stable_sort (output.begin(), output.end(),
                          [] (const NoteEvent& a, const NoteEvent& b)
                          { return a.sampleOffset < b.sampleOffset; });
        return output;
    }

    static NoteEvent makeEvent (NoteEventKind kind, int offset, int number, float value)
    {
        NoteEvent e;
        e.kind = kind;
        e.sampleOffset = offset;
        e.number = number;
        e.value = value;
        return e;
    }

    Arpeggiator arp;
    EngineParams params = defaultEngineParams();
    HostTransport transport;
    AcidPattern pattern;
    std::vector<NoteEvent> input, output;
};

/** An event at an absolute sample position of a run of blocks. */
struct TimedEvent
{
    int64_t position = 0;
    NoteEvent event;
};

/** Note numbers of the NoteOn events, in order. */
inline std::vector<int> noteOnNumbers (const std::vector<TimedEvent>& events)
{
    std::vector<int> numbers;
    for (const auto& e : events)
        if (e.event.kind == NoteEventKind::NoteOn)
            numbers.push_back (e.event.number);
    return numbers;
}

inline std::vector<TimedEvent> eventsOfKind (const std::vector<TimedEvent>& events, NoteEventKind kind)
{
    std::vector<TimedEvent> selected;
    for (const auto& e : events)
        if (e.event.kind == kind)
            selected.push_back (e);
    return selected;
}

/** Runs totalSamples through the rig in blocks of blockSize, delivering each input at its absolute sample;
    clock (if given) supplies the transport per block. Returns every output event at its absolute position. */
template <typename Clock>
std::vector<TimedEvent> runTimeline (ArpRig& rig, std::vector<TimedEvent> inputs, int64_t totalSamples,
                                     int blockSize, Clock&& clock)
{
    std::stable_sort (inputs.begin(), inputs.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.position < b.position; });
    std::vector<TimedEvent> result;
    size_t next = 0;
    for (int64_t blockStart = 0; blockStart < totalSamples; blockStart += blockSize)
    {
        const int n = (int) std::min<int64_t> (blockSize, totalSamples - blockStart);
        while (next < inputs.size() && inputs[next].position < blockStart + n)
        {
            auto e = inputs[next++].event;
            e.sampleOffset = (int) (inputs[next - 1].position - blockStart);
            rig.input.push_back (e);
        }
        rig.transport = clock (blockStart);
        for (const auto& e : rig.block (n))
            result.push_back ({blockStart + e.sampleOffset, e});
    }
    return result;
}

inline std::vector<TimedEvent> runTimeline (ArpRig& rig, std::vector<TimedEvent> inputs, int64_t totalSamples,
                                            int blockSize)
{
    return runTimeline (rig, std::move (inputs), totalSamples, blockSize,
                        [] (int64_t) { return noHostTransport(); });
}

inline TimedEvent timedKey (int64_t position, int note, float velocity = 0.8f)
{
    return {position, ArpRig::makeEvent (NoteEventKind::NoteOn, 0, note, velocity)};
}
inline TimedEvent timedRelease (int64_t position, int note)
{
    return {position, ArpRig::makeEvent (NoteEventKind::NoteOff, 0, note, 1.0f)};
}

/** True when offset is the floor of the exact sample position x; where x is (within rounding) a whole
    number, the double-precision division may land just below it, so one less is accepted too. */
inline bool isFloorOf (double x, int64_t offset)
{
    const double nearest = std::round (x);
    if (std::abs (x - nearest) < 1.0e-6)
        return offset == (int64_t) nearest || offset == (int64_t) nearest - 1;
    return offset == (int64_t) std::floor (x);
}
