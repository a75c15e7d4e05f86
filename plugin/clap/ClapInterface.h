/*
 * Defines the binary contract between a CLAP host and this plug-in as plain structs of data and
 * function pointers. Control enters through the entry, which hands out a factory by id; the
 * factory creates plug-in objects, and the host then calls through the pointers in such an object
 * and asks it for further tables by string id. Both sides read the same memory, so the order, type
 * and width of the fields are fixed: a moved or resized field shifts what the other side reads.
 * Events begin with a common header, which lets a handler check type and size before it casts to
 * the full event.
 */
#pragma once

// The part of the CLAP 1.x C interface this plug-in speaks, declared here from the interface's published
// definition (its version 1.2): the entry, the plug-in factory, the plug-in and host objects, events,
// processing, streams and the extensions we implement or ask the host for. Layouts and values are the
// interface's; only what we use is declared.

#include <cstdint>

// Function pointer types declared in this block have C language linkage, to match hosts written in
// C. Mainstream compilers treat them like ordinary function pointers, which is what lets
// ClapPlugin.cpp assign lambdas to them; such lambdas must not capture.
extern "C"
{
    struct clap_version_t
    {
        uint32_t major, minor, revision;
    };

    using clap_id = uint32_t;
    // Stands for "no id". ClapPlugin uses it for a timer that was not registered and for a port
    // with no in-place partner; ClapParameters::idOf clears the top bit, so a parameter id cannot
    // collide with it.
    inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;
    using clap_beattime = int64_t;
    using clap_sectime = int64_t;
    // Beat positions are fixed-point with 31 fractional bits: 1.5 beats is stored as 3221225472.
    // Divide as double to read one, since integer division would drop the fraction. The LL
    // matters, as 1 << 31 does not fit a positive 32-bit int.
    inline constexpr int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
    // Same scale for seconds: 0.25 s is stored as 536870912.
    inline constexpr int64_t CLAP_SECTIME_FACTOR = 1LL << 31;
    // Sizes in bytes, terminating zero included, so a name holds at most 255 bytes of UTF-8. They
    // set the layout of the info structs below and cannot be changed on one side alone.
    enum
    {
        CLAP_NAME_SIZE = 256,
        CLAP_PATH_SIZE = 1024
    };

    struct clap_plugin_descriptor_t
    {
        clap_version_t clap_version;
        // The strings are referred to, not held. ClapPlugin keeps the descriptor's address, so
        // descriptor and strings have to outlive the instances made from it.
        const char* id;
        const char* name;
        const char* vendor;
        const char* url;
        const char* manual_url;
        const char* support_url;
        const char* version;
        const char* description;
        // No count goes with this array; a null pointer ends it.
        const char* const* features;
    };

    struct clap_host_t
    {
        clap_version_t clap_version;
        // Belongs to the host. The plug-in leaves it alone and passes the clap_host_t pointer back
        // with each call, which is how the host finds its own object.
        void* host_data;
        const char* name;
        const char* vendor;
        const char* url;
        const char* version;
        // Returns an untyped table, or null where the host lacks the extension. The caller casts
        // it to the struct that belongs to the id, and the compiler cannot notice a wrong pairing.
        const void* (*get_extension) (const clap_host_t* host, const char* extension_id);
        void (*request_restart) (const clap_host_t* host);
        // Wakes an instance whose process returned CLAP_PROCESS_SLEEP; the editor's creation
        // relies on it.
        void (*request_process) (const clap_host_t* host);
        // The host answers with a later on_main_thread call.
        void (*request_callback) (const clap_host_t* host);
    };

    // Events ---------------------------------------------------------------------------------------------
    struct clap_event_header_t
    {
        // Bytes of the whole event, header included. Handlers compare it with the size of the full
        // struct before casting, so that a short event is not read past its end.
        uint32_t size;
        // Frames from the start of the current block, not a song position.
        uint32_t time;
        // Type numbers have a meaning only within their space, so both fields have to be compared.
        uint16_t space_id;
        uint16_t type;
        uint32_t flags;
    };
    inline constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
    enum
    {
        CLAP_EVENT_IS_LIVE = 1 << 0,
        CLAP_EVENT_DONT_RECORD = 1 << 1
    };
    // Consecutive numbers, not bits: compare them for equality. NOTE_END travels from plug-in to
    // host, to say that a voice has finished.
    enum
    {
        CLAP_EVENT_NOTE_ON = 0,
        CLAP_EVENT_NOTE_OFF = 1,
        CLAP_EVENT_NOTE_CHOKE = 2,
        CLAP_EVENT_NOTE_END = 3,
        CLAP_EVENT_NOTE_EXPRESSION = 4,
        CLAP_EVENT_PARAM_VALUE = 5,
        CLAP_EVENT_PARAM_MOD = 6,
        CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
        CLAP_EVENT_PARAM_GESTURE_END = 8,
        CLAP_EVENT_TRANSPORT = 9,
        CLAP_EVENT_MIDI = 10,
        CLAP_EVENT_MIDI_SYSEX = 11,
        CLAP_EVENT_MIDI2 = 12
    };

    struct clap_event_note_t
    {
        // Has to stay the first member here and in the other events: the cast from a header
        // pointer to the full event depends on both having the same address.
        clap_event_header_t header;
        // Chosen by the host, -1 when it gives none. It tells apart notes that overlap on the same
        // key.
        int32_t note_id;
        int16_t port_index;
        // Counted from 0 to 15, with -1 as a wildcard. The framework's MIDI messages count from 1
        // to 16, so ClapPlugin adds one on the way in.
        int16_t channel;
        int16_t key;
        // From 0 to 1, not the 0 to 127 of MIDI.
        double velocity;
    };

    // Note expressions: a value for one note (note_id), or for a port, channel and key (-1: every one).
    enum
    {
        CLAP_NOTE_EXPRESSION_VOLUME = 0,     // a gain factor, 0 < x <= 4
        CLAP_NOTE_EXPRESSION_PAN = 1,        // 0 left, 0.5 centre, 1 right
        CLAP_NOTE_EXPRESSION_TUNING = 2,     // semitones, -120 to +120
        CLAP_NOTE_EXPRESSION_VIBRATO = 3,    // 0..1
        CLAP_NOTE_EXPRESSION_EXPRESSION = 4, // 0..1
        CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5, // 0..1
        CLAP_NOTE_EXPRESSION_PRESSURE = 6    // 0..1
    };

    struct clap_event_note_expression_t
    {
        clap_event_header_t header;
        int32_t expression_id;
        int32_t note_id;
        int16_t port_index;
        int16_t channel;
        int16_t key;
        // The unit depends on expression_id: 0.5 is the centre for pan, but half a semitone for
        // tuning.
        double value;
    };

    struct clap_event_param_value_t
    {
        clap_event_header_t header;
        clap_id param_id;
        // A pointer the plug-in may give in clap_param_info_t to spare itself a lookup.
        // ClapParameters gives null there and searches by param_id.
        void* cookie;
        // With this and the next three fields at -1 the value is for the parameter as a whole, not
        // for one note.
        int32_t note_id;
        int16_t port_index;
        int16_t channel;
        int16_t key;
        // In the parameter's own unit, between min_value and max_value, not normalised to 0..1.
        double value;
    };

    // Begin and end share this layout, and header.type alone tells them apart. The pair brackets
    // one movement of a control, so that the host can record it as a single edit.
    struct clap_event_param_gesture_t
    {
        clap_event_header_t header;
        clap_id param_id;
    };

    // The HAS bits say which transport fields are filled in. Test the bit before reading a field,
    // because without it the content means nothing.
    enum
    {
        CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
        CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
        CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
        CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
        CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
        CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
        CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
        CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7
    };

    struct clap_event_transport_t
    {
        clap_event_header_t header;
        uint32_t flags;
        clap_beattime song_pos_beats;
        clap_sectime song_pos_seconds;
        // Beats per minute; tempo_inc is the change of this value per sample.
        double tempo;
        double tempo_inc;
        clap_beattime loop_start_beats;
        clap_beattime loop_end_beats;
        clap_sectime loop_start_seconds;
        clap_sectime loop_end_seconds;
        // Start of the current bar as a fixed-point beat position, not a bar count.
        clap_beattime bar_start;
        int32_t bar_number;
        uint16_t tsig_num;
        uint16_t tsig_denom;
    };

    struct clap_event_midi_t
    {
        clap_event_header_t header;
        uint16_t port_index;
        // No length is stored: it follows from the status byte. A program change uses two of the
        // three bytes.
        uint8_t data[3];
    };

    struct clap_input_events_t
    {
        void* ctx;
        // The callbacks take the list itself, through which the host gets at its ctx. Indices run
        // from 0 to size - 1, and the events come sorted by time.
        uint32_t (*size) (const clap_input_events_t* list);
        const clap_event_header_t* (*get) (const clap_input_events_t* list, uint32_t index);
    };

    struct clap_output_events_t
    {
        void* ctx;
        // The host takes a copy, so the event may live on the caller's stack, as it does in
        // pushChangesToHost. False means that it was not taken.
        bool (*try_push) (const clap_output_events_t* list, const clap_event_header_t* event);
    };

    // Processing -----------------------------------------------------------------------------------------
    struct clap_audio_buffer_t
    {
        // One pointer per channel. ClapPlugin renders to the 32-bit set and treats a null data32
        // as no output.
        float** data32;
        double** data64;
        uint32_t channel_count;
        uint32_t latency;
        // Bit n set says that channel n holds one value for the whole block. With a bit left over
        // from before, the host could take the first sample for all of them, which is why process
        // clears the mask.
        uint64_t constant_mask;
    };

    enum
    {
        CLAP_PROCESS_ERROR = 0,
        CLAP_PROCESS_CONTINUE = 1,
        CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
        CLAP_PROCESS_TAIL = 3,
        // The host may stop calling process until new events arrive or the plug-in asks for
        // processing again.
        CLAP_PROCESS_SLEEP = 4
    };
    using clap_process_status = int32_t;

    struct clap_process_t
    {
        // A running sample counter, or -1 where the host has none.
        int64_t steady_time;
        uint32_t frames_count;
        const clap_event_transport_t* transport;
        const clap_audio_buffer_t* audio_inputs;
        clap_audio_buffer_t* audio_outputs;
        uint32_t audio_inputs_count;
        uint32_t audio_outputs_count;
        const clap_input_events_t* in_events;
        const clap_output_events_t* out_events;
    };

    struct clap_plugin_t
    {
        const clap_plugin_descriptor_t* desc;
        // The plug-in's own pointer; ClapPlugin stores its this here and gets it back in the
        // callbacks.
        void* plugin_data;
        // Comes first in an instance's life. The order is then activate, start_processing,
        // process, stop_processing, deactivate and finally destroy.
        bool (*init) (const clap_plugin_t* plugin);
        void (*destroy) (const clap_plugin_t* plugin);
        // The frame counts bound the process calls until deactivate, so buffers can be sized here
        // and the audio thread need not allocate.
        bool (*activate) (const clap_plugin_t* plugin, double sample_rate, uint32_t min_frames_count,
                          uint32_t max_frames_count);
        void (*deactivate) (const clap_plugin_t* plugin);
        bool (*start_processing) (const clap_plugin_t* plugin);
        void (*stop_processing) (const clap_plugin_t* plugin);
        void (*reset) (const clap_plugin_t* plugin);
        clap_process_status (*process) (const clap_plugin_t* plugin, const clap_process_t* process);
        const void* (*get_extension) (const clap_plugin_t* plugin, const char* id);
        void (*on_main_thread) (const clap_plugin_t* plugin);
    };

    struct clap_plugin_factory_t
    {
        uint32_t (*get_plugin_count) (const clap_plugin_factory_t* factory);
        const clap_plugin_descriptor_t* (*get_plugin_descriptor) (const clap_plugin_factory_t* factory,
                                                                  uint32_t index);
        // The instance is released through its own destroy, not through the factory.
        const clap_plugin_t* (*create_plugin) (const clap_plugin_factory_t* factory, const clap_host_t* host,
                                               const char* plugin_id);
    };

    struct clap_plugin_entry_t
    {
        clap_version_t clap_version;
        bool (*init) (const char* plugin_path);
        void (*deinit)();
        const void* (*get_factory) (const char* factory_id);
    };

    struct clap_istream_t
    {
        void* ctx;
        // Gives the bytes read, 0 at the end and a negative number on failure. It may deliver less
        // than asked, 1000 bytes as 600 and then 400, so readers have to loop.
        int64_t (*read) (const clap_istream_t* stream, void* buffer, uint64_t size);
    };

    struct clap_ostream_t
    {
        void* ctx;
        // May also take only a part, in which case the caller goes on with the rest.
        int64_t (*write) (const clap_ostream_t* stream, const void* buffer, uint64_t size);
    };

    // Extensions -----------------------------------------------------------------------------------------
    struct clap_audio_port_info_t
    {
        clap_id id;
        char name[CLAP_NAME_SIZE];
        uint32_t flags;
        uint32_t channel_count;
        const char* port_type;
        clap_id in_place_pair;
    };
    enum
    {
        CLAP_AUDIO_PORT_IS_MAIN = 1 << 0
    };
    struct clap_plugin_audio_ports_t
    {
        // Inputs and outputs are two separate lists, both indexed from 0.
        uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
        bool (*get) (const clap_plugin_t* plugin, uint32_t index, bool is_input,
                     clap_audio_port_info_t* info);
    };

    // Bits: supported_dialects joins several of them, preferred_dialect holds one.
    enum
    {
        CLAP_NOTE_DIALECT_CLAP = 1 << 0,
        CLAP_NOTE_DIALECT_MIDI = 1 << 1,
        CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
        CLAP_NOTE_DIALECT_MIDI2 = 1 << 3
    };
    struct clap_note_port_info_t
    {
        clap_id id;
        uint32_t supported_dialects;
        uint32_t preferred_dialect;
        char name[CLAP_NAME_SIZE];
    };
    struct clap_plugin_note_ports_t
    {
        uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
        bool (*get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
    };

    enum
    {
        CLAP_PARAM_IS_STEPPED = 1 << 0,
        CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
        CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
        CLAP_PARAM_IS_ENUM = 1 << 16
    };
    struct clap_param_info_t
    {
        // Hosts store automation under this id, so it has to stay the same between sessions; the
        // index may change.
        clap_id id;
        uint32_t flags;
        void* cookie;
        char name[CLAP_NAME_SIZE];
        char module[CLAP_PATH_SIZE];
        double min_value;
        double max_value;
        double default_value;
    };
    struct clap_plugin_params_t
    {
        uint32_t (*count) (const clap_plugin_t* plugin);
        // Addresses a parameter by its index in the list, while the other callbacks take its id.
        bool (*get_info) (const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
        bool (*get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value);
        bool (*value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                               uint32_t out_buffer_capacity);
        bool (*text_to_value) (const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                               double* out_value);
        // Exchanges parameter events when no block is being processed.
        void (*flush) (const clap_plugin_t* plugin, const clap_input_events_t* in,
                       const clap_output_events_t* out);
    };
    enum
    {
        CLAP_PARAM_RESCAN_VALUES = 1 << 0,
        CLAP_PARAM_RESCAN_TEXT = 1 << 1,
        CLAP_PARAM_RESCAN_INFO = 1 << 2,
        // Stronger than the bits before it: the list itself may have changed, which a host accepts
        // only from a deactivated plug-in.
        CLAP_PARAM_RESCAN_ALL = 1 << 3
    };
    struct clap_host_params_t
    {
        void (*rescan) (const clap_host_t* host, uint32_t flags);
        void (*clear) (const clap_host_t* host, clap_id param_id, uint32_t flags);
        void (*request_flush) (const clap_host_t* host);
    };

    struct clap_plugin_state_t
    {
        bool (*save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
        bool (*load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
    };
    struct clap_host_state_t
    {
        void (*mark_dirty) (const clap_host_t* host);
    };

    struct clap_plugin_latency_t
    {
        uint32_t (*get) (const clap_plugin_t* plugin);
    };

    enum
    {
        CLAP_RENDER_REALTIME = 0,
        CLAP_RENDER_OFFLINE = 1
    };
    struct clap_plugin_render_t
    {
        bool (*has_hard_realtime_requirement) (const clap_plugin_t* plugin);
        bool (*set) (const clap_plugin_t* plugin, int32_t mode);
    };

    struct clap_voice_info_t
    {
        // Voices usable at present, at most voice_capacity.
        uint32_t voice_count;
        uint32_t voice_capacity;
        uint64_t flags;
    };
    enum
    {
        CLAP_VOICE_INFO_SUPPORTS_OVERLAPPING_NOTES = 1 << 0
    };
    struct clap_plugin_voice_info_t
    {
        bool (*get) (const clap_plugin_t* plugin, clap_voice_info_t* info);
    };

    struct clap_host_thread_check_t
    {
        bool (*is_main_thread) (const clap_host_t* host);
        bool (*is_audio_thread) (const clap_host_t* host);
    };

    struct clap_plugin_timer_support_t
    {
        void (*on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
    };
    struct clap_host_timer_support_t
    {
        // Writes timer_id on success; the same id comes back in on_timer and is needed to
        // unregister.
        bool (*register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
        bool (*unregister_timer) (const clap_host_t* host, clap_id timer_id);
    };

    enum
    {
        CLAP_POSIX_FD_READ = 1 << 0,
        CLAP_POSIX_FD_WRITE = 1 << 1,
        CLAP_POSIX_FD_ERROR = 1 << 2
    };
    struct clap_plugin_posix_fd_support_t
    {
        void (*on_fd) (const clap_plugin_t* plugin, int fd, uint32_t flags);
    };
    struct clap_host_posix_fd_support_t
    {
        bool (*register_fd) (const clap_host_t* host, int fd, uint32_t flags);
        bool (*modify_fd) (const clap_host_t* host, int fd, uint32_t flags);
        bool (*unregister_fd) (const clap_host_t* host, int fd);
    };

    struct clap_window_t
    {
        // Says which union member is valid. For "x11" that is a window number, not a pointer.
        const char* api;
        union
        {
            void* cocoa;
            void* uikit;
            unsigned long x11;
            void* win32;
            void* ptr;
        };
    };
    struct clap_gui_resize_hints_t
    {
        bool can_resize_horizontally;
        bool can_resize_vertically;
        bool preserve_aspect_ratio;
        uint32_t aspect_ratio_width;
        uint32_t aspect_ratio_height;
    };
    struct clap_plugin_gui_t
    {
        bool (*is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
        bool (*get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
        bool (*create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
        void (*destroy) (const clap_plugin_t* plugin);
        bool (*set_scale) (const clap_plugin_t* plugin, double scale);
        bool (*get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
        bool (*can_resize) (const clap_plugin_t* plugin);
        bool (*get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
        // Changes the proposed size in place to one the editor accepts; set_size is then called
        // with the result.
        bool (*adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
        bool (*set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
        bool (*set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
        bool (*set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
        void (*suggest_title) (const clap_plugin_t* plugin, const char* title);
        bool (*show) (const clap_plugin_t* plugin);
        bool (*hide) (const clap_plugin_t* plugin);
    };
    struct clap_host_gui_t
    {
        void (*resize_hints_changed) (const clap_host_t* host);
        bool (*request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
        bool (*request_show) (const clap_host_t* host);
        bool (*request_hide) (const clap_host_t* host);
        void (*closed) (const clap_host_t* host, bool was_destroyed);
    };
}

namespace morvel::clap
{
inline constexpr clap_version_t interfaceVersion{1, 2, 0};
// This id and those below are matched as whole strings, so one wrong character makes the feature
// look absent to the other side.
inline constexpr const char* pluginFactoryId = "clap.plugin-factory";
inline constexpr const char* extAudioPorts = "clap.audio-ports";
inline constexpr const char* extNotePorts = "clap.note-ports";
inline constexpr const char* extParams = "clap.params";
inline constexpr const char* extState = "clap.state";
inline constexpr const char* extLatency = "clap.latency";
inline constexpr const char* extRender = "clap.render";
inline constexpr const char* extVoiceInfo = "clap.voice-info";
inline constexpr const char* extThreadCheck = "clap.thread-check";
inline constexpr const char* extTimerSupport = "clap.timer-support";
inline constexpr const char* extPosixFdSupport = "clap.posix-fd-support";
inline constexpr const char* extGui = "clap.gui";
inline constexpr const char* windowApiX11 = "x11";
inline constexpr const char* portStereo = "stereo";

inline bool isCompatible (const clap_version_t& v) noexcept
{
    // Looks at the major number alone: 1.0.3 and 2.0.0 are accepted, 0.26.0 is refused.
    return v.major >= 1;
}
} // namespace morvel::clap
