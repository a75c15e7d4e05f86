#pragma once

#include "ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace morvel::clap
{
/** The processor's parameters as the host sees them: stable ids (the hash of each parameter's ID, the
    number the VST3 gives it too), plain values in the parameter's own unit, texts both ways, and the
    changes the host has to be told of (made by programs, MIDI learn and the panel, on any thread). */
class ClapParameters final : private juce::AudioProcessorListener
{
public:
    explicit ClapParameters (juce::AudioProcessor& processor);
    ~ClapParameters() override;

    uint32_t count() const noexcept { return (uint32_t) entries.size(); }
    bool getInfo (uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    /** Applies one host event (a value); other kinds and unknown ids are ignored. Any thread. */
    void applyHostEvent (const clap_event_header_t& event);
    /** Pushes what changed here since the last call (gestures and values) to the host. */
    void pushChangesToHost (const clap_output_events_t* out);

    /** Called (on the main thread) when a change waits while the host is not processing. */
    std::function<void()> onChangeWhileIdle;
    /** Whether the host is processing: then changes go out with the next block. */
    std::atomic<bool> processing{false};

    static clap_id idOf (const juce::String& parameterId) noexcept;

private:
    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        clap_id id = 0;
        std::atomic<bool> valueChanged{false}, gestureBegan{false}, gestureEnded{false};
    };

    const Entry* find (clap_id id) const noexcept;
    double plainOf (const Entry& entry, float normalised) const;
    float normalisedOf (const Entry& entry, double plain) const;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void changed();

    juce::AudioProcessor& processor;
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<int> entryOfIndex; // the processor's parameter index to its entry, -1 for none
    std::atomic<bool> changesPending{false};
};
} // namespace morvel::clap
