// What a restored state keeps beyond what this release knows is bounded: a newer release's attributes and
// children survive a round trip through this one up to the limits, a state stuffed past them keeps only
// the first ones (so a save never grows with it), and the added children appear once, the first one.

#include "../support/MidiLearnInsideView.h"
#include "../support/UniqueScratchFolder.h"
#include "../tuning/TuningFixtures.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// The position comes from subtracting pointers into the one spec table, so the id must exist
// there; a null result from the lookup would make the subtraction meaningless.
int row (const char* id)
{
    return (int) (findParamSpec (id) - paramSpecs().data());
}

// Builds a state block by hand around any text: a fixed leading word, a length, the UTF-8 text and
// a closing zero byte. The length counts that zero, so 10 bytes of text give a length of 11 and a
// block of 4 + 4 + 11 = 19 bytes.
juce::MemoryBlock blobOf (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
    out << xml;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock stateOf (MorvelOneAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Goes through the same block a host would store, so the checks see what was really saved. The
// result is null when the block does not read as a state.
std::unique_ptr<juce::XmlElement> savedXml (MorvelOneAudioProcessor& processor)
{
    const auto blob = stateOf (processor);
    return readStateXml (blob.getData(), (int) blob.getSize());
}

void restore (MorvelOneAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Counts direct children only; a tag nested deeper is not seen.
int childrenNamed (const juce::XmlElement& xml, const char* tag)
{
    int count = 0;
    for (const auto* child : xml.getChildIterator())
        count += child->hasTagName (tag) ? 1 : 0;
    return count;
}

// Each test gets a fresh fixture, so no restore carries over to the next test. The members are
// built in this order: the framework before the processor that relies on it, and the folder before
// the processor that is given it.
struct StateBounds : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder = uniqueScratchFolder ("morvel-state-bounds");
    MorvelOneAudioProcessor processor{folder};
    ~StateBounds() override { folder.deleteRecursively(); }

    /** This processor's own state text with extra root attributes and children added. */
    juce::String stateWith (const juce::String& attributes, const juce::String& children)
    {
        auto text = savedXml (processor)->toString (juce::XmlElement::TextFormat().singleLine());
        // The extra attributes go in front of the root's own ones, so a reader meets them first.
        // The match includes the space after the tag, which relies on the root having at least one
        // attribute.
        text = text.replaceFirstOccurrenceOf ("<PARAMETERS ", "<PARAMETERS " + attributes + " ");
        // The extra children go after all the children the processor saved itself.
        return text.replace ("</PARAMETERS>", children + "</PARAMETERS>");
    }
};
} // namespace

TEST_F (StateBounds, AHundredThousandUnknownAttributesKeepTheFirstAndTheStateStaysThatSize)
{
    std::string attributes; // the framework's string grows by copying: this one doubles
    for (int i = 0; i < 100000; ++i)
        attributes += "x" + std::to_string (i) + "=\"" + std::to_string (i) + "\" ";
    // Must come before stateWith, which takes the processor's text as it is at that moment; this
    // is how 0.25 gets into the block.
    processor.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.25f);
    const auto blob = blobOf (stateWith (juce::String (attributes), {}));

    // A second processor, so the cutoff checked below can only have come from the block.
    MorvelOneAudioProcessor restored{folder};
    restore (restored, blob);
    EXPECT_FLOAT_EQ (restored.parameters.getParameter ("cutoff")->getValue(), 0.25f);

    const auto saved = savedXml (restored);
    ASSERT_NE (saved, nullptr);
    int unknown = 0;
    for (int i = 0; i < saved->getNumAttributes(); ++i)
        if (saved->getAttributeName (i).startsWith ("x"))
        {
            // The running count doubles as the expected name: x0, x1, x2 and so on, so a gap or a
            // swap fails here even if the total is right.
            EXPECT_EQ (saved->getAttributeName (i), "x" + juce::String (unknown))
                << "the first ones, in order";
            ++unknown;
        }
    EXPECT_EQ (unknown, UnknownStateLimits::rootAttributes);
    // The state's own attribute stands behind the hundred thousand in the text, and must still be
    // read after their limit is reached.
    EXPECT_EQ (saved->getStringAttribute ("stateVersion"), "1");

    // Saved again, the state is what it was: nothing grows or is lost.
    MorvelOneAudioProcessor again{folder};
    restore (again, stateOf (restored));
    EXPECT_EQ (stateOf (again), stateOf (restored));
}

TEST_F (StateBounds, ANewerReleasesDataSurvivesARoundTripWithinTheLimits)
{
    // Two kinds of unknown data: a tag with nested children of its own, and a known tag whose id
    // no parameter here has.
    const juce::String future = "<FUTURE mode=\"2\"><STEP n=\"1\"/><STEP n=\"2\"/></FUTURE>"
                                "<PARAM id=\"new_knob\" value=\"0.75\"/>";
    restore (processor, blobOf (stateWith ("futureFlag=\"on\"", future)));
    const auto saved = savedXml (processor);
    EXPECT_EQ (saved->getStringAttribute ("futureFlag"), "on");
    ASSERT_NE (saved->getChildByName ("FUTURE"), nullptr);
    // Cutting the text before the PARAM leaves FUTURE as the single root that parseXML needs. The
    // false asks for the same attribute order too.
    EXPECT_TRUE (saved->getChildByName ("FUTURE")->isEquivalentTo (
        juce::parseXML (future.upToFirstOccurrenceOf ("<PARAM", false, false)).get(), false));
    EXPECT_NE (saved->getChildByAttribute ("id", "new_knob"), nullptr);

    // And a state of this release, read by this release's reader, is the same state again.
    MorvelOneAudioProcessor fresh{folder};
    restore (fresh, stateOf (processor));
    // The unknown data restored above is part of processor's state, so equal blocks mean it
    // survived a second trip as well.
    EXPECT_EQ (stateOf (fresh), stateOf (processor));
}

