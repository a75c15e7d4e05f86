// In LV2 the processor reads the host's time:Position that the plug-in's LV2 entry hands it and carries
// the position between the host's updates: neither allocates in processBlock.

#include "../../support/UniqueScratchFolder.h"
#include "AllocationCounter.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
/** A play head as the framework's LV2 wrapper makes one: a position only in the blocks the host sent
    one in, here every 40th. */
struct Lv2LikePlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (block % 40 != 0)
            return {};
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (90.0);
        return info;
    }
    int block = 0;
};
} // namespace

TEST (Lv2TransportRealtime, ReadingAndCarryingTheHostsPositionAllocatesNothing)
{
    const auto bankFolder = uniqueScratchFolder ("morvel-rt-lv2-");
    {
        // As the framework's LV2 wrapper makes it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        MorvelOneAudioProcessor processor (bankFolder);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_LV2);
        auto* reader = HostTransportReader::lastMadeOnThisThread();
        ASSERT_NE (reader, nullptr);

        for (const auto* id : {"arp_on", "arp_sync"})
            processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);
        Lv2LikePlayHead playHead;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        HostTimePosition time;
        time.speed = 1.0;
        time.beatsPerMinute = 90.0;
        time.beatsPerBar = 4.0;
        time.beatUnit = 4.0;
        size_t allocations = 0;
        for (; playHead.block < 800; ++playHead.block)
        {
            const int numSamples = 1 + (playHead.block * 37) % 512;
            buffer.setSize (2, numSamples, false, false, true);
            midi.clear();
            if (playHead.block % 100 == 3)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + playHead.block % 12, (juce::uint8) 100), 0);
            if (playHead.block % 100 == 60)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            time.bar = playHead.block / 40.0;
            time.barBeat = 0.5;
            allocation_counter::ScopedArm armed;
            reader->setTimePositionForNextBlock (playHead.block % 40 == 0 ? &time : nullptr);
            processor.processBlock (buffer, midi);
            allocations += allocation_counter::disarm();
        }
        EXPECT_EQ (allocations, 0u);
        processor.setPlayHead (nullptr);
    }
    bankFolder.deleteRecursively();
}
