/*
 * Binds the JACK calls at run time and wraps the port listing. The first call of get() loads the
 * library and fills one table for the process; callers receive that table only when every lookup
 * succeeded, so a non-null result means that each pointer in it can be called.
 */
#include "JackLibrary.h"

#include <dlfcn.h>

namespace morvel
{
namespace
{
template <typename Function>
bool lookUp (void* library, const char* name, Function& function)
{
    // The cast takes its type from the field being filled, which follows the declaration in JACK's
    // header; only the name string has to be kept in step by hand.
    function = reinterpret_cast<Function> (dlsym (library, name));
    return function != nullptr;
}

bool load (JackLibrary& jack)
{
    void* library = dlopen ("libjack.so.0", RTLD_LAZY);
    if (library == nullptr)
        library = dlopen ("libjack.so", RTLD_LAZY);
    if (library == nullptr)
        return false;
    // The library stays loaded for the life of the process: clients may outlive any one owner of it.
    return lookUp (library, "jack_client_open", jack.clientOpen) &&
           lookUp (library, "jack_client_close", jack.clientClose) &&
           lookUp (library, "jack_activate", jack.activate) &&
           lookUp (library, "jack_deactivate", jack.deactivate) &&
           lookUp (library, "jack_set_process_callback", jack.setProcessCallback) &&
           lookUp (library, "jack_on_shutdown", jack.onShutdown) &&
           lookUp (library, "jack_port_register", jack.portRegister) &&
           lookUp (library, "jack_port_get_buffer", jack.portGetBuffer) &&
           lookUp (library, "jack_midi_get_event_count", jack.midiGetEventCount) &&
           lookUp (library, "jack_midi_event_get", jack.midiEventGet) &&
           lookUp (library, "jack_get_ports", jack.getPorts) && lookUp (library, "jack_free", jack.free) &&
           lookUp (library, "jack_connect", jack.connect) &&
           lookUp (library, "jack_port_name", jack.portName) &&
           lookUp (library, "jack_get_sample_rate", jack.getSampleRate) &&
           lookUp (library, "jack_get_buffer_size", jack.getBufferSize) &&
           lookUp (library, "jack_set_xrun_callback", jack.setXrunCallback) &&
           lookUp (library, "jack_port_get_latency_range", jack.portGetLatencyRange);
}
} // namespace

juce::StringArray JackLibrary::audioPorts (jack_client_t* client, unsigned long flags) const
{
    juce::StringArray names;
    // A null result adds nothing, so the caller gets an empty list.
    if (const char** ports = getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.add (juce::String (juce::CharPointer_UTF8 (*port)));
        // This is the member that holds jack_free, not the C function: the array belongs to JACK's
        // allocator. The names were copied into strings above, so none of them points into it.
        free (ports);
    }
    return names;
}

const JackLibrary* JackLibrary::get()
{
    // Initialised once, even when several threads arrive together. A failure is kept too: after
    // one null result, every later call returns null until the process restarts.
    static const JackLibrary* const loaded = []() -> const JackLibrary*
    {
        static JackLibrary library;
        return load (library) ? &library : nullptr;
    }();
    return loaded;
}
} // namespace morvel
