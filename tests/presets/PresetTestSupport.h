/*
 * Gives the tests a throwaway bank folder, a processor working on it, and helpers that set and
 * read parameters in real units or turn pattern bytes into text. The fixture makes the folder
 * first and hands it to each processor it creates, so a second instance starts from what the first
 * one left in the bank file.
 */
#pragma once

#include "../support/UniqueScratchFolder.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace morvel;

/** A fresh, empty bank folder under the temporary directory, deleted with its content afterwards. */
struct ScratchFolder
{
    juce::File folder = uniqueScratchFolder ("morvel-presets-test");

    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File bankFile() const { return folder.getChildFile ("user_presets.xml"); }
    void writeBank (const juce::String& text) const { bankFile().replaceWithText (text); }
};

/** Text form of pattern bytes. */
inline std::string patternText (const PatternBytes& bytes)
{
    AcidPattern pattern;
    pattern.store (bytes);
    return patternToString (pattern);
}

/* Gives the real value, not the normalised one. The ID must exist, since the lookup gives a null
   pointer for an unknown one. */
inline float parameterValue (MorvelOneAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline void setParameter (MorvelOneAudioProcessor& processor, const char* id, float value)
{
    /* The host-facing setter takes 0 to 1, so the real value is converted first. */
    processor.parameters.getParameter (id)->setValueNotifyingHost (
        processor.parameters.getParameterRange (id).convertTo0to1 (value));
}

/** A real value after the round trip through the parameter's normalised form. */
inline float appliedValue (MorvelOneAudioProcessor& processor, const char* id, float value)
{
    const auto& range = processor.parameters.getParameterRange (id);
    /* The conversions can change the last bits of a value, so expectations go through the same
       steps instead of using the literal. */
    return range.snapToLegalValue (
        range.convertFrom0to1 (range.convertTo0to1 (juce::jlimit (range.start, range.end, value))));
}

/** A processor with its own scratch bank folder. */
struct ProcessorWithScratchBank : ::testing::Test
{
    /* Member order matters: the framework starts before the processor is built, and destruction
       runs in reverse, so the processor goes before its folder and the framework goes last. */
    juce::ScopedJuceInitialiser_GUI framework;
    ScratchFolder scratch;
    std::unique_ptr<MorvelOneAudioProcessor> processor =
        std::make_unique<MorvelOneAudioProcessor> (scratch.folder);

    std::unique_ptr<MorvelOneAudioProcessor> freshInstance() const
    {
        return std::make_unique<MorvelOneAudioProcessor> (scratch.folder);
    }
};

inline const std::string stockPattern0Text =
    "3:0;0:0;5:12;3:0;1:3;0:0;7:0;1:10;1:12;0:0;3:7;5:5;0:0;3:12;1:3;0:0";
inline const std::string stockPattern5Text =
    "3:0;1:0;1:0;1:0;3:0;1:0;1:0;1:0;3:0;1:0;1:0;1:0;3:0;1:0;1:0;1:0";
