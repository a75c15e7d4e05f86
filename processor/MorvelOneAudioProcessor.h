#pragma once

#include "../engine/SynthEngine.h"
#include "../params/ParamSpecs.h"
#include "../presets/PresetManager.h"
#include "HostTransportReader.h"
#include "ProgramChanger.h"
#include "midi/MidiLearn.h"
#include "midi/MidiProgramChange.h"
#include "mpe/MpeOptions.h"
#include "patterns/PatternKeys.h"
#include "tuning/LoadedTuning.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace morvel
{
/** The object every host and the standalone shell create: parameters, pattern, programs and engine.
    Every program change, the host's, MIDI's and the editor's, goes through programChanger. */
class MorvelOneAudioProcessor : public juce::AudioProcessor,
                                private juce::Timer,
                                private juce::AudioProcessorParameter::Listener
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
    std::atomic<double> playingHostTempo{0.0};  ///< the host's tempo while it plays, else 0; for MIDI clips
    std::atomic<bool> hostSuppliesClock{false}; ///< the last block's host gave a tempo or a running position
    /** Set by the standalone while it has no working audio output, for the display to say so. */
    std::atomic<bool> audioOutputMissing{false};
    MidiLearn midiLearn;                 ///< controllers driving parameters; kept in the state
    MidiProgramChange midiProgramChange; ///< off unless turned on; kept in the state
    MpeOptions mpeOptions;               ///< per-note expression, off unless turned on; kept in the state
    LoadedTuning tuning;                 ///< the loaded scale and keyboard mapping; kept in the state
    PatternMemory patternMemory;   ///< slots A1..D16 and the chain; the playing slot is edited in acidPattern
    PatternKeys patternKeys;       ///< pattern selection by MIDI keys; off unless turned on
    ProgramChanger programChanger; ///< the one way in for a program change

    /** One frame of an open editor's display: the message-thread work of the processor's own timer (a
        program waiting to apply, learned values to tell the host) runs on the frames while they come,
        which wake the message thread anyway; the timer then only looks now and then whether they still
        come, and takes its work back when they stop. */
    void onEditorFrame();
    /** The editor's frames stop for good (its panel goes): the timer takes its work back at once. */
    void editorFramesStopped();

    /** Writes the current controller mapping as the one new instances start with. */
    bool saveMidiLearnAsDefault() const;
    /** What the last state restore took but could not use (its tuning), one line each, for a tool to tell. */
    juce::StringArray lastRestoreWarnings() const;
    /** The folder of the user bank and the files beside it; empty: no files at all. */
    const juce::File& getUserFolder() const noexcept { return userFolder; }

    /** The host parameter of this row. */
    juce::RangedAudioParameter& parameterOf (Param parameter) const noexcept;
    /** This row's current value in its own units (the tree's raw value); any thread. */
    float rawValueOf (Param parameter) const noexcept;

    /** Makes the editor. The editor sits above the processor, so whoever ships one hands it in (the
        plug-in's entry point); until then createEditor makes none. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (MorvelOneAudioProcessor&);
    void setEditorFactory (EditorFactory factory) noexcept { editorFactory = factory; }

private:
    /** Notes that the on-screen keyboard queued an event (its listener calls come with the event queued). */
    struct KeyboardEvents : juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { pending.store (true); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { pending.store (true); }
        std::atomic<bool> pending{false};
    };

    std::vector<std::atomic<float>*> engineFieldSources; ///< EngineParams fields in declaration order
    std::atomic<float> missingField{0.0f};
    KeyboardEvents keyboardEvents;
    HostTransportReader transportReader; ///< the plug-in's LV2 entry hands it the host's time:Position

    bool onAudioThread() const noexcept;
    void restorePatternMemory (const juce::XmlElement* element);
    void timerCallback() override;
    void runMessageThreadWork();

    static constexpr int ownTimerIntervalMs = 20, framesWatchIntervalMs = 500;
    double lastEditorFrameMs = 0.0;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** Audio thread: the block in parts at its MIDI program changes, each change applied at its sample
        before the notes there. */
    void renderWithProgramChanges (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                   EngineParams& params, const HostTransport& transport);
    void renderPart (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int end,
                     const EngineParams& params, const HostTransport& transport);

    std::vector<std::atomic<float>*> rawValues;               ///< by row
    std::vector<juce::RangedAudioParameter*> tableParameters; ///< by row
    std::vector<int> tableRowOfParameter;                     ///< by the framework's parameter index
    juce::File userFolder;
    EditorFactory editorFactory = nullptr;
    mutable std::mutex restoreWarningsLock;
    juce::StringArray restoreWarnings;

    // Which thread calls: a host's program change on the audio thread only leaves a request.
    std::atomic<std::thread::id> processingThread{}; ///< inside processBlock, else none
    std::atomic<std::thread::id> audioThread{};      ///< the last thread to run it
    std::atomic<std::thread::id> controlThread{};    ///< the last to create, save or restore the processor
    juce::MidiBuffer partMidi;                       ///< a part's messages, sized in prepareToPlay
    static constexpr int partMidiBytes = 32768;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelOneAudioProcessor)
};
} // namespace morvel
