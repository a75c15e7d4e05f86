/*
 * Picks JACK on a first start if it has outputs, then keeps polling the device manager's current
 * device. Both parts use the same test for sound coming out, so a JACK device that opens without
 * playing counts as a failure.
 */
#include "AudioOutputWatch.h"

namespace morvel
{
bool playsToAnOutput (juce::AudioIODevice* device)
{
    return device != nullptr && device->isOpen() && device->isPlaying() &&
           device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}

bool chooseJackOnFirstStart (juce::AudioDeviceManager& devices, bool hasSavedSetup)
{
    if (hasSavedSetup)
        return false;
    juce::AudioIODeviceType* jack = nullptr;
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            jack = type;
    // The JACK type lists the server's clients: none while no server runs.
    if (jack == nullptr)
        return false;
    jack->scanForDevices();
    const auto outputs = jack->getDeviceNames (false);
    if (outputs.isEmpty())
        return false;
    devices.setCurrentAudioDeviceType ("JACK", true);
    auto setup = devices.getAudioDeviceSetup();
    // With "synth" and "system" listed, "system" wins; without it the first name is taken.
    setup.outputDeviceName = outputs.contains ("system") ? juce::String ("system") : outputs[0];
    setup.inputDeviceName = {};
    setup.useDefaultOutputChannels = true;
    const auto error = devices.setAudioDeviceSetup (setup, true);
    return error.isEmpty() && playsToAnOutput (devices.getCurrentAudioDevice());
}

AudioOutputWatch::AudioOutputWatch (juce::AudioDeviceManager& deviceManager, std::atomic<bool>& missingFlag,
                                    std::function<void()> told)
    : devices (deviceManager), missing (missingFlag), onMissing (std::move (told))
{
    // Sets the flag before the first tick, 500 ms later; if nothing plays yet, told runs inside
    // this constructor.
    check();
    startTimer (500);
}

AudioOutputWatch::~AudioOutputWatch()
{
    stopTimer();
}

void AudioOutputWatch::check()
{
    const auto nowMissing = !playsToAnOutput (devices.getCurrentAudioDevice());
    missing.store (nowMissing);
    // Looks of missing, missing, playing, missing call onMissing at the first and the fourth.
    if (nowMissing && !wasMissing && onMissing)
        onMissing();
    wasMissing = nowMissing;
}
} // namespace morvel
