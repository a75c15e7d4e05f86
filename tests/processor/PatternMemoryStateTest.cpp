// The pattern memory in the plug-in state: an added child element beside the "pattern" attribute, which
// keeps the playing slot so that releases without the memory load the sound; states of earlier releases
// load with A1 = their pattern and sound as before; selection keys through processBlock.

#include "processor/patterns/PatternMemoryState.h"
#include "../support/UniqueScratchFolder.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
juce::MemoryBlock stateOf (MorvelOneAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Undoes the binary wrapping JUCE puts around a plug-in state, so a test can look at the XML or
// change it. The result is null if the data is not such a state.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

void restore (MorvelOneAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Sets a parameter by its real value. The host call takes a position from 0 to 1, so the value
// first goes through the parameter's own range.
void setParameter (MorvelOneAudioProcessor& processor, const char* id, float value)
{
    processor.parameters.getParameter (id)->setValueNotifyingHost (
        processor.parameters.getParameterRange (id).convertTo0to1 (value));
}

// Makes a pattern that can be recognised by its seed and stays within the limits: flags 0 to 7 and
// semitones -24 to 24 for seeds from zero up. Seed 3 starts with flags 3 and 15 - 24 = -9
// semitones, then flags 4 and -6.
PatternBytes patternWith (int seed)
{
    PatternBytes bytes;
    for (size_t k = 0; k < 16; ++k)
    {
        bytes.stepFlags[k] = (uint8_t) ((seed + (int) k) % 8);
        bytes.stepSemis[k] = (int8_t) ((seed * 5 + (int) k * 3) % 49 - 24);
    }
    return bytes;
}

// Fills the memory so that neighbouring slots differ, which makes a mixed-up index visible. Slot
// 37, the playing one, gets the pattern of seed 38, length 16 - 5 = 11 and a chance of 37 on its
// step 5, counted from 0.
PatternMemoryContent everySlotInUse()
{
    PatternMemoryContent content;
    for (int s = 0; s < numPatternSlots; ++s)
    {
        content.steps[(size_t) s] = patternWith (s + 1);
        content.lengths[(size_t) s] = (uint8_t) (16 - s % 16);
        content.chances[(size_t) s][(size_t) (s % 16)] = (uint8_t) (s % 100);
    }
    content.chain.count = 64;
    // 11 and 64 have no common factor, so the 64 entries visit 64 different slots, 0, 11, 22, 33,
    // 44, 55, 2 and so on, and a wrong order in the chain cannot go unnoticed.
    for (int i = 0; i < 64; ++i)
        content.chain.slots[(size_t) i] = (uint8_t) ((i * 11) % 64);
    content.chainOn = true;
    content.playing = 37;
    return content;
}

/** Renders a phrase with the arpeggiator and pattern on, free-running, block by block. */
std::vector<float> render (MorvelOneAudioProcessor& processor,
                           const std::vector<std::pair<int, juce::MidiMessage>>& midi, int totalSamples,
                           int blockSize = 256)
{
    processor.prepareToPlay (44100.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> out;
    juce::MidiBuffer blockMidi;
    // Whole blocks are rendered, so the output can run past totalSamples: 90000 at 256 per block
    // gives 352 blocks, or 90112 samples. Message times are counted from the start of the phrase
    // and are made relative to the block here.
    for (int start = 0; start < totalSamples; start += blockSize)
    {
        blockMidi.clear();
        for (const auto& [at, message] : midi)
            if (at >= start && at < start + blockSize)
                blockMidi.addEvent (message, at - start);
        processor.processBlock (buffer, blockMidi);
        // Left and then right for each block, not interleaved. That is enough for comparing two
        // renders, as long as both use the same block size.
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
    }
    return out;
}

// The members are destroyed in reverse order after the destructor body, so JUCE is still running
// while the folder is deleted. The processors are locals of the test bodies and are gone by then.
struct PatternMemoryState : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder = uniqueScratchFolder ("morvel-pattern-memory-state");
    ~PatternMemoryState() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (PatternMemoryState, AnUnusedMemoryAddsNothingToTheState)
{
    MorvelOneAudioProcessor processor{folder};
    processor.setCurrentProgram (21);
    const auto xml = xmlOf (stateOf (processor));
    // A memory holding nothing beyond the playing pattern must leave the state in its old form,
    // without the child element and with the same three attributes.
    EXPECT_EQ (xml->getChildByName (patternMemoryXmlTag), nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 3);
}

TEST_F (PatternMemoryState, AnOldStateLoadsWithA1AsItsPatternAndSoundsAsBefore)
{
    // Today's state: no element; its pattern attribute is the sound.
    MorvelOneAudioProcessor old{folder};
    old.setCurrentProgram (9);
    setParameter (old, "arp_on", 1.0f);
    setParameter (old, "arp_pattern", 1.0f);
    old.acidPattern.store (patternWith (3));
    const auto oldState = stateOf (old);
    ASSERT_EQ (xmlOf (oldState)->getChildByName (patternMemoryXmlTag), nullptr);

    // An instance whose memory is in full use loads it: A1 plays the state's pattern, the rest is empty.
    MorvelOneAudioProcessor loaded{folder};
    // Fills the memory and changes the key settings first, so that anything the old state fails to
    // reset shows up in the comparison below.
    loaded.patternMemory.replaceContent (everySlotInUse());
    loaded.patternKeys.setSettings ({true, 40, 7});
    restore (loaded, oldState);
    const auto content = loaded.patternMemory.content();
    // A default content with only slot 0 set: the chain, lengths, chances and playing slot must
    // all be back at their defaults, not just the patterns.
    PatternMemoryContent expected;
    expected.steps[0] = patternWith (3);
    EXPECT_TRUE (content == expected);
    EXPECT_TRUE (loaded.patternKeys.settings() == PatternKeySettings{});

    // The same samples as the arpeggiator without any memory, as every earlier release played it.
    MorvelOneAudioProcessor today{folder};
    restore (today, oldState);
    // Takes the memory away from the engine after the restore, so this instance plays the single
    // pattern and serves as the reference for the render.
    today.engine.setPatternMemory (nullptr);
    std::vector<std::pair<int, juce::MidiMessage>> phrase{
        {100, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100)},
        {30000, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90)},
        {70000, juce::MidiMessage::noteOff (1, 48)}};
    const auto withMemory = render (loaded, phrase, 90000);
    EXPECT_EQ (withMemory, render (today, phrase, 90000));
    // Two silent renders would also be equal, so this makes sure the phrase really sounded.
    EXPECT_GT (*std::max_element (withMemory.begin(), withMemory.end()), 0.01f);
}

TEST_F (PatternMemoryState, SixtyFourSlotsAChainAndTheKeysRoundTrip)
{
    MorvelOneAudioProcessor saved{folder};
    const auto content = everySlotInUse();
    saved.patternMemory.replaceContent (content);
    saved.patternKeys.setSettings ({true, 24, 20});
    const auto blob = stateOf (saved);

    // The attribute keeps the playing slot (D6), which is what a release without the memory plays.
    const auto xml = xmlOf (blob);
    // Passes slot 37 through an AcidPattern because the attribute's text is made from that type.
    AcidPattern playing;
    playing.store (content.steps[37]);
    EXPECT_EQ (xml->getStringAttribute ("pattern"), juce::String (patternToString (playing)));
    ASSERT_NE (xml->getChildByName (patternMemoryXmlTag), nullptr);
    // Slots are named by a bank letter and a number from 1 to 16: 37 = 2 * 16 + 5, which is the
    // third bank and its sixth slot, C6.
    EXPECT_EQ (xml->getChildByName (patternMemoryXmlTag)->getStringAttribute ("playing"), "C6");

    MorvelOneAudioProcessor restored{folder};
    restore (restored, blob);
    EXPECT_TRUE (restored.patternMemory.content() == content);
    EXPECT_TRUE (restored.patternMemory.chainOn());
    EXPECT_TRUE ((restored.patternKeys.settings() == PatternKeySettings{true, 24, 20}));
    // The pattern the editor and the host state share must follow the playing slot, not slot 0.
    EXPECT_EQ (restored.acidPattern.load(), content.steps[37]);

    // And a second save is the same state.
    EXPECT_EQ (stateOf (restored), blob);
}

TEST_F (PatternMemoryState, TheElementsFormat)
{
    MorvelOneAudioProcessor processor{folder};
    PatternMemoryContent content;
    // Slot 20 is 16 + 4, so it is named B5. The fills below clear the seeded pattern and leave one
    // step with flags and -5 semitones, written as "3:-5".
    content.steps[20] = patternWith (0);
    content.steps[20].stepFlags.fill (0);
    content.steps[20].stepFlags[0] = StepFlag::Gate | StepFlag::Accent;
    content.steps[20].stepSemis.fill (0);
    content.steps[20].stepSemis[0] = -5;
    content.lengths[0] = 7;
    content.chances[0][2] = 50;
    parsePatternChain ("A1 B5 B5", content.chain);
    content.chainOn = true;
    // Default key settings are passed, and the expected text has no key attributes: what is at its
    // default is left out. In the same way A1 has no steps because its pattern is empty, and B5
    // has no length or chance.
    const auto element = patternMemoryToXml (content, {});
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (
        element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        "<PATTERN_MEMORY playing=\"A1\" chain=\"A1 B5 B5\" chainOn=\"1\">"
        "<SLOT name=\"A1\" length=\"7\" "
        "chance=\"100;100;50;100;100;100;100;100;100;100;100;100;100;100;100;100\"/>"
        "<SLOT name=\"B5\" steps=\"3:-5;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0\"/>"
        "</PATTERN_MEMORY>");
}

TEST_F (PatternMemoryState, ThePatternAttributeWinsOverAStaleCopyOfThePlayingSlot)
{
    // A release without the memory carries the element on unchanged while it edits the pattern.
    MorvelOneAudioProcessor saved{folder};
    auto content = everySlotInUse();
    saved.patternMemory.replaceContent (content);
    // At this point both the element and the attribute hold seed 38 for slot 37. Only the
    // attribute is changed below, which leaves the element's copy behind.
    auto xml = xmlOf (stateOf (saved));
    AcidPattern edited;
    edited.store (patternWith (50));
    xml->setAttribute ("pattern", juce::String (patternToString (edited)));

    MorvelOneAudioProcessor restored{folder};
    restore (restored, blobOf (*xml));
    // Just the steps of the playing slot come from the attribute; its length and chances, and the
    // other slots, still come from the element.
    content.steps[37] = patternWith (50);
    EXPECT_TRUE (restored.patternMemory.content() == content);
}

TEST_F (PatternMemoryState, AMalformedElementChangesNoSlotWhileTheRestLoads)
{
    MorvelOneAudioProcessor saved{folder};
    saved.patternMemory.replaceContent (everySlotInUse());
    setParameter (saved, "cutoff", 700.0f);
    const auto good = xmlOf (stateOf (saved));

    // Each entry breaks one rule of the format in an otherwise good element. The child indexes
    // rely on the saved memory using its first slots, so that child 0 is A1. E1 is refused because
    // the banks end at D, and renaming child 4 after child 5 makes one slot appear twice.
    const std::vector<std::pair<const char*, std::function<void (juce::XmlElement&)>>> damages{
        {"no playing slot", [] (juce::XmlElement& e) { e.removeAttribute ("playing"); }},
        {"playing E1", [] (juce::XmlElement& e) { e.setAttribute ("playing", "E1"); }},
        {"chain with a bad name", [] (juce::XmlElement& e) { e.setAttribute ("chain", "A1 A99"); }},
        {"empty chain", [] (juce::XmlElement& e) { e.setAttribute ("chain", ""); }},
        {"chainOn 2", [] (juce::XmlElement& e) { e.setAttribute ("chainOn", "2"); }},
        {"keys yes", [] (juce::XmlElement& e) { e.setAttribute ("keys", "yes"); }},
        {"lowest key 120", [] (juce::XmlElement& e) { e.setAttribute ("lowestKey", "120"); }},
        {"length 0", [] (juce::XmlElement& e) { e.getChildElement (0)->setAttribute ("length", "0"); }},
        {"length 17", [] (juce::XmlElement& e) { e.getChildElement (1)->setAttribute ("length", "17"); }},
        {"length -3", [] (juce::XmlElement& e) { e.getChildElement (1)->setAttribute ("length", "-3"); }},
        {"length 1.5", [] (juce::XmlElement& e) { e.getChildElement (1)->setAttribute ("length", "1.5"); }},
        {"fifteen chances", [] (juce::XmlElement& e)
         { e.getChildElement (2)->setAttribute ("chance", "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15"); }},
        {"a chance of 101", [] (juce::XmlElement& e)
         { e.getChildElement (2)->setAttribute ("chance", "101;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16"); }},
        {"steps of fifteen items",
         [] (juce::XmlElement& e)
         {
             e.getChildElement (3)->setAttribute (
                 "steps", "1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0");
         }},
        {"a slot twice",
         [] (juce::XmlElement& e) {
             e.getChildElement (4)->setAttribute ("name", e.getChildElement (5)->getStringAttribute ("name"));
         }},
        {"a slot without a name",
         [] (juce::XmlElement& e) { e.getChildElement (4)->removeAttribute ("name"); }},
    };
    for (const auto& [what, damage] : damages)
    {
        // Works on a fresh copy, so the damages do not add up and a failure belongs to the one
        // named in the message.
        auto xml = std::make_unique<juce::XmlElement> (*good);
        damage (*xml->getChildByName (patternMemoryXmlTag));
        MorvelOneAudioProcessor restored{folder};
        // Content unlike both the saved one and the default, so a partial load and a reset to
        // defaults are each told apart from leaving the memory alone.
        PatternMemoryContent before;
        before.steps[5] = patternWith (99);
        before.playing = 2;
        before.lengths[2] = 5;
        restored.patternMemory.replaceContent (before);
        restore (restored, blobOf (*xml));
        // The pattern attribute still goes into the playing slot, as in every release.
        auto expected = before;
        // The saved state was playing slot 37, whose pattern has seed 38. It lands in slot 2,
        // which this instance is playing, because the element's own playing slot was refused with
        // the rest; the length of 5 set above stays.
        expected.steps[2] = patternWith (38);
        EXPECT_TRUE (restored.patternMemory.content() == expected) << what;
        // The cutoff has passed through the 0 to 1 range and back, so it is compared with a
        // tolerance. It proves that a bad element does not stop the parameters from loading.
        EXPECT_NEAR (restored.parameters.getRawParameterValue ("cutoff")->load(), 700.0f, 0.5f) << what;
    }
}

TEST_F (PatternMemoryState, AProgramChangeLoadsItsPatternIntoThePlayingSlotUnlessLocked)
{
    MorvelOneAudioProcessor processor{folder};
    processor.patternMemory.replaceContent (everySlotInUse());
    processor.setCurrentProgram (12);
    const auto program = processor.presetManager.getPreset (12).pattern;
    auto content = everySlotInUse();
    // The program replaces the steps of slot 37 and puts its length back from 11 to 16 and its
    // chances to 100, since the old values belonged to the old pattern. The chain and the other
    // slots stay as they were.
    content.steps[37] = program;
    content.lengths[37] = 16;
    content.chances[37].fill (100);
    EXPECT_TRUE (processor.patternMemory.content() == content);

    // With the pattern kept, program 13 must leave the memory exactly as program 12 left it.
    processor.presetManager.setKeepPattern (true);
    processor.setCurrentProgram (13);
    EXPECT_TRUE (processor.patternMemory.content() == content);
}

TEST_F (PatternMemoryState, SelectionKeysChooseSlotsInTimeAndDoNotPlay)
{
    MorvelOneAudioProcessor processor{folder};
    setParameter (processor, "arp_on", 1.0f);
    setParameter (processor, "arp_pattern", 1.0f);
    setParameter (processor, "arp_bpm", 105.0f); // a 1/16 step is 6300 samples at 44100 Hz
    setParameter (processor, "arp_rate", 3.0f);
    PatternBytes plain, up, down;
    plain.stepFlags.fill (StepFlag::Gate);
    up = plain;
    up.stepSemis.fill (5);
    down = plain;
    down.stepSemis.fill (-7);
    processor.patternMemory.storeSlotSteps (0, plain);
    processor.patternMemory.storeSlotSteps (2, up);    // A3: key 2
    processor.patternMemory.storeSlotSteps (21, down); // B6: key 5 after the bank controller's 1
    // Selection on, lowest key 0 and bank controller 102. The slot is bank * 16 + key - lowest
    // key, so after controller value 1, key 5 gives 16 + 5 = 21.
    processor.patternKeys.setSettings ({true, 0, 102});

    // Key 2 on the same tick as the first played key: the phrase starts with A3. The bank controller and
    // key 5 in mid-pattern queue B6 for step 16.
    const int step = 6300;
    // Step 5 starts at 1000 + 5 * 6300 = 32500, so the last two messages arrive just inside it.
    // The change must wait until the 16 steps are over, at sample 101800.
    std::vector<std::pair<int, juce::MidiMessage>> midi{
        {1000, juce::MidiMessage::noteOn (1, 2, (juce::uint8) 100)},
        {1000, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100)},
        {1010, juce::MidiMessage::noteOff (1, 2)},
        {1000 + 5 * step + 10, juce::MidiMessage::controllerEvent (1, 102, 1)},
        {1000 + 5 * step + 20, juce::MidiMessage::noteOn (1, 5, (juce::uint8) 100)},
    };
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer blockMidi;
    std::vector<std::pair<int, int>> starts; // (sample, note)
    for (int start = 0; start < 20 * step; start += 512)
    {
        blockMidi.clear();
        for (const auto& [at, message] : midi)
            if (at >= start && at < start + 512)
                blockMidi.addEvent (message, at - start);
        processor.processBlock (buffer, blockMidi);
        // The engine lists the events of the latest block only, so they are collected after each
        // call. Offsets count from the start of the block and are moved to the phrase's time.
        for (const auto& e : processor.engine.lastBlockEvents())
            if (e.kind == NoteEventKind::NoteOn)
                starts.push_back ({start + e.sampleOffset, e.number});
    }
    // Exactly 20 steps fit: the last block ends at sample 126464, step 19 starts at 120700 and
    // step 20 would start at 127000. A selection key that sounded as a note would raise the count.
    ASSERT_EQ (starts.size(), 20u);
    for (size_t i = 0; i < starts.size(); ++i)
    {
        EXPECT_NEAR (starts[i].first, 1000 + (int) i * step, 1) << i;
        // Played note 48 becomes 48 + 5 = 53 through A3 for the first 16 steps and 48 - 7 = 41
        // through B6 after that. Note 48 on its own would mean that slot 0 was played.
        EXPECT_EQ (starts[i].second, i < 16 ? 53 : 41) << i;
    }
    EXPECT_EQ (processor.patternMemory.playingSlot(), 21);
}

