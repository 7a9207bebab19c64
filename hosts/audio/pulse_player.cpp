/*
 * Plays one sound at a time on the sound server through a threaded main loop that runs the
 * library's callbacks on its own thread. PulsePlayer owns that loop and one client context;
 * Prepare creates them and connects, and Play, Recordings and Stop go through it. Each Play makes
 * a fresh stream owned by a Playback, whose write callback feeds it from a WaveSource and which
 * estimates how long the sound is still heard. Every call into the library that touches the loop,
 * the context or a stream holds the loop's lock. Stop disconnects under the lock and only then
 * stops and frees the loop.
 */
#include "hosts/audio/pulse_player.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <set>

namespace audio {

namespace {

using Clock = std::chrono::steady_clock;

using std::chrono::milliseconds;

// A local server answers in milliseconds; one that hangs costs a bell no more.
constexpr pa_usec_t kConnectTimeout = 500 * PA_USEC_PER_MSEC;
// A listing the bell waits for before it rings: short of the 250 ms the
// program waits for this process's answer at most.
constexpr pa_usec_t kListTimeout = 150 * PA_USEC_PER_MSEC;

// Little-endian server formats; a type outside the switch gives PA_SAMPLE_INVALID, which
// pa_sample_spec_valid in Play rejects, so such a sound counts as unplayable.
pa_sample_format_t PulseFormat(SampleType type) {
    switch (type) {
        case SampleType::U8:
            return PA_SAMPLE_U8;
        case SampleType::S16:
            return PA_SAMPLE_S16LE;
        case SampleType::S24:
            return PA_SAMPLE_S24LE;
        case SampleType::S32:
            return PA_SAMPLE_S32LE;
        case SampleType::F32:
            return PA_SAMPLE_FLOAT32LE;
    }
    return PA_SAMPLE_INVALID;
}

// Wakes a thread blocked in pa_threaded_mainloop_wait; called from callbacks on the loop's thread,
// where the lock is already held.
void Signal(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

// Waits, with the loop locked, until done() holds or the time is up.
template <typename Done>
bool WaitFor(pa_threaded_mainloop* loop, pa_context* context, pa_usec_t timeout, Done done) {
    // Lives on this frame; the timer that points at it is freed before WaitFor returns, so its
    // callback can never reach a frame that is gone.
    struct Expiry {
        pa_threaded_mainloop* loop;
        bool expired = false;
    } expiry{loop};
    // The deadline is absolute on the server library's clock: with a 500 ms timeout it fires
    // 500,000 µs after pa_rtclock_now().
    pa_time_event* timer = pa_context_rttime_new(
        context, pa_rtclock_now() + timeout,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            auto* e = static_cast<Expiry*>(self);
            e->expired = true;
            Signal(e->loop);
        },
        &expiry);
    if (timer == nullptr) {
        return done();  // no waiting without a time limit
    }
    // The wait gives up the lock while asleep and may wake for any signal, so both conditions are
    // checked again each time.
    while (!done() && !expiry.expired) {
        pa_threaded_mainloop_wait(loop);
    }
    pa_threaded_mainloop_get_api(loop)->time_free(timer);
    // Checked once more after the timer is freed, so a condition met just as the time ran out
    // still counts.
    return done();
}

// A stream given up while the server is still setting it up cannot be
// disconnected yet (the library refuses), and once set up it would stay on the
// server, silent, for as long as the connection lasts, keeping the output
// awake. It is disconnected as soon as it is ready; our reference goes once it
// has ended.
void OnStateOfAStreamLetGo(pa_stream* stream, void*) {
    // Installed only by LetGo on a stream still being created: READY disconnects it, which leads
    // to TERMINATED, and that drops the last reference.
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            pa_stream_disconnect(stream);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
            break;
        case PA_STREAM_UNCONNECTED:
        case PA_STREAM_CREATING:
            break;
    }
}

// The write callback goes first: its data is the Playback that EndPlayback destroys right after
// this returns.
void LetGo(pa_stream* stream) {
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    switch (pa_stream_get_state(stream)) {
        // The reference is kept and passed on to OnStateOfAStreamLetGo, which drops it once the
        // stream has ended.
        case PA_STREAM_CREATING:
            pa_stream_set_state_callback(stream, &OnStateOfAStreamLetGo, nullptr);
            return;
        case PA_STREAM_READY:
            pa_stream_disconnect(stream);
            break;
        case PA_STREAM_UNCONNECTED:
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            break;
    }
    // Cleared before the last unref so no state change during teardown calls back into this code.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_unref(stream);
}

}  // namespace

