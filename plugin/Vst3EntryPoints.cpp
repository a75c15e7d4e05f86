// The VST3 module's entry points: GetPluginFactory, which puts a guard in front of the framework's
// factory (Vst3ComponentGuard.h), and those that Windows hosts look for, exported on Linux as well,
// beside the framework's ModuleEntry/ModuleExit, running the same module set-up and shut-down.

#include "Vst3ComponentGuard.h"

namespace juce
{
bool initModule();
bool shutdownModule();
} // namespace juce

extern "C" __attribute__ ((visibility ("default"))) Steinberg::IPluginFactory* GetPluginFactory();
extern "C" __attribute__ ((visibility ("default"))) bool InitDll();
extern "C" __attribute__ ((visibility ("default"))) bool ExitDll();

extern "C" Steinberg::IPluginFactory* GetPluginFactory()
{
    return morvel::guardedVst3Factory();
}
extern "C" bool InitDll()
{
    return juce::initModule();
}
extern "C" bool ExitDll()
{
    return juce::shutdownModule();
}
