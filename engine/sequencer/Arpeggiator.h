#pragma once

#include "../EngineParams.h"
#include "../HostTransport.h"
#include "../NoteEvent.h"
#include "AcidPattern.h"

#include <atomic>
#include <vector>

/** Arpeggiator and step sequencer: passes events through when off, replaces note events when on. */
class Arpeggiator
{
public:
    Arpeggiator();

    /** Stores the rate, then reset(). */
    void prepare (double sampleRate);
    /** Empties the note lists and rewinds the clock; emits nothing. */
    void reset() noexcept;
    /** Turns one block's input events into the events for the voices (appended to output). */
    void process (const EngineParams& params, const HostTransport& transport, int numSamples,
                  const std::vector<NoteEvent>& input, std::vector<NoteEvent>& output,
                  const AcidPattern& pattern);

    /** Pattern step (0..15) of the last step that had notes; -1 when idle. Read by the editor. */
    std::atomic<int32_t> currentStep{-1};

private:
    double sampleRate = 44100.0;
};
