#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>

namespace morvel
{
/** Whether a device plays to at least one output channel: open, started and with outputs. */
bool playsToAnOutput (juce::AudioIODevice* device);

/** On a first start (no saved audio setup) the standalone plays through JACK when a JACK server runs,
    else through the default device the framework opened. Returns whether JACK was chosen. */
bool chooseJackOnFirstStart (juce::AudioDeviceManager& devices, bool hasSavedSetup);

/** Watches the standalone's audio device twice a second and keeps missing (the flag the display reads)
    true while nothing plays to an output: none chosen, none that opens, or one whose server stopped.
    Each time the output goes missing, told is called once. */
class AudioOutputWatch : private juce::Timer
{
public:
    AudioOutputWatch (juce::AudioDeviceManager& devices, std::atomic<bool>& missing,
                      std::function<void()> told = {});
    ~AudioOutputWatch() override;

    /** One look at the device (the timer's; public for tests). */
    void check();

private:
    void timerCallback() override { check(); }

    juce::AudioDeviceManager& devices;
    std::atomic<bool>& missing;
    std::function<void()> onMissing;
    bool wasMissing = false;
};
} // namespace morvel