TEST_F (StateBounds, UnknownChildrenAreKeptUpToTheirLimits)
{
    std::string extras;
    for (int i = 0; i < 1000; ++i)
        extras += "<EXTRA n=\"" + std::to_string (i) + "\"/>";
    const juce::String many (extras);
    juce::String wide = "<WIDE";
    // One attribute more than the limit: with a limit of 8 this would write a0 to a8, nine in all.
    for (int i = 0; i < UnknownStateLimits::attributesPerElement + 1; ++i)
        wide << " a" << i << "=\"1\"";
    wide << "/>";
    // The text alone is as long as the whole byte allowance, so the element with its tag and
    // quotes is over it.
    const auto big =
        "<BIG text=\"" + juce::String::repeatedString ("b", UnknownStateLimits::childBytes) + "\"/>";

    // The order matters: SMALL would fit by itself, and is refused only because BIG stands before
    // it.
    restore (processor, blobOf (stateWith ({}, wide + big + "<SMALL/>" + many)));
    const auto saved = savedXml (processor);
    EXPECT_EQ (childrenNamed (*saved, "WIDE"), 0) << "an element with too many attributes";
    EXPECT_EQ (childrenNamed (*saved, "BIG"), 0) << "beyond the bytes";
    EXPECT_EQ (childrenNamed (*saved, "SMALL"), 0) << "after the bytes ran out, nothing more";
    EXPECT_EQ (childrenNamed (*saved, "EXTRA"), 0);

    // The same processor again, without the oversized elements: the allowance starts afresh with
    // each restore.
    restore (processor, blobOf (stateWith ({}, "<SMALL/>" + many)));
    const auto second = savedXml (processor);
    EXPECT_EQ (childrenNamed (*second, "SMALL"), 1);
    // SMALL comes first and takes one of the places, which leaves one fewer for the EXTRA
    // elements.
    EXPECT_EQ (childrenNamed (*second, "EXTRA"), UnknownStateLimits::children - 1);
    EXPECT_EQ (childrenNamed (*second, "PARAM"), (int) paramSpecs().size()) << "every parameter is kept";
}

TEST_F (StateBounds, DuplicateAddedChildrenKeepTheFirstAndAreSavedOnce)
{
    // Building the element through XmlElement escapes the line breaks and quotes in the scale's
    // text. The header is left out because an XML declaration may not stand in the middle of a
    // document.
    const auto scale = [] (const std::string& scl, const char* name)
    {
        juce::XmlElement element (LoadedTuning::xmlTag);
        element.setAttribute ("name", name);
        element.setAttribute ("scl", juce::String (scl));
        return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    };
    // The two copies of each child disagree, so the checks can tell which one was kept.
    const juce::String children = "<MIDI_LEARN><CC number=\"74\" param=\"cutoff\"/></MIDI_LEARN>"
                                  "<MIDI_LEARN><CC number=\"74\" param=\"resonance\"/></MIDI_LEARN>" +
                                  scale (tuning_fixtures::justDiatonic7, "first") +
                                  scale (tuning_fixtures::justMajor12, "second");
    restore (processor, blobOf (stateWith ({}, children)));
    EXPECT_EQ (MidiLearnInsideView::parameterOf (processor.midiLearn, 74), row ("cutoff"));
    EXPECT_EQ (processor.tuning.name(), "first");

    const auto saved = savedXml (processor);
    EXPECT_EQ (childrenNamed (*saved, MidiLearn::xmlTag), 1);
    EXPECT_EQ (childrenNamed (*saved, LoadedTuning::xmlTag), 1);

    // Restored from its own save, the mapping and the tuning stay: nothing flips.
    for (int round = 0; round < 2; ++round)
    {
        // Each round passes the state to a new processor and back, so the two rounds make four
        // restores in a row. A reader and writer that disagreed about which copy counts would show
        // up as a change along the way.
        MorvelOneAudioProcessor next{folder};
        restore (next, stateOf (processor));
        EXPECT_EQ (MidiLearnInsideView::parameterOf (next.midiLearn, 74), row ("cutoff"));
        EXPECT_EQ (next.tuning.name(), "first");
        restore (processor, stateOf (next));
    }
}

TEST_F (StateBounds, ATuningThatDoesNotReadIsDroppedWithAWarning)
{
    restore (processor, blobOf (stateWith ({}, "<TUNING name=\"bad\" scl=\"not a scale\"/>")));
    EXPECT_FALSE (processor.tuning.isLoaded());
    const auto warnings = processor.lastRestoreWarnings();
    ASSERT_EQ (warnings.size(), 1);
    // Only the start and end of the message are fixed; the reason between the brackets may be
    // worded freely.
    EXPECT_TRUE (warnings[0].startsWith ("the state's tuning does not read (")) << warnings[0];
    EXPECT_TRUE (warnings[0].endsWith ("): it plays in 12-TET")) << warnings[0];

    restore (processor, blobOf (stateWith ({}, {})));
    EXPECT_TRUE (processor.lastRestoreWarnings().isEmpty()) << "a later restore has its own";
}
