#pragma once

#include "HostedRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** What the processor reports about itself in-process (morvel-proof-describe), for comparing with what a
    host sees through a wrapper. */
struct InProcessDescription
{
    bool ok = false;
    juce::String name;
    juce::StringArray parameterNames, parameterTexts, programNames;
    int currentProgram = -1;
    int stateBytes = 0;
    juce::String error;
};

InProcessDescription describeInProcess();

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
