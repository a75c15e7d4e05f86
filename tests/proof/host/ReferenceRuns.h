#pragma once

#include "HostedRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** One parameter's value as the processor itself holds it. */
struct InProcessValue
{
    juce::String id;
    float normalised = 0.0f;
    float plain = 0.0f;
    float min = 0.0f, max = 1.0f;
};

/** What the processor reports about itself in-process (morvel-proof-describe), for comparing with what a
    host sees through a wrapper. */
struct InProcessDescription
{
    bool ok = false;
    juce::String name;
    juce::StringArray parameterNames, parameterTexts, programNames;
    std::vector<InProcessValue> values;                     ///< table order
    std::vector<std::vector<InProcessValue>> programValues; ///< what each factory program sets
    int currentProgram = -1;
    int stateBytes = 0;
    juce::String error;
};

/** A fresh processor; or, with a state blob, one that restored it. */
InProcessDescription describeInProcess (const juce::MemoryBlock& restoredState = {});

/** The phrase rendered in-process by morvel-render at the given settings; empty and with error set when
    the run fails. */
juce::AudioBuffer<float> renderInProcess (const ProofPhrase& phrase, const HostedRenderSettings& settings,
                                          juce::String& error);

/** A fresh folder below the system's temporary folder, removed with the object. */
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    juce::File folder;
};
