#pragma once

#include "../engine/SynthEngine.h"
#include "../presets/PresetManager.h"
#include "midi/MidiLearn.h"
#include "midi/MidiProgramChange.h"
#include "tuning/LoadedTuning.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

/** The object every host and the standalone shell create: parameters, pattern, programs and engine. */
class MorvelOneAudioProcessor : public juce::AudioProcessor, private juce::AsyncUpdater
{
public:
    MorvelOneAudioProcessor();
    /** For tests and tools: the user bank lives in bankFolder instead of the per-user folder. */
    explicit MorvelOneAudioProcessor (const juce::File& bankFolder);
    ~MorvelOneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Shared with the editor, presets and state; they outlive any editor.
    juce::AudioProcessorValueTreeState parameters;
    AcidPattern acidPattern;
    PresetManager presetManager;
    SynthEngine engine;
    juce::MidiKeyboardState keyboardState; ///< its own lock guards the on-screen keyboard queue
    std::atomic<float> pitchWheel{0.0f};   ///< written by the editor's wheel, read by processBlock
    std::atomic<float> modWheel{0.0f};
    MidiLearn midiLearn;                 ///< controllers driving parameters; kept in the state
    MidiProgramChange midiProgramChange; ///< off unless turned on; kept in the state
    LoadedTuning tuning;                 ///< the loaded scale and keyboard mapping; kept in the state

    /** Writes the current controller mapping as the one new instances start with. */
    bool saveMidiLearnAsDefault() const;
    /** The folder of the user bank and the files beside it; empty: no files at all. */
    const juce::File& getUserFolder() const noexcept { return userFolder; }

private:
    void handleAsyncUpdate() override;
    float rawValue (const char* id) const noexcept;

    std::vector<std::atomic<float>*> rawValues;
    juce::File userFolder;

    /** Hands the values that MIDI moved to the host, on the message thread. */
    struct MidiLearnHostSync : juce::Timer
    {
        explicit MidiLearnHostSync (MidiLearn& learnToSync) : learn (learnToSync) { startTimer (30); }
        ~MidiLearnHostSync() override { stopTimer(); }
        void timerCallback() override { learn.notifyHost(); }
        MidiLearn& learn;
    } midiLearnHostSync{midiLearn};

    // A host may change programs from inside its audio callback (the VST3 program parameter): applying a
    // program there would lock, allocate and notify 68 parameters, so it is handed to the message thread.
    std::atomic<std::thread::id> audioThread{};
    static constexpr int noPendingProgram = std::numeric_limits<int>::min();
    std::atomic<int> pendingProgram{noPendingProgram};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelOneAudioProcessor)
};
