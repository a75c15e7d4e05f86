#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <juce_core/juce_core.h>

namespace morvel
{
/** The JACK client calls that the standalone's JACK device uses, looked up in the JACK library at run
    time, so the application also starts where JACK is not installed. */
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
    decltype (&::jack_get_ports) getPorts = nullptr;
    decltype (&::jack_free) free = nullptr;
    decltype (&::jack_connect) connect = nullptr;
    decltype (&::jack_port_name) portName = nullptr;
    decltype (&::jack_get_sample_rate) getSampleRate = nullptr;
    decltype (&::jack_get_buffer_size) getBufferSize = nullptr;
    decltype (&::jack_set_xrun_callback) setXrunCallback = nullptr;
    decltype (&::jack_port_get_latency_range) portGetLatencyRange = nullptr;

    /** The full names ("client:port") of the server's audio ports with these flags, as client sees them. */
    juce::StringArray audioPorts (jack_client_t* client, unsigned long flags) const;

    /** The library of this process, loaded on first use; nullptr when it or one of its calls is missing. */
    static const JackLibrary* get();
};
} // namespace morvel
