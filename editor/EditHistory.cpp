/*
 * Turns edits into before-and-after steps on a juce::UndoManager, each in its own transaction.
 * Parameter gestures arrive through the listener callback, other edits through the public calls;
 * both end in perform, which runs the step at once. Undo and redo write the stored values back
 * through setParameter, restore or the pattern objects. The applying flag, raised while the
 * history writes parameters, keeps the gestures this causes from being recorded as new steps. The
 * processor must outlive the history, which keeps references to it and is registered as a listener
 * on its parameters.
 */
#include "EditHistory.h"

#include "../processor/MorvelOneAudioProcessor.h"

#include <cmath>
#include <limits>

namespace morvel
{
namespace
{
// One finished gesture, as normalised values. The undo manager also calls perform when the step is
// added, so the value the gesture left is written once more.
class ParameterStep : public juce::UndoableAction
{
public:
    ParameterStep (EditHistory& h, int i, float from, float to)
        : history (h), index (i), before (from), after (to)
    {
    }
    bool perform() override
    {
        history.setParameter (index, after);
        return true;
    }
    bool undo() override
    {
        history.setParameter (index, before);
        return true;
    }
    int getSizeInUnits() override { return 1; }

private:
    EditHistory& history;
    int index;
    float before, after;
};

// Keeps both whole patterns, so undoing needs nothing from the steps around it. After
// patternEdited, the first perform stores bytes that are already there.
class PatternStep : public juce::UndoableAction
{
public:
    PatternStep (AcidPattern& p, const PatternBytes& from, const PatternBytes& to)
        : pattern (p), before (from), after (to)
    {
    }
    bool perform() override
    {
        pattern.store (after);
        return true;
    }
    bool undo() override
    {
        pattern.store (before);
        return true;
    }
    int getSizeInUnits() override { return 1; }

private:
    AcidPattern& pattern;
    PatternBytes before, after;
};

// Holds two full snapshots. When selectProgram adds the step, restore finds the parameters already
// equal to the second one and writes only the pattern and the program number.
class ProgramStep : public juce::UndoableAction
{
public:
    ProgramStep (EditHistory& h, EditHistory::Snapshot from, EditHistory::Snapshot to)
        : history (h), before (std::move (from)), after (std::move (to))
    {
    }
    bool perform() override
    {
        history.restore (after);
        return true;
    }
    bool undo() override
    {
        history.restore (before);
        return true;
    }
    int getSizeInUnits() override { return 1; }

private:
    EditHistory& history;
    EditHistory::Snapshot before, after;
};
class SlotStep : public juce::UndoableAction
{
public:
    struct Content
    {
        PatternBytes steps;
        int length;
        std::array<uint8_t, 16> chances;
    };
    SlotStep (PatternMemory& m, int s, Content from, Content to)
        : memory (m), slot (s), before (from), after (to)
    {
    }
    bool perform() override { return apply (after); }
    bool undo() override { return apply (before); }
    int getSizeInUnits() override { return 1; }

private:
    bool apply (const Content& content)
    {
        memory.storeSlotSteps (slot, content.steps);
        memory.setLength (slot, content.length);
        // All sixteen chances are written, whatever the slot's length.
        for (int step = 0; step < 16; ++step)
            memory.setStepChance (slot, step, content.chances[(size_t) step]);
        return true;
    }
    PatternMemory& memory;
    int slot;
    Content before, after;
};

class ChainStep : public juce::UndoableAction
{
public:
    ChainStep (PatternMemory& m, PatternChain fromChain, bool fromOn, PatternChain toChain, bool toOn)
        : memory (m), before (fromChain), after (toChain), wasOn (fromOn), isOn (toOn)
    {
    }
    bool perform() override { return apply (after, isOn); }
    bool undo() override { return apply (before, wasOn); }
    int getSizeInUnits() override { return 1; }

private:
    bool apply (const PatternChain& chain, bool on)
    {
        // A step that only switches the chain on or off leaves the chain itself unwritten.
        if (!(memory.chain() == chain))
            memory.setChain (chain);
        memory.setChainOn (on);
        return true;
    }
    PatternMemory& memory;
    PatternChain before, after;
    bool wasOn, isOn;
};
} // namespace

void EditHistory::changeSlot (int slot, const PatternBytes& steps, int length, const juce::String& name,
                              const std::array<uint8_t, 16>* chances)
{
    auto& memory = processor.patternMemory;
    SlotStep::Content before{memory.slotSteps (slot), memory.length (slot), {}};
    for (int step = 0; step < 16; ++step)
        before.chances[(size_t) step] = (uint8_t) memory.stepChance (slot, step);
    // Without chances the slot's own are carried into after, so they compare equal below and the
    // step writes them back unchanged.
    const SlotStep::Content after{steps, length, chances != nullptr ? *chances : before.chances};
    if (before.steps != after.steps || before.length != after.length || before.chances != after.chances)
        perform (new SlotStep (memory, slot, before, after), name);
}

void EditHistory::changeChain (const PatternChain& chain, bool on)
{
    auto& memory = processor.patternMemory;
    const auto before = memory.chain();
    if (!(before == chain) || memory.chainOn() != on)
        perform (new ChainStep (memory, before, memory.chainOn(), chain, on), "Chain");
}

EditHistory::EditHistory (MorvelOneAudioProcessor& p) : processor (p)
{
    // One unit per step: older steps go once more than maxSteps are kept.
    undoManager.setMaxNumberOfStoredUnits (maxSteps, 1);
    const auto& parameters = processor.getParameters();
    // Sized and filled before the listeners go on, since the callback indexes it.
    valueAtGestureStart.assign ((size_t) parameters.size(), std::numeric_limits<float>::quiet_NaN());
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void EditHistory::perform (juce::UndoableAction* action, const juce::String& name)
{
    // Actions performed without a new transaction join the last one and would be undone together
    // with it. The second call closes this step behind it.
    undoManager.beginNewTransaction (name);
    // The setter puts back the previous value, not false, so the nested one in setParameter or
    // restore cannot lower the flag early.
    const juce::ScopedValueSetter<bool> quiet (applying, true);
    undoManager.perform (action);
    undoManager.beginNewTransaction();
}

// Notes the value when a gesture starts and records one step when it ends, however many values
// came between: 0.25 dragged to 0.75 is one step, dragged back to 0.25 before release none.
void EditHistory::parameterGestureChanged (int index, bool starting)
{
    if (applying || index < 0 || (size_t) index >= valueAtGestureStart.size())
        return;
    auto* parameter = processor.getParameters()[index];
    auto& start = valueAtGestureStart[(size_t) index];
    if (starting)
    {
        start = parameter->getValue();
        return;
    }
    const float end = parameter->getValue();
    // NaN differs from every number, so without the isnan test a gesture end whose start was not
    // seen would be recorded with NaN as its old value.
    if (!std::isnan (start) && end != start)
        perform (new ParameterStep (*this, index, start, end), parameter->getName (64));
    start = std::numeric_limits<float>::quiet_NaN();
}

void EditHistory::setParameter (int index, float value)
{
    auto* parameter = processor.getParameters()[index];
    const juce::ScopedValueSetter<bool> quiet (applying, true);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

void EditHistory::changePattern (const PatternBytes& after, const juce::String& name)
{
    const auto before = processor.acidPattern.load();
    if (before != after)
        perform (new PatternStep (processor.acidPattern, before, after), name);
}

// The caller must have loaded before ahead of its own writes; only the new state can still be read
// here.
void EditHistory::patternEdited (const PatternBytes& before, const juce::String& name)
{
    const auto after = processor.acidPattern.load();
    if (before != after)
        perform (new PatternStep (processor.acidPattern, before, after), name);
}

EditHistory::Snapshot EditHistory::snapshot() const
{
    Snapshot s;
    for (auto* parameter : processor.getParameters())
        s.values.push_back (parameter->getValue());
    s.pattern = processor.acidPattern.load();
    s.program = processor.presetManager.getCurrentIndex();
    return s;
}

void EditHistory::restore (const Snapshot& s)
{
    const auto& parameters = processor.getParameters();
    const juce::ScopedValueSetter<bool> quiet (applying, true);
    // Values are matched by position in getParameters, as snapshot wrote them. Equal ones are
    // skipped, so the host is told only of real changes.
    for (int i = 0; i < parameters.size() && (size_t) i < s.values.size(); ++i)
        if (parameters[i]->getValue() != s.values[(size_t) i])
            parameters[i]->setValueNotifyingHost (s.values[(size_t) i]);
    processor.acidPattern.store (s.pattern);
    processor.presetManager.setCurrentIndex (s.program);
}

// Lets the program changer do the work, then records the states on either side of it. select must
// have applied everything when it returns, since the second snapshot follows directly. Unlike the
// pattern edits, nothing is compared: choosing the program already set is a step too.
void EditHistory::selectProgram (int program)
{
    auto before = snapshot();
    {
        const juce::ScopedValueSetter<bool> quiet (applying, true);
        processor.programChanger.select (program);
    }
    perform (new ProgramStep (*this, std::move (before), snapshot()), "Program");
}

bool EditHistory::undo()
{
    return undoManager.undo();
}

bool EditHistory::redo()
{
    return undoManager.redo();
}

bool EditHistory::canUndo() const
{
    return undoManager.canUndo();
}

bool EditHistory::canRedo() const
{
    return undoManager.canRedo();
}
} // namespace morvel
