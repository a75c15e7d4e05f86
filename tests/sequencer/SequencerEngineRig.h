/*
 * Feeds MIDI given at absolute sample positions to a SynthEngine in blocks and collects the events
 * it dispatched, again at absolute positions. A test sets params and pattern and queues MIDI
 * first, then calls run, which hands them to every render call. The queue and the engine's state
 * outlive a run, so a second run on the same rig would replay the MIDI from sample 0 into an
 * engine that has already played.
 */
#pragma once

#include "ArpTestRig.h"
#include "engine/SynthEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

using namespace morvel;

/** A whole SynthEngine driven with MIDI at absolute sample positions, block by block. */
struct SequencerEngineRig
{
    explicit SequencerEngineRig (int maxBlock = 4096) : buffer (2, maxBlock), maxBlockSize (maxBlock)
    {
        params.arp_on = true;
        params.arp_sync = false;
        params.arp_bpm = 120.0f;
        engine->prepare (44100.0, maxBlock);
    }

    void key (int64_t position, int note, int velocity = 100)
    {
        /* The cast selects JUCE's overload with velocities from 0 to 127 instead of the float one
           from 0 to 1. */
        midi.push_back ({position, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity)});
    }
    void release (int64_t position, int note)
    {
        midi.push_back ({position, juce::MidiMessage::noteOff (1, note)});
    }
    void message (int64_t position, const juce::MidiMessage& m) { midi.push_back ({position, m}); }

    /** Renders totalSamples in blocks of blockSize from the start; clock gives the transport per block.
        Returns the dispatched events at absolute positions; afterBlock (if any) sees the engine after each.
     */
    template <typename Clock, typename AfterBlock>
    std::vector<TimedEvent> run (int64_t totalSamples, int blockSize, Clock&& clock, AfterBlock&& afterBlock)
    {
        std::vector<TimedEvent> result;
        juce::MidiBuffer blockMidi;
        for (int64_t blockStart = 0; blockStart < totalSamples; blockStart += blockSize)
        {
            /* The last block may be shorter: 5912 samples in blocks of 256 end with one of 24. */
            const int n = (int) std::min<int64_t> (blockSize, totalSamples - blockStart);
            blockMidi.clear();
            /* The whole queue is scanned for each block, so it need not be sorted. Messages on the
               same sample keep the order in which they were queued, and those at or after
               totalSamples are never sent. */
            for (const auto& m : midi)
                if (m.position >= blockStart && m.position < blockStart + n)
                    blockMidi.addEvent (m.message, (int) (m.position - blockStart));
            /* Sizes the buffer to this block and reuses its memory where it fits. Old content is
               not wiped by this call, hence the clear that follows. */
            buffer.setSize (2, n, false, false, true);
            buffer.clear();
            engine->render (buffer, blockMidi, params, clock (blockStart), pattern);
            for (const auto& e : engine->lastBlockEvents())
                result.push_back ({blockStart + e.sampleOffset, e});
            afterBlock (*engine, blockStart + n);
        }
        return result;
    }

    template <typename Clock>
    std::vector<TimedEvent> run (int64_t totalSamples, int blockSize, Clock&& clock)
    {
        return run (totalSamples, blockSize, clock, [] (const SynthEngine&, int64_t) {});
    }

    std::vector<TimedEvent> run (int64_t totalSamples, int blockSize)
    {
        return run (totalSamples, blockSize, [] (int64_t) { return noHostTransport(); });
    }

    struct TimedMidi
    {
        int64_t position;
        juce::MidiMessage message;
    };

    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    EngineParams params = defaultEngineParams();
    AcidPattern pattern;
    std::vector<TimedMidi> midi;
    juce::AudioBuffer<float> buffer;
    int maxBlockSize;
};
