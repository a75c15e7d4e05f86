// The CLAP module's process, as a host's audio thread calls it: no allocation in steady state, with notes,
// controllers, note expressions at every sample, automation inside the block and a moving transport.

#include "../clap/ClapHost.h"
#include "AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
std::vector<ClapInputEvent> busyBlock (int block, clap_id cutoff, clap_id resonance)
{
    std::vector<ClapInputEvent> events;
    const int key = 48 + (block * 7) % 24;
    events.push_back (clapNote (CLAP_EVENT_NOTE_ON, 3, key, 0.7));
    events.push_back (clapParamValue (17, cutoff, 200.0 + (block % 50) * 100.0));
    events.push_back (clapMidi (40, 0xb0, 1, (uint8_t) (block % 128)));
    events.push_back (clapMidi (41, 0xe0, 0, (uint8_t) (64 + block % 32)));
    events.push_back (clapParamValue (90, resonance, (block % 10) / 10.0));
    events.push_back (clapNote (CLAP_EVENT_NOTE_OFF, 200, 48 + ((block + 5) * 7) % 24, 0.0));
    // Note expressions at every sample, by key and for every note, as an expressive host sends them.
    std::vector<ClapInputEvent> expressions;
    for (uint32_t s = 0; s < 256; ++s)
        expressions.push_back (clapNoteExpression (s, (int32_t) ((s + (uint32_t) block) % 7), -1,
                                                   s % 3 == 0 ? -1 : 0, s % 2 == 0 ? key : -1,
                                                   (double) (s % 10) / 10.0));
    // The host's list is in time order.
    std::vector<ClapInputEvent> merged;
    size_t e = 0;
    for (auto& event : events)
    {
        while (e < expressions.size() && expressions[e].header()->time <= event.header()->time)
            merged.push_back (std::move (expressions[e++]));
        merged.push_back (std::move (event));
    }
    while (e < expressions.size())
        merged.push_back (std::move (expressions[e++]));
    return merged;
}
} // namespace

TEST (ClapRealtime, ProcessNeverAllocatesInSteadyState)
{
    ClapModule module (MORVEL_PROOF_CLAP_MODULE);
    ASSERT_TRUE (module.ok()) << module.error;
    ClapInstance instance (module);
    ASSERT_TRUE (instance.activate (48000.0, 256));
    const auto* params = instance.extension<clap_plugin_params_t> (morvel::clap::extParams);
    clap_id cutoff = CLAP_INVALID_ID, resonance = CLAP_INVALID_ID;
    for (uint32_t i = 0; i < params->count (instance.get()); ++i)
    {
        clap_param_info_t info{};
        params->get_info (instance.get(), i, &info);
        if (std::string (info.name) == "Cutoff")
            cutoff = info.id;
        if (std::string (info.name) == "Resonance")
            resonance = info.id;
    }
    ASSERT_NE (cutoff, CLAP_INVALID_ID);

    std::vector<float> left (256), right (256);
    clap_event_transport_t transport{};
    transport.header = {sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    transport.flags =
        CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = 128.0;
    std::vector<std::vector<ClapInputEvent>> blocks;
    for (int b = 0; b < 400; ++b)
        blocks.push_back (busyBlock (b, cutoff, resonance));
    instance.outputEvents.reserve (1024);

    // Warm-up blocks reach every path once (voice stealing, the arpeggiator's lists), then the count.
    for (int b = 0; b < 100; ++b)
    {
        transport.song_pos_beats = (clap_beattime) b * (CLAP_BEATTIME_FACTOR / 8);
        instance.process (256, blocks[(size_t) b], left.data(), right.data(), &transport);
        instance.outputEvents.clear();
    }
    std::size_t allocations = 0, firstSize = 0;
    for (int b = 100; b < 400; ++b)
    {
        transport.song_pos_beats = (clap_beattime) b * (CLAP_BEATTIME_FACTOR / 8);
        allocation_counter::arm();
        instance.process (256, blocks[(size_t) b], left.data(), right.data(), &transport);
        const auto counted = allocation_counter::disarm();
        if (counted > 0 && firstSize == 0)
            firstSize = allocation_counter::firstSize();
        allocations += counted;
        instance.outputEvents.clear();
    }
    EXPECT_EQ (allocations, 0u) << "first allocation of " << firstSize << " bytes";

    // The counter sees what the module allocates: saving a state does.
    juce::MemoryBlock state;
    state.ensureSize (1 << 20);
    allocation_counter::arm();
    instance.saveState (state);
    EXPECT_GT (allocation_counter::disarm(), 0u);
}
