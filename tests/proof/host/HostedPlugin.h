#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Loads a plug-in through one of the framework's hosting formats; instances are made on demand. */
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    bool found = false;

    static HostedPlugin vst3 (const juce::String& bundlePath);
    static HostedPlugin lv2 (const juce::String& folder, const juce::String& uri);

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize,
                                                       juce::String& error) const;
};

/** The plug-in's own state blob as the host stored it for its component (what the plug-in wrote, then
    the wrapper's own data), or an empty block. */
juce::MemoryBlock pluginBlobInsideVst3Blob (const juce::MemoryBlock& hostBlob);

/** The plug-in's own state document (the "PARAMETERS" element), dug out of what a host stores for it, or
    nothing when the blob holds none. */
std::unique_ptr<juce::XmlElement> pluginStateInsideVst3Blob (const juce::MemoryBlock& hostBlob);

/** A host's state of the plug-in with the plug-in's own document edited (the VST3's component state,
    or the LV2's state string), for restoring in an instance; empty when the blob holds no document. */
juce::MemoryBlock withPluginStateEdited (const juce::MemoryBlock& hostBlob, bool lv2,
                                         const std::function<void (juce::XmlElement&)>& edit);

/** One row of the parameter table as a host shows it: name and the texts at default, minimum, maximum. */
struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
    const char* minimumText;
    const char* maximumText;
};

extern const ExpectedParameter expectedParameters[68];