// A call is a recording from a real source (not a sink's monitor), not by this client, not corked,
// and not a level meter, told by the "peaks" resampler or a known program or stream name. An empty
// list gives false.
bool AnyCall(const std::vector<Recording>& recordings) {
    // Mixers' level meters, as their programs name themselves and their streams.
    static const std::set<std::string, std::less<>> meters = {
        "org.PulseAudio.pavucontrol",
        "org.gnome.VolumeControl",
        "org.gnome.VolumeControlApplet",
        "org.kde.plasma-pa",
        "org.kde.kmixd",
        "com.saivert.pwvucontrol",
        "Peak detect",
        "PlasmaPA-VolumeMeter",
    };
    return std::any_of(recordings.begin(), recordings.end(), [](const Recording& r) {
        return !r.fromMonitor && !r.ours && !r.paused && r.resampleMethod != "peaks" &&
               !meters.contains(r.applicationId) && !meters.contains(r.mediaName);
    });
}

// Shared by the caller, which holds the lock, and by OnWrite on the loop's thread; ahead is the
// buffer the server is asked to keep, and bytesPerMs turns bytes left into time.
struct PulsePlayer::Playback {
    pa_threaded_mainloop* loop = nullptr;
    pa_stream* stream = nullptr;
    std::unique_ptr<WaveSource> source;
    double bytesPerMs = 1;
    milliseconds ahead{};
    bool allWritten = false;
    Clock::time_point heardBy;  // once all is written: when the last of it is heard

    // The server asks for more; give it what the sound has.
    static void OnWrite(pa_stream* stream, std::size_t wanted, void* self) {
        auto* p = static_cast<Playback*>(self);
        // begin_write may offer less than was wanted, so it repeats until the request is met or
        // the whole sound is written.
        while (wanted > 0 && !p->allWritten) {
            void* data = nullptr;
            std::size_t size = wanted;
            if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) {
                return;
            }
            const std::size_t got = p->source->Read(data, size);
            // Nothing read while bytes remain ends this round without marking the sound finished.
            if (got == 0) {
                pa_stream_cancel_write(stream);
                if (p->source->RemainingBytes() == 0) {
                    p->Finish();
                }
                return;
            }
            pa_stream_write(stream, data, got, nullptr, 0, PA_SEEK_RELATIVE);
            // min keeps wanted from wrapping below zero if more was written than it asked for.
            wanted -= std::min(wanted, got);
            if (p->source->RemainingBytes() == 0) {
                p->Finish();
            }
        }
    }

    void Finish() {
        allWritten = true;
        // What is written may still sit in the server's buffer; twice the buffer is allowed for,
        // so with ahead 100 ms the sound counts as heard for 200 ms more.
        heardBy = Clock::now() + 2 * ahead;
        // A sound shorter than the start threshold starts now.
        if (pa_operation* op = pa_stream_trigger(stream, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }

    // A failed or ended stream is silent. Before the end, with 44100 Hz and 4-byte frames
    // bytesPerMs is 176.4, so 88200 bytes left give 500 ms plus 2 × ahead.
    milliseconds Remaining() const {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            return milliseconds(0);
        }
        if (allWritten) {
            return std::max(milliseconds(0),
                            std::chrono::duration_cast<milliseconds>(heardBy - Clock::now()));
        }
        return milliseconds(static_cast<long long>(source->RemainingBytes() / bytesPerMs)) +
               2 * ahead;
    }
};

PulsePlayer::PulsePlayer(milliseconds ahead) : ahead_(ahead) {}

PulsePlayer::~PulsePlayer() {
    Stop();
}

PlayResult PulsePlayer::PlayFile(const std::filesystem::path& path, const std::string& name) {
    std::unique_ptr<WaveSource> source = OpenWaveFile(path);
    if (!source) {
        return PlayResult::Unplayable;
    }
    return Play(std::move(source), name);
}

PlayResult PulsePlayer::PlayWave(std::span<const std::uint8_t> wave, const std::string& name) {
    std::unique_ptr<WaveSource> source = OpenWaveMemory(wave);
    if (!source) {
        return PlayResult::Unplayable;
    }
    return Play(std::move(source), name);
}

