#include "Arpeggiator.h"

Arpeggiator::Arpeggiator() = default;

void Arpeggiator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Arpeggiator::reset() noexcept
{
    currentStep.store (-1);
}

void Arpeggiator::process (const EngineParams&, const HostTransport&, int,
                           const std::vector<NoteEvent>& input, std::vector<NoteEvent>& output,
                           const AcidPattern&)
{
    // Placeholder until the sequencer lands: pass everything through.
    for (const auto& event : input)
        output.push_back (event);
}
