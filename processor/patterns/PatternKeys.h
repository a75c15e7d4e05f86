#pragma once

#include "../../engine/sequencer/PatternMemory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace morvel
{
/** What selects patterns by MIDI: a range of sixteen keys for the slots of a bank, and a controller for
    the bank. */
struct PatternKeySettings
{
    static constexpr int defaultLowestKey = 0;        // C-1: keys 0..15 (C-1 to D#0)
    static constexpr int defaultBankController = 102; // a controller no common device sends
    bool enabled = false;
    int lowestKey = defaultLowestKey; ///< 0..112
    int bankController = defaultBankController;

    bool isDefault() const noexcept
    {
        return !enabled && lowestKey == defaultLowestKey && bankController == defaultBankController;
    }
    bool operator== (const PatternKeySettings& o) const noexcept
    {
        return enabled == o.enabled && lowestKey == o.lowestKey && bankController == o.bankController;
    }
};

/** Takes the pattern-selection keys and the bank controller out of a block's MIDI while on: a key in the
    range selects a slot of the bank at its sample and does not play; the bank controller's values 0 to 3
    choose the bank A to D for the keys after it (before any: the playing slot's bank). Off (the default),
    the MIDI passes untouched. */
class PatternKeys
{
public:
    /** Message thread. */
    PatternKeySettings settings() const noexcept;
    void setSettings (const PatternKeySettings& newSettings) noexcept;

    /** Sizes the buffer for the MIDI that plays (before the audio thread runs). */
    void prepare (int maximumEventBytes);

    /** Audio thread: the MIDI the engine should play; the selections go to memory. Allocates nothing
        unless a block carries more MIDI than prepared for. */
    const juce::MidiBuffer& split (const juce::MidiBuffer& midi, PatternMemory& memory) noexcept;

private:
    std::atomic<bool> enabled{false};
    std::atomic<int> lowestKey{PatternKeySettings::defaultLowestKey};
    std::atomic<int> bankController{PatternKeySettings::defaultBankController};
    juce::MidiBuffer playedMidi; ///< audio thread
};
} // namespace morvel