void PulsePlayer::Prepare() {
    if (loop_ == nullptr) {
        loop_ = pa_threaded_mainloop_new();
        if (loop_ == nullptr || pa_threaded_mainloop_start(loop_) < 0) {
            Stop();
            return;
        }
    }
    pa_threaded_mainloop_lock(loop_);
    Connect();
    pa_threaded_mainloop_unlock(loop_);
}

// The format is checked before Prepare, so a sound that cannot be played never starts a
// connection: Unplayable then, NoOutput when there is no loop, context or stream.
PlayResult PulsePlayer::Play(std::unique_ptr<WaveSource> source, const std::string& name) {
    const WaveFormat& format = source->Format();
    pa_sample_spec spec{PulseFormat(format.type), static_cast<std::uint32_t>(format.rate),
                        static_cast<std::uint8_t>(format.channels)};
    pa_channel_map map;
    if (!pa_sample_spec_valid(&spec) ||
        pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX) == nullptr) {
        return PlayResult::Unplayable;
    }
    Prepare();
    if (loop_ == nullptr) {
        return PlayResult::NoOutput;
    }
    pa_threaded_mainloop_lock(loop_);
    // Before the context check, so the previous sound stops even when this one cannot play.
    EndPlayback();  // the sound playing stops here
    if (context_ == nullptr) {
        pa_threaded_mainloop_unlock(loop_);
        return PlayResult::NoOutput;
    }
    auto playback = std::make_unique<Playback>();
    playback->loop = loop_;
    playback->source = std::move(source);
    playback->bytesPerMs = static_cast<double>(format.rate) * format.frameBytes / 1000.0;
    playback->ahead = ahead_;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name.empty() ? "Bell" : name.c_str());
    playback->stream = pa_stream_new_with_proplist(context_, nullptr, &spec, &map, props);
    pa_proplist_free(props);
    if (playback->stream == nullptr) {
        pa_threaded_mainloop_unlock(loop_);
        return PlayResult::NoOutput;
    }
    pa_stream_set_write_callback(playback->stream, &Playback::OnWrite, playback.get());
    pa_buffer_attr attr;
    // -1 leaves a field to the server; tlength asks for ahead's worth of bytes, which
    // PA_STREAM_ADJUST_LATENCY makes the server keep buffered.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(ahead_.count()) * PA_USEC_PER_MSEC, &spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    pa_stream* stream = playback->stream;
    // Owned before connecting, so the EndPlayback on failure below finds the stream and lets it
    // go; the write callback cannot run before the unlock.
    playback_ = std::move(playback);
    // Not waited for: the caller goes on at once, as the end bell's timing
    // needs, and the server starts the sound as soon as it has it.
    const bool ready = pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY,
                                                  nullptr, nullptr) == 0;
    if (!ready) {
        EndPlayback();
        Disconnect();  // the server may be gone: connect afresh next time
    }
    pa_threaded_mainloop_unlock(loop_);
    return ready ? PlayResult::Playing : PlayResult::NoOutput;
}

// Called with the lock held. A ready context is kept; any other, failed or left half-connected, is
// dropped and made afresh.
bool PulsePlayer::Connect() {
    if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) {
        return true;
    }
    Disconnect();
    pa_proplist* props = pa_proplist_new();
    // Named as the desktop entry names the program, so the desktop's mixer
    // shows its icon and remembers where the user sends its bells.
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Selvantora");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "org.selvantora.Selvantora");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "org.selvantora.Selvantora");
    context_ =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Selvantora", props);
    pa_proplist_free(props);
    if (context_ == nullptr) {
        return false;
    }
    // Each state change signals the loop, which is what wakes the WaitFor below.
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { Signal(static_cast<pa_threaded_mainloop*>(loop)); },
        loop_);
    // A desktop session starts its own server; none is started for us.
    pa_context* context = context_;
    const bool ready =
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0 &&
        WaitFor(loop_, context_, kConnectTimeout,
                [context] {
                    const pa_context_state_t state = pa_context_get_state(context);
                    // Waiting stops on ready or on a failed or ended context; the check after it
                    // tells the two apart.
                    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                }) &&
        pa_context_get_state(context_) == PA_CONTEXT_READY;
    if (!ready) {
        Disconnect();
    }
    return ready;
}

// Needs the lock; with no playback it does nothing.
void PulsePlayer::EndPlayback() {
    if (!playback_) {
        return;
    }
    LetGo(playback_->stream);
    playback_.reset();
}

