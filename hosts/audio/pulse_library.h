// The sound server's client library, opened when the first bell needs it
// rather than at start: it brings eleven more libraries with it (the
// sound file library and its codecs), which most starts never use for
// minutes. Once opened it stays: the library asks never to be unloaded.
#pragma once

#include <pulse/pulseaudio.h>

#include <memory>

// Each function the player calls, by its name without the "pa_" prefix.
#define SELVANTORA_PULSE_FUNCTIONS(X)      \
    X(channel_map_init_extend)             \
    X(context_connect)                     \
    X(context_disconnect)                  \
    X(context_get_index)                   \
    X(context_get_source_info_list)        \
    X(context_get_source_output_info_list) \
    X(context_get_state)                   \
    X(context_new_with_proplist)           \
    X(context_rttime_new)                  \
    X(context_set_state_callback)          \
    X(context_unref)                       \
    X(operation_cancel)                    \
    X(operation_get_state)                 \
    X(operation_unref)                     \
    X(proplist_free)                       \
    X(proplist_gets)                       \
    X(proplist_new)                        \
    X(proplist_sets)                       \
    X(rtclock_now)                         \
    X(sample_spec_valid)                   \
    X(stream_begin_write)                  \
    X(stream_cancel_write)                 \
    X(stream_connect_playback)             \
    X(stream_disconnect)                   \
    X(stream_get_state)                    \
    X(stream_new_with_proplist)            \
    X(stream_set_state_callback)           \
    X(stream_set_write_callback)           \
    X(stream_trigger)                      \
    X(stream_unref)                        \
    X(stream_write)                        \
    X(threaded_mainloop_free)              \
    X(threaded_mainloop_get_api)           \
    X(threaded_mainloop_lock)              \
    X(threaded_mainloop_new)               \
    X(threaded_mainloop_signal)            \
    X(threaded_mainloop_start)             \
    X(threaded_mainloop_stop)              \
    X(threaded_mainloop_unlock)            \
    X(threaded_mainloop_wait)              \
    X(usec_to_bytes)

namespace audio {

struct PulseLibrary {
#define SELVANTORA_PULSE_MEMBER(name) decltype(&::pa_##name) name = nullptr;
    SELVANTORA_PULSE_FUNCTIONS(SELVANTORA_PULSE_MEMBER)
#undef SELVANTORA_PULSE_MEMBER
};

// The library in `file` with every function above, or nothing when it or
// one of them is missing (then there is no sound, as without a server).
std::unique_ptr<PulseLibrary> OpenPulseLibrary(const char* file);

// The system's library, opened on the first call from any thread.
const PulseLibrary* Pulse();

}  // namespace audio
