#include "MorvelOneAudioProcessor.h"

#include "../params/TextNumbers.h"
#include "HostParameterSync.h"
#include "StateBlob.h"
#include "patterns/PatternMemoryState.h"

#include <algorithm>
#include <cmath>

namespace morvel
{
namespace
{
/** A parameter value that is not a finite float (corruption: "nan", "inf", 1e39) must never reach
    a parameter; its child is dropped, so the parameter tree treats it as missing (its default). */
void dropNonFiniteValues (juce::ValueTree& state)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);
        if (child.hasProperty ("value") && !std::isfinite ((float) child.getProperty ("value")))
            state.removeChild (i, nullptr);
    }
}
} // namespace

void MorvelOneAudioProcessor::restorePatternMemory (const juce::XmlElement* element)
{
    // A state without the element (every earlier release's) plays its pattern from A1, the rest empty.
    // The playing slot keeps what plays now until the "pattern" attribute replaces it.
    PatternMemoryContent content;
    content.steps.fill (acidPattern.load());
    PatternKeySettings keys;
    if (element != nullptr && patternMemoryFromXml (*element, content, keys).isNotEmpty())
        return; // malformed: the memory stays as it was
    if (element == nullptr)
        std::fill (content.steps.begin() + 1, content.steps.end(), PatternBytes{});
    patternMemory.replaceContent (content);
    patternKeys.setSettings (keys);
}

void MorvelOneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    controlThread.store (std::this_thread::get_id());
    // A state read after a program change holds that program's values.
    if (!onAudioThread())
        applyWaitingProgram();

    auto state = parameters.copyState();
    state.setProperty ("presetIndex", presetManager.getCurrentIndex(), nullptr);
    state.setProperty ("pattern", juce::String (patternToString (acidPattern)), nullptr);
    state.setProperty ("stateVersion", 1, nullptr);
    // Written only while on, so a state without the lock is byte for byte what earlier releases wrote;
    // they ignore the attribute when it is there.
    state.removeProperty ("keepPattern", nullptr);
    if (presetManager.keepsPattern())
        state.setProperty ("keepPattern", 1, nullptr);
    // Added data, for releases that know it; older ones ignore a root attribute and foreign children.
    state.removeProperty ("midiProgramChange", nullptr); // a restored state's copy is not the option now
    if (midiProgramChange.isEnabled())
        state.setProperty ("midiProgramChange", 1, nullptr);
    if (const auto mapping = midiLearn.toXml())
        state.appendChild (juce::ValueTree::fromXml (*mapping), nullptr);
    if (const auto scale = tuning.toXml())
        state.appendChild (juce::ValueTree::fromXml (*scale), nullptr);
    if (const auto memory = patternMemoryToXml (patternMemory.content(), patternKeys.settings()))
        state.appendChild (juce::ValueTree::fromXml (*memory), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MorvelOneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // A program change asked for before the restore never lands after it.
    controlThread.store (std::this_thread::get_id());
    waitingProgram.cancel();
    applyingThread.store (std::this_thread::get_id());

    auto state = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (state);
    // The added children live here, not in the parameter tree, which would carry stale copies on.
    for (const auto* tag : {MidiLearn::xmlTag, LoadedTuning::xmlTag, patternMemoryXmlTag})
        state.removeChild (state.getChildWithName (tag), nullptr);
    parameters.replaceState (state);
    settleParametersOnTheirValues (parameters);
    midiLearn.restoreFromXml (xml->getChildByName (MidiLearn::xmlTag));
    tuning.restoreFromXml (xml->getChildByName (LoadedTuning::xmlTag));
    midiProgramChange.setEnabled (leadingInteger (state.getProperty ("midiProgramChange", 0).toString()) ==
                                  1);

    presetManager.setCurrentIndex (leadingInteger (state.getProperty ("presetIndex", 0).toString()));
    restoredProgram.store (presetManager.getCurrentIndex());
    restorePatternMemory (xml->getChildByName (patternMemoryXmlTag));
    patternFromString (acidPattern, state.getProperty ("pattern", "").toString().toStdString());
    presetManager.setKeepPattern (leadingInteger (state.getProperty ("keepPattern", 0).toString()) != 0);

    announceEveryParameter (*this);
    if (programValuesQueued.load())
        announceAtNextBlock.store (true);
    applyingThread.store (std::thread::id{});
}
} // namespace morvel