// The playback's stream belongs to the context, so it goes first, and the state callback is
// cleared before disconnecting so nothing signals during teardown.
void PulsePlayer::Disconnect() {
    EndPlayback();
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

// Two listings run at once; pending starts at 2 and each end-of-list callback counts it down, with
// a negative eol marking failure. The listing lives on this frame, so both operations are finished
// or cancelled before it returns.
std::vector<Recording> PulsePlayer::Recordings() {
    Prepare();
    if (loop_ == nullptr) {
        return {};
    }
    struct Listing {
        pa_threaded_mainloop* loop = nullptr;
        std::set<std::uint32_t> monitors;
        std::vector<std::pair<std::uint32_t, Recording>> outputs;  // by source
        std::uint32_t ownClient = PA_INVALID_INDEX;
        int pending = 2;
        bool failed = false;
    } listing;
    listing.loop = loop_;
    pa_threaded_mainloop_lock(loop_);
    if (context_ == nullptr) {
        pa_threaded_mainloop_unlock(loop_);
        return {};
    }
    // This client's index, compared with each recording's client to mark the program's own
    // streams.
    listing.ownClient = pa_context_get_index(context_);
    pa_operation* sources = pa_context_get_source_info_list(
        context_,
        [](pa_context*, const pa_source_info* info, int eol, void* self) {
            auto* l = static_cast<Listing*>(self);
            if (eol != 0) {
                l->failed |= eol < 0;
                --l->pending;
                Signal(l->loop);
            } else if (info->monitor_of_sink != PA_INVALID_INDEX) {
                l->monitors.insert(info->index);
            }
        },
        &listing);
    pa_operation* outputs = pa_context_get_source_output_info_list(
        context_,
        [](pa_context*, const pa_source_output_info* info, int eol, void* self) {
            auto* l = static_cast<Listing*>(self);
            if (eol != 0) {
                l->failed |= eol < 0;
                --l->pending;
                Signal(l->loop);
                return;
            }
            Recording r;
            r.ours = info->client == l->ownClient;
            r.paused = info->corked != 0;
            const char* id = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_ID);
            const char* name = pa_proplist_gets(info->proplist, PA_PROP_MEDIA_NAME);
            r.applicationId = id != nullptr ? id : "";
            r.mediaName = name != nullptr ? name : "";
            r.resampleMethod = info->resample_method != nullptr ? info->resample_method : "";
            l->outputs.emplace_back(info->source, std::move(r));
        },
        &listing);
    // A listing cut short could take a monitor for a microphone: none at all.
    const bool listed =
        sources != nullptr && outputs != nullptr &&
        WaitFor(loop_, context_, kListTimeout, [&] { return listing.pending <= 0; }) &&
        !listing.failed;
    // Cancelled before the callbacks could reach a listing that is gone.
    for (pa_operation* operation : {sources, outputs}) {
        if (operation != nullptr) {
            if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
                pa_operation_cancel(operation);
            }
            pa_operation_unref(operation);
        }
    }
    pa_threaded_mainloop_unlock(loop_);
    std::vector<Recording> recordings;
    // Monitors are joined only once both lists are complete, since outputs may arrive before
    // sources; a failed or timed-out listing gives an empty list, so AnyCall answers false.
    if (listed) {
        for (auto& [source, recording] : listing.outputs) {
            recording.fromMonitor = listing.monitors.contains(source);
            recordings.push_back(std::move(recording));
        }
    }
    return recordings;
}

// The loop is stopped only after unlocking, as the library requires, and loop_ is cleared so the
// next Prepare starts a new one.
void PulsePlayer::Stop() {
    if (loop_ == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    Disconnect();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

// Locked because OnWrite updates allWritten and heardBy on the loop's thread.
milliseconds PulsePlayer::Remaining() const {
    if (loop_ == nullptr) {
        return milliseconds(0);
    }
    pa_threaded_mainloop_lock(loop_);
    const milliseconds left = playback_ ? playback_->Remaining() : milliseconds(0);
    pa_threaded_mainloop_unlock(loop_);
    return left;
}

// Ends a stream whose sound has been heard out while keeping the context connected for the next
// bell.
void PulsePlayer::CloseIfIdle() {
    if (loop_ == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    if (playback_ && playback_->Remaining() == milliseconds(0)) {
        EndPlayback();
    }
    pa_threaded_mainloop_unlock(loop_);
}

}  // namespace audio
