#pragma once

#include "JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace morvel
{
/** "JACK" in the standalone's list of device types: the JACK clients with audio ports that ours can
    connect to, by client name ("system"), as saved device settings name them. Its devices carry the MIDI
    input too (see JackAudioDevice). Lists nothing where JACK is not installed or no server runs. */
class JackAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    /** clientName: our client's name in the graph; its MIDI reaches midiCollector. */
    JackAudioDeviceType (const juce::String& clientName, juce::MidiMessageCollector& midiCollector);

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    const juce::String clientName;
    juce::MidiMessageCollector& collector;
    juce::StringArray inputNames, outputNames;

    JUCE_DECLARE_NON_COPYABLE (JackAudioDeviceType)
};
} // namespace morvel
