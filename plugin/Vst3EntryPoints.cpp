// The VST3 module entry points that Windows hosts look for, exported on Linux as well, beside the
// framework's ModuleEntry/ModuleExit. They run the same module set-up and shut-down.

namespace juce
{
bool initModule();
bool shutdownModule();
} // namespace juce

extern "C" __attribute__ ((visibility ("default"))) bool InitDll();
extern "C" __attribute__ ((visibility ("default"))) bool ExitDll();

extern "C" bool InitDll()
{
    return juce::initModule();
}
extern "C" bool ExitDll()
{
    return juce::shutdownModule();
}
