#include "MorvelOneAudioProcessor.h"

#include "../params/TextNumbers.h"
#include "HostParameterSync.h"
#include "StateBlob.h"
#include "mpe/MpeOptions.h"
#include "patterns/PatternMemoryState.h"

#include <algorithm>
#include <cmath>

namespace morvel
{
namespace
{
/** A parameter value that is not a finite number in full ("nan", "inf", 1e39, "0.5x") must never reach
    a parameter; its child is dropped, so the parameter tree treats it as missing (its default), as the
    user bank does with such a value. */
void dropMalformedValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);
        if (!child.hasProperty ("value"))
            continue;
        const auto value = strictFiniteFloat (child.getProperty ("value").toString());
        if (!value)
        {
            state.removeChild (i, nullptr);
            continue;
        }
        // A value outside its range is limited to it before the tree reads it (as the parameter would).
        if (parameters.getParameter (child.getProperty ("id").toString()) != nullptr)
        {
            const auto& range = parameters.getParameterRange (child.getProperty ("id").toString());
            if (const auto limited = juce::jlimit (range.start, range.end, *value); limited != *value)
                child.setProperty ("value", limited, nullptr);
        }
    }
}

/** An on/off attribute: exactly what the writer writes ("1"), or off. */
bool flagIsOn (const juce::ValueTree& state, const char* name)
{
    return strictOnOff (state.getProperty (name).toString()).value_or (false);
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
        programChanger.applyWaitingRequest();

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
    mpeOptions.writeTo (state);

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
    const auto dropped = programChanger.beginRestore();

    // The added children live here, not in the parameter tree, which would carry stale copies on (and
    // save a second one ahead of ours): every one of them is left out, the first is applied.
    auto state = stateTreeFromXml (
        *xml, [this] (const juce::String& id) { return parameters.getParameter (id) != nullptr; },
        {"presetIndex", "pattern", "stateVersion", "keepPattern", "midiProgramChange",
         MpeOptions::modeAttribute},
        {MidiLearn::xmlTag, LoadedTuning::xmlTag, patternMemoryXmlTag, MpeOptions::xmlTag});
    dropMalformedValues (state, parameters);
    parameters.replaceState (state);
    settleParametersOnTheirValues (parameters);
    midiLearn.restoreFromXml (xml->getChildByName (MidiLearn::xmlTag));
    juce::StringArray warnings;
    if (const auto problem = tuning.restoreFromXml (xml->getChildByName (LoadedTuning::xmlTag));
        problem.isNotEmpty())
        warnings.add ("the state's tuning does not read (" + problem + "): it plays in 12-TET");
    midiProgramChange.setEnabled (flagIsOn (state, "midiProgramChange"));
    mpeOptions.restoreFrom (state, xml->getChildByName (MpeOptions::xmlTag));

    // A program number that is not a whole number is no program: the default, program 0.
    programChanger.restoreProgramNumber (
        strictWholeNumber (state.getProperty ("presetIndex").toString()).value_or (0));
    restorePatternMemory (xml->getChildByName (patternMemoryXmlTag));
    patternFromString (acidPattern, state.getProperty ("pattern", "").toString().toStdString());
    presetManager.setKeepPattern (flagIsOn (state, "keepPattern"));
    {
        const std::lock_guard<std::mutex> guard (restoreWarningsLock);
        restoreWarnings = warnings;
    }

    programChanger.finishRestore (dropped);
}
juce::StringArray MorvelOneAudioProcessor::lastRestoreWarnings() const
{
    const std::lock_guard<std::mutex> guard (restoreWarningsLock);
    return restoreWarnings;
}
} // namespace morvel