namespace
{
// A host that is always playing at a fixed tempo. It does not move by itself: the test must
// advance samplePosition after each block, so that getPosition gives the position of the block's
// first sample.
class SyncedPlayHead : public juce::AudioPlayHead
{
public:
    juce::int64 samplePosition = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeInSamples (samplePosition);
        // 120 BPM at 32768 Hz: 2^-14 beats per sample, so every position is exact in any block.
        info.setPpqPosition (3.0 + (double) samplePosition / 16384.0); // the host starts at beat 3
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace

TEST_F (PatternMemoryState, SelectionKeysGiveTheSameNotesInAnyBlockSizeUnderHostSync)
{
    std::vector<std::vector<std::pair<juce::int64, int>>> runs;
    // The sizes run from a few samples to the whole phrase in one block. At 7, the selections at
    // 30001 and 30005 fall into different blocks; at the larger sizes they share one.
    for (const int blockSize : {7, 512, 8192, 200000})
    {
        MorvelOneAudioProcessor processor{folder};
        setParameter (processor, "arp_on", 1.0f);
        setParameter (processor, "arp_pattern", 1.0f);
        setParameter (processor, "arp_sync", 1.0f);
        setParameter (processor, "arp_rate", 3.0f);
        for (int slot = 0; slot < 20; ++slot)
        {
            PatternBytes steps;
            steps.stepFlags.fill (StepFlag::Gate);
            // Each slot has its own transposition, slot - 10, so a note tells which slot played
            // it. The lengths run from 3 to 7 steps, so the slots' pattern ends fall at different
            // places and a switch made at the wrong one changes the notes.
            steps.stepSemis.fill ((int8_t) (slot - 10));
            processor.patternMemory.storeSlotSteps (slot, steps);
            processor.patternMemory.setLength (slot, 3 + slot % 5);
        }
        processor.patternKeys.setSettings ({true, 0, 102});
        SyncedPlayHead playHead;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (32768.0, blockSize);

        // A selection on the same tick as the played key, two selections within a few samples, a bank
        // change. (A played key changes every step of its block, by the arpeggiator's rule: only one.)
        const std::vector<std::pair<int, juce::MidiMessage>> midi{
            {0, juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100)},
            {0, juce::MidiMessage::noteOn (1, 3, (juce::uint8) 100)},
            {30001, juce::MidiMessage::noteOn (1, 4, (juce::uint8) 100)},
            {30005, juce::MidiMessage::noteOn (1, 6, (juce::uint8) 100)},
            {70000, juce::MidiMessage::controllerEvent (1, 102, 1)},
            {70000, juce::MidiMessage::noteOn (1, 2, (juce::uint8) 100)},
        };
        std::vector<std::pair<juce::int64, int>> starts;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer blockMidi;
        const int total = 200000;
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            // The last block is cut to what remains, 320 samples at a block size of 512, so that
            // all runs cover the same 200000 samples. The storage is reused instead of being
            // allocated again.
            buffer.setSize (2, n, false, false, true);
            blockMidi.clear();
            for (const auto& [at, message] : midi)
                if (at >= start && at < start + n)
                    blockMidi.addEvent (message, at - start);
            processor.processBlock (buffer, blockMidi);
            for (const auto& e : processor.engine.lastBlockEvents())
                if (e.kind == NoteEventKind::NoteOn)
                    starts.push_back ({start + e.sampleOffset, e.number});
            // Advances only after the block has been processed; doing it earlier would give the
            // engine the position of the next block.
            playHead.samplePosition += n;
        }
        // The play head is declared after the processor and so is destroyed first; detaching it
        // keeps the processor from holding a pointer to a dead object.
        processor.setPlayHead (nullptr);
        runs.push_back (starts);
    }
    // A 1/16 step lasts 4096 samples here, so 200000 samples hold about 48 steps. The check also
    // guards the call to front() below against an empty run.
    ASSERT_GT (runs[0].size(), 40u);
    // A4 (-7) from the start, A7 (-4) after the second selection, B3 (+8) for the key after the bank
    // controller; A5 never plays.
    bool sawA7 = false, sawB3 = false;
    EXPECT_EQ (runs[0].front().second, 50 - 7);
    for (const auto& [at, note] : runs[0])
    {
        // 50 - 6 would be A5, chosen at sample 30001 and replaced by A7 four samples later, before
        // the playing pattern had ended. The last selection before the switch counts.
        EXPECT_NE (note, 50 - 6);
        sawA7 = sawA7 || note == 50 - 4;
        sawB3 = sawB3 || note == 50 + 8;
    }
    EXPECT_TRUE (sawA7);
    EXPECT_TRUE (sawB3);
    // Sample positions and notes must match exactly, with no tolerance, which is possible because
    // the beat positions have no rounding error.
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ (runs[i], runs[0]) << "run " << i;
}
