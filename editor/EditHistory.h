#pragma once

#include "../engine/sequencer/AcidPattern.h"
#include "../engine/sequencer/PatternChain.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The editor's undo and redo: parameter changes made on the panel (each control gesture one step),
    every pattern edit, and a program change as one step, at most maxSteps of them.

    Panel controls change parameters inside change gestures, which the history watches; hosts and program
    changes set values without gestures and are not recorded as parameter steps. Message thread only. */
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int maxSteps = 100;

    explicit EditHistory (MorvelOneAudioProcessor& processor);
    ~EditHistory() override;

    /** Stores the pattern as one undoable edit; an edit that changes nothing is not recorded. */
    void changePattern (const PatternBytes& after, const juce::String& name);
    /** Records an edit already stored in the live pattern (the step grid writes its bytes itself). */
    void patternEdited (const PatternBytes& before, const juce::String& name);
    /** Stores a slot of the pattern memory (steps, length and, when given, the steps' chances) as one
        undoable edit. */
    void changeSlot (int slot, const PatternBytes& steps, int length, const juce::String& name,
                     const std::array<uint8_t, 16>* chances = nullptr);
    /** Sets the chain and whether it plays as one undoable edit. */
    void changeChain (const PatternChain& chain, bool on);

    /** Selects the program (limited to 0..199) as one undoable step: every parameter, the pattern and the
        program number come back together. */
    void selectProgram (int program);

    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;

    /** Everything a program change replaces. */
    struct Snapshot
    {
        std::vector<float> values; ///< normalised, by parameter index
        PatternBytes pattern;
        int program = 0;
    };
    Snapshot snapshot() const;
    void restore (const Snapshot& snapshot);
    /** Sets a parameter as the panel does (inside a gesture) without recording it. */
    void setParameter (int index, float normalisedValue);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void perform (juce::UndoableAction* action, const juce::String& name);

    MorvelOneAudioProcessor& processor;
    juce::UndoManager undoManager;
    std::vector<float> valueAtGestureStart; ///< NaN when no gesture runs
    bool applying = false;                  ///< set while the history itself changes parameters
};
} // namespace morvel
