#pragma once

#include "engine/SynthEngine.h"
#include "params/EngineParamsFromTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace morvel
{
/** A phrase at absolute sample positions: MIDI, and parameter changes as a host delivers them (the block
    that starts at the position gets the new values). */
struct TimedPhrase
{
    struct Midi
    {
        int64_t position;
        juce::MidiMessage message;
    };
    struct ParamChange
    {
        int64_t position;
        std::function<void (EngineParams&)> apply;
    };

    std::function<void (EngineParams&, AcidPattern&)> setUp = [] (EngineParams&, AcidPattern&) {};
    std::vector<Midi> midi;
    std::vector<ParamChange> changes;
};

/** How a host cuts the phrase: blocks of blockSize (a new block also starts at every parameter change), and
    optionally a controller that nothing listens to every ccEvery samples (0: none). */
struct HostSplit
{
    const char* name;
    int blockSize;
    int ccEvery = 0;
};

/** A SynthEngine playing a TimedPhrase from its start, cut as a HostSplit says; renderTo stops at any
    sample, the last block cut short there. */
class PhraseRun
{
public:
    static constexpr int maxBlock = 4096;

    PhraseRun (const TimedPhrase& played, HostSplit cut, double sampleRate = 44100.0)
        : phrase (played), split (cut), buffer (2, maxBlock)
    {
        params = defaultEngineParams();
        phrase.setUp (params, pattern);
        engine->prepare (sampleRate, maxBlock);
    }

    void renderTo (int64_t end)
    {
        while (position < end)
        {
            for (const auto& change : phrase.changes)
                if (change.position == position)
                    change.apply (params);
            int64_t blockEnd = std::min<int64_t> (position + split.blockSize, end);
            for (const auto& change : phrase.changes)
                if (change.position > position)
                    blockEnd = std::min (blockEnd, change.position);
            renderBlock ((int) (blockEnd - position));
        }
    }

    const SynthEngine& getEngine() const noexcept { return *engine; }
    int64_t getPosition() const noexcept { return position; }

    /** The last block's output, channel 0. */
    const float* lastBlock() const noexcept { return buffer.getReadPointer (0); }
    int lastBlockLength() const noexcept { return buffer.getNumSamples(); }

private:
    void renderBlock (int n)
    {
        blockMidi.clear();
        for (const auto& m : phrase.midi)
            if (m.position >= position && m.position < position + n)
                blockMidi.addEvent (m.message, (int) (m.position - position));
        if (split.ccEvery > 0)
            for (int64_t p = (position + split.ccEvery - 1) / split.ccEvery * split.ccEvery; p < position + n;
                 p += split.ccEvery)
                blockMidi.addEvent (
                    juce::MidiMessage::controllerEvent (1, 85, (int) (p / split.ccEvery % 128)),
                    (int) (p - position));
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        engine->render (buffer, blockMidi, params, transport, pattern);
        position += n;
    }

    const TimedPhrase& phrase;
    HostSplit split;
    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    EngineParams params;
    AcidPattern pattern;
    HostTransport transport;
    juce::MidiBuffer blockMidi;
    juce::AudioBuffer<float> buffer;
    int64_t position = 0;
};
} // namespace morvel
