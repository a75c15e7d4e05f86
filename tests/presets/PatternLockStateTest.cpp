// The keep-pattern lock in the plug-in state: an attribute added only while the lock is on, so states
// without it are what earlier releases wrote, and what earlier releases read ignores it.
#include "PresetTestSupport.h"
#include "presets/FactoryData.h"

using namespace morvel;

namespace
{
using PatternLockState = ProcessorWithScratchBank;

juce::MemoryBlock stateOf (MorvelOneAudioProcessor& processor)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    return data;
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& data)
{
    return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
}

void restore (MorvelOneAudioProcessor& processor, const juce::MemoryBlock& data)
{
    processor.setStateInformation (data.getData(), (int) data.getSize());
}

/** What a restore may change, lock aside. */
std::vector<std::string> everythingElse (MorvelOneAudioProcessor& processor)
{
    std::vector<std::string> values{std::to_string (processor.getCurrentProgram()),
                                    patternToString (processor.acidPattern)};
    for (const auto& spec : paramSpecs())
        values.push_back (spec.id + std::string ("=") + std::to_string (parameterValue (processor, spec.id)));
    return values;
}
} // namespace

TEST_F (PatternLockState, OnlyALockedStateCarriesTheAttribute)
{
    processor->setCurrentProgram (14);
    const auto unlocked = stateOf (*processor);
    EXPECT_FALSE (xmlOf (unlocked)->hasAttribute ("keepPattern"));
    EXPECT_EQ (xmlOf (unlocked)->getNumAttributes(), 3); // presetIndex, pattern, stateVersion as before

    processor->presetManager.setKeepPattern (true);
    const auto locked = stateOf (*processor);
    EXPECT_EQ (xmlOf (locked)->getStringAttribute ("keepPattern"), "1");

    // Without the attribute the locked state is the unlocked one, byte for byte.
    auto stripped = xmlOf (locked);
    stripped->removeAttribute ("keepPattern");
    juce::MemoryBlock strippedBlob;
    juce::AudioProcessor::copyXmlToBinary (*stripped, strippedBlob);
    EXPECT_EQ (strippedBlob, unlocked);

    // Turning the lock off again drops the attribute, also after a locked state was restored.
    restore (*processor, locked);
    processor->presetManager.setKeepPattern (false);
    EXPECT_EQ (stateOf (*processor), unlocked);
}

TEST_F (PatternLockState, LocksComeBackAndOlderStatesLoadUnlocked)
{
    processor->presetManager.setKeepPattern (true);
    const auto locked = stateOf (*processor);
    const auto fresh = freshInstance();
    restore (*fresh, locked);
    EXPECT_TRUE (fresh->presetManager.keepsPattern());

    processor->presetManager.setKeepPattern (false);
    const auto older = stateOf (*processor); // what earlier releases wrote
    restore (*fresh, older);
    EXPECT_FALSE (fresh->presetManager.keepsPattern());
}

TEST_F (PatternLockState, TheAttributeChangesNothingElseARestoreDoes)
{
    // An earlier release reads the parameter tree, the program number and the pattern and ignores other
    // root attributes; a locked state gives it exactly what the unlocked one does.
    processor->setCurrentProgram (30);
    processor->acidPattern.store (stockPattern (7));
    const auto unlocked = stateOf (*processor);
    processor->presetManager.setKeepPattern (true);
    auto lockedXml = xmlOf (stateOf (*processor));
    lockedXml->setAttribute ("someLaterAttribute", "x"); // and one a later release may add
    juce::MemoryBlock locked;
    juce::AudioProcessor::copyXmlToBinary (*lockedXml, locked);

    const auto a = freshInstance();
    const auto b = freshInstance();
    restore (*a, unlocked);
    restore (*b, locked);
    EXPECT_EQ (everythingElse (*a), everythingElse (*b));
    EXPECT_EQ (patternToString (b->acidPattern), patternText (stockPattern (7)));
}
