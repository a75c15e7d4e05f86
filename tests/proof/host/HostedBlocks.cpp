/*
 * Drives one plug-in instance from the message thread, from a second thread, or from both in turn.
 * The second thread lives as long as the object and renders while audioRuns is set; its block
 * counter lets the caller wait for progress. One mutex covers both render paths, so their blocks
 * never overlap. A test acts on the plug-in, then calls settle or settleUntil to let blocks and
 * messages through.
 */
#include "HostedBlocks.h"

#include <chrono>

std::string nameOf (HostThreading threading)
{
    switch (threading)
    {
    case HostThreading::messageThread:
        return "blocks_on_the_message_thread";
    case HostThreading::audioThread:
        return "blocks_on_an_audio_thread";
    case HostThreading::alternating:
        return "blocks_on_both_in_turn";
    }
    return {};
}

HostedBlocks::HostedBlocks (juce::AudioPluginInstance& hosted, HostThreading kind, double sampleRate,
                            int samplesPerBlock)
    : instance (hosted), threading (kind), blockSize (samplesPerBlock),
      messageThreadBuffer (2, samplesPerBlock), audioThreadBuffer (2, samplesPerBlock)
{
    // Must come before the thread starts, because that thread may call processBlock at once.
    instance.prepareToPlay (sampleRate, blockSize);
    audio = std::thread (
        [this]
        {
            while (!quit.load())
            {
                if (audioRuns.load())
                {
                    {
                        const std::lock_guard<std::mutex> lock (rendering);
                        audioThreadMidi.clear();
                        instance.processBlock (audioThreadBuffer, audioThreadMidi);
                    }
                    ++audioBlocks;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    // For the other kinds the thread idles, checking its flags about once a millisecond.
    if (threading == HostThreading::audioThread)
        audioRuns.store (true);
}

HostedBlocks::~HostedBlocks()
{
    // The thread is joined before releaseResources, so no block can be running when the instance
    // lets go of its resources.
    quit.store (true);
    audio.join();
    instance.releaseResources();
}

void HostedBlocks::renderBlock()
{
    const std::lock_guard<std::mutex> lock (rendering);
    messageThreadMidi.clear();
    instance.processBlock (messageThreadBuffer, messageThreadMidi);
}

void HostedBlocks::renderOnTheAudioThread (int blocks)
{
    // Counts from the blocks finished so far: with 7 done and 2 asked for, it returns once the
    // counter reaches 9. It would wait forever if audioRuns were off.
    const int target = audioBlocks.load() + blocks;
    while (audioBlocks.load() < target)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void HostedBlocks::settle()
{
    const bool onTheMessageThread = threading == HostThreading::messageThread ||
                                    (threading == HostThreading::alternating && settled % 2 == 0);
    // The count picks the side when alternating: the first, third and fifth calls render here,
    // those between on the audio thread.
    ++settled;
    if (onTheMessageThread)
        renderBlock();
    else
    {
        audioRuns.store (true);
        // Two blocks: a value a host sends while the block before it was already reading is sent again.
        renderOnTheAudioThread (2);
        if (threading == HostThreading::alternating)
        {
            // The flag goes down first, then taking the lock waits out a block that is being
            // rendered.
            audioRuns.store (false);
            const std::lock_guard<std::mutex> waitForTheBlock (rendering);
        }
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

bool HostedBlocks::settleUntil (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    bool held = false;
    do
    {
        // Settles before the first test of the condition, so even one that already holds gets a
        // block and some message loop.
        settle();
        held = condition();
    } while (!held && juce::Time::getMillisecondCounter() < deadline);
    pause();
    return held;
}

void HostedBlocks::pause()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}
