// The framework's Linux message-loop helpers need its X11 declarations, kept to this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "FrameworkRuntime.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

namespace morvel::clap
{
struct FrameworkRuntime::Parts
{
    // Declared first, hence destroyed last: the framework must outlive both loop holders below.
    juce::ScopedJuceInitialiser_GUI framework;
    // Constructing a SharedResourcePointer creates or joins the process-wide object, so the
    // unique_ptr stays empty unless the constructor picks this mode.
    std::unique_ptr<juce::SharedResourcePointer<juce::HostDrivenEventLoop>> hostLoop;
    std::unique_ptr<juce::SharedResourcePointer<juce::MessageThread>> ownThread;
};

FrameworkRuntime::FrameworkRuntime (bool hostDriven) : parts (std::make_unique<Parts>())
{
    if (hostDriven)
        parts->hostLoop = std::make_unique<juce::SharedResourcePointer<juce::HostDrivenEventLoop>>();
    else
        parts->ownThread = std::make_unique<juce::SharedResourcePointer<juce::MessageThread>>();
}

FrameworkRuntime::~FrameworkRuntime()
{
    // The shared loop or thread ends only when its last holder lets go.
    parts->hostLoop.reset();
    parts->ownThread.reset();
}

void FrameworkRuntime::dispatch()
{
    // Does nothing when the framework's own thread runs the loop.
    if (parts->hostLoop != nullptr)
        (*parts->hostLoop)->processPendingEvents();
}
} // namespace morvel::clap
