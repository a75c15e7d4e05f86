#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

namespace morvel
{
/** The few JACK client calls that the standalone's MIDI input uses, looked up in the JACK library at
    run time (as the framework's JACK audio device does), so the application also starts where JACK is
    not installed. */
struct JackLibrary
{
    decltype (&::jack_client_open) clientOpen = nullptr;
    decltype (&::jack_client_close) clientClose = nullptr;
    decltype (&::jack_activate) activate = nullptr;
    decltype (&::jack_deactivate) deactivate = nullptr;
    decltype (&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&::jack_on_shutdown) onShutdown = nullptr;
    decltype (&::jack_port_register) portRegister = nullptr;
    decltype (&::jack_port_get_buffer) portGetBuffer = nullptr;
    decltype (&::jack_midi_get_event_count) midiGetEventCount = nullptr;
    decltype (&::jack_midi_event_get) midiEventGet = nullptr;

    /** The library of this process, loaded on first use; nullptr when it or one of its calls is missing. */
    static const JackLibrary* get();
};
} // namespace morvel
