/*
 * Offers the other clients of a running JACK server as devices and builds a JackAudioDevice for
 * the names chosen. The scan fills two name lists that the later methods only read, so it has to
 * run first: before it, createDevice() knows no name and returns null. The lists stay as they were
 * until the next scan.
 */
#include "JackAudioDeviceType.h"

#include "JackAudioDevice.h"

namespace morvel
{
JackAudioDeviceType::JackAudioDeviceType (const juce::String& name, juce::MidiMessageCollector& midiCollector)
    : juce::AudioIODeviceType ("JACK"), clientName (name), collector (midiCollector)
{
}

void JackAudioDeviceType::scanForDevices()
{
    // Cleared ahead of the early returns, so a failed scan leaves no names from the last one.
    inputNames.clear();
    outputNames.clear();
    const auto* jack = JackLibrary::get();
    if (jack == nullptr)
        return;
    JackAudioDevice::closeClientsOfStoppedServers();
    jack_status_t status{};
    auto* scanner = jack->clientOpen ((clientName + " scan").toRawUTF8(), JackNoStartServer, &status);
    if (scanner == nullptr)
        return;
    auto addClientsOf = [&] (unsigned long flags, juce::StringArray& names)
    {
        for (const auto& port : jack->audioPorts (scanner, flags))
        {
            // "system:playback_1" and "system:playback_2" both give "system", which is listed
            // once.
            const auto owner = port.upToFirstOccurrenceOf (":", false, false);
            if (owner != clientName)
                names.addIfNotAlreadyThere (owner);
        }
    };
    // A client that sends audio is an input for us; one that takes audio is an output.
    addClientsOf (JackPortIsOutput, inputNames);
    addClientsOf (JackPortIsInput, outputNames);
    jack->clientClose (scanner);
}

juce::StringArray JackAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputNames : outputNames;
}

int JackAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // A name the last scan did not find gives -1, like a device of another type.
    if (auto* ours = dynamic_cast<JackAudioDevice*> (device))
        return asInput ? inputNames.indexOf (ours->inputDeviceName)
                       : outputNames.indexOf (ours->outputDeviceName);
    return -1;
}

// One listed name is enough, so an output with an empty input name passes. The caller owns the
// result.
juce::AudioIODevice* JackAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                        const juce::String& inputDeviceName)
{
    const auto* jack = JackLibrary::get();
    if (jack == nullptr ||
        (!inputNames.contains (inputDeviceName) && !outputNames.contains (outputDeviceName)))
        return nullptr;
    auto device =
        std::make_unique<JackAudioDevice> (*jack, clientName, inputDeviceName, outputDeviceName, collector);
    return device->isUsable() ? device.release() : nullptr;
}
} // namespace morvel
