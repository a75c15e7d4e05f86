#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

/** Where a host runs a plug-in's audio blocks. */
enum class HostThreading
{
    messageThread, ///< as offline bounce tools and simple command-line hosts do
    audioThread,   ///< a real-time thread of its own, running all the time
    alternating    ///< both in turn, as a host that bounces offline between live playing
};

std::string nameOf (HostThreading threading);

/** Runs a hosted instance's blocks the way a host of the given kind does, so that between two of the
    test's host calls the plug-in gets what it would get there: blocks, and a little message loop. */
class HostedBlocks
{
public:
    HostedBlocks (juce::AudioPluginInstance& instance, HostThreading threading, double sampleRate = 48000.0,
                  int blockSize = 256);
    ~HostedBlocks();

    /** At least one block, on the host's audio side, then 5 ms of message loop. */
    void settle();

    /** Settles until the condition holds (the host has heard of a change the plug-in tells it of
        asynchronously), for at most ten seconds (a loaded machine), then pauses. False when the condition
       never held. */
    bool settleUntil (const std::function<bool()>& condition);

    /** 100 ms of message loop, a person's pause between two actions: the values the framework's host
        queues from an audio thread for the plug-in's controller (flushed on a 60 Hz timer) have gone
        out before the test acts again. */
    static void pause();

private:
    void renderBlock();
    void renderOnTheAudioThread (int blocks);

    juce::AudioPluginInstance& instance;
    const HostThreading threading;
    const int blockSize;
    juce::AudioBuffer<float> messageThreadBuffer, audioThreadBuffer;
    juce::MidiBuffer messageThreadMidi, audioThreadMidi;
    std::mutex rendering; ///< a host never runs two blocks of one instance at once
    std::atomic<bool> audioRuns{false}, quit{false};
    std::atomic<int> audioBlocks{0};
    int settled = 0;
    std::thread audio;
};
