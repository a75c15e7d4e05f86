// A program change under held notes: it moves the sound and does nothing else to the voices (no click
// of its own, no note left hanging when it switches the arpeggiator).

#include "../support/UniqueScratchFolder.h"
#include "HighBandEnergy.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace morvel;

namespace
{
int firstProgramOf (MorvelOneAudioProcessor& processor, const char* category)
{
    for (int program = 0; program < PresetManager::numFactoryPresets; ++program)
        if (processor.presetManager.getPreset (program).category == category)
            return program;
    return -1;
}
void set (MorvelOneAudioProcessor& processor, const char* id, float plain)
{
    processor.parameters.getParameter (id)->setValueNotifyingHost (
        processor.parameters.getParameterRange (id).convertTo0to1 (plain));
}
} // namespace

// What the program change itself does under a held chord, between programs that differ only in values
// that step cleanly and in what switches with the program (the arpeggiator, the pattern, mono): the
// energy above 8 kHz at the change stays within 10 dB of the louder of before and after.
TEST (ProgramChangeUnderHeldNotes, MovesWithoutAClickOfItsOwn)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = uniqueScratchFolder ("morvel-held-notes");
    struct Case
    {
        const char* name;
        std::function<void (MorvelOneAudioProcessor&)> before, after;
    };
    const auto arpWithPattern = [] (MorvelOneAudioProcessor& p)
    {
        set (p, "arp_on", 1.0f);
        set (p, "arp_pattern", 1.0f);
        p.acidPattern.store (p.presetManager.getPreset (1).pattern);
    };
    const Case cases[] = {
        {"values that step cleanly", [] (MorvelOneAudioProcessor&) {},
         [] (MorvelOneAudioProcessor& p)
         {
             set (p, "osc1_wave", 1.0f);
             set (p, "osc2_wave", 3.0f);
             set (p, "osc1_level", 0.3f);
             set (p, "sub_level", 0.9f);
             set (p, "cutoff", 6000.0f);
             set (p, "resonance", 0.7f);
             set (p, "master_vol", 0.4f);
         }},
        {"arpeggiator and pattern on", [] (MorvelOneAudioProcessor&) {}, arpWithPattern},
        {"arpeggiator off", arpWithPattern, [] (MorvelOneAudioProcessor&) {}},
        {"another pattern", arpWithPattern,
         [arpWithPattern] (MorvelOneAudioProcessor& p)
         {
             arpWithPattern (p);
             p.acidPattern.store (p.presetManager.getPreset (4).pattern);
         }},
        {"mono", [] (MorvelOneAudioProcessor&) {},
         [] (MorvelOneAudioProcessor& p) { set (p, "mono", 1.0f); }},
    };

    constexpr int changeSample = 24100, blockSize = 256, length = 188 * blockSize;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MorvelOneAudioProcessor processor (folder);
        // Two user slots on a steady poly program without effects, its filter low enough that a click
        // stands out above 8 kHz (a filter drive jump from 0.2 to 1 without a ramp measures +32 dB here),
        // differing only as the case says.
        for (int slot = 0; slot < 2; ++slot)
        {
            processor.presetManager.selectProgram (firstProgramOf (processor, "PAD"));
            for (const char* id : {"fx_dly_on", "fx_rev_on", "lfo1_depth", "lfo2_depth", "uni_detune"})
                set (processor, id, 0.0f);
            for (const auto& [id, value] :
                 {std::pair{"cutoff", 800.0f}, {"a_attack", 0.005f}, {"a_sustain", 1.0f}})
                set (processor, id, value);
            (slot == 0 ? c.before : c.after) (processor);
            processor.presetManager.saveToUserSlot (slot, "");
        }
        processor.presetManager.selectProgram (PresetManager::numFactoryPresets);
        processor.midiProgramChange.setEnabled (true);
        processor.prepareToPlay (48000.0, blockSize);

        std::vector<float> left ((size_t) length);
        juce::AudioBuffer<float> block (2, blockSize);
        for (int start = 0; start < length; start += blockSize)
        {
            juce::MidiBuffer midi;
            if (start == 0)
                for (int note : {48, 55, 60, 64})
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (changeSample >= start && changeSample < start + blockSize)
                midi.addEvent (juce::MidiMessage::programChange (1, PresetManager::numFactoryPresets + 1),
                               changeSample - start);
            processor.processBlock (block, midi);
            std::copy_n (block.getReadPointer (0), blockSize, left.begin() + start);
        }
        const double click = clickDecibels (left, changeSample, 48000.0);
        EXPECT_LE (click, 10.0) << click << " dB above 8 kHz at the change";
    }
    folder.deleteRecursively();
}

TEST (ProgramChangeUnderHeldNotes, KeysHeldAcrossASwitchToTheArpeggiatorStillEndTheirNotes)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = uniqueScratchFolder ("morvel-held-notes");
    {
        MorvelOneAudioProcessor processor (folder);
        const int pad = firstProgramOf (processor, "PAD"), arp = firstProgramOf (processor, "ARP");
        ASSERT_GE (pad, 0);
        ASSERT_GE (arp, 0);
        processor.presetManager.selectProgram (pad);
        processor.midiProgramChange.setEnabled (true);
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> block (2, 256);
        for (int b = 0; b < 48000 * 8 / 256; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (int note : {48, 55, 60, 64})
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (b == 100)
                midi.addEvent (juce::MidiMessage::programChange (1, arp), 10);
            if (b == 200)
                for (int note : {48, 55, 60, 64})
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 5);
            processor.processBlock (block, midi);
        }
        EXPECT_EQ (processor.engine.activeVoiceCount(), 0) << "six seconds after the keys went up";
    }
    folder.deleteRecursively();
}
