// Plays one sound at a time through the desktop's sound server (PulseAudio,
// or PipeWire's PulseAudio service), from the client library's own thread.
// Each sound gets a fresh stream in its own format, so every sound starts
// the same way (the end bell's strikes keep their spacing) and the server
// resamples. Starting a sound stops the one playing. Failures are silent; the
// next sound connects again, so sound comes back when a server appears.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hosts/audio/wave_source.h"

struct pa_threaded_mainloop;
struct pa_context;

namespace audio {

// A stream recording through the sound server, as the busy check weighs it.
struct Recording {
    bool fromMonitor = false;  // what an output plays, not an input device
    bool ours = false;
    bool paused = false;
    std::string applicationId;
    std::string mediaName;
    std::string resampleMethod;  // "peaks" for a level meter's stream
};

// Whether one of them is someone's voice going out: a call. A level meter
// (a mixer's, or the desktop's sound settings') listens but is no call.
bool AnyCall(const std::vector<Recording>& recordings);

enum class PlayResult {
    Playing,
    Unplayable,  // not a sound this player can read
    NoOutput,    // no sound server to take it
};

class PulsePlayer {
  public:
    // How much sound the server keeps ahead of what is heard.
    static constexpr std::chrono::milliseconds kDefaultAhead{500};

    explicit PulsePlayer(std::chrono::milliseconds ahead = kDefaultAhead);
    ~PulsePlayer();
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    // `name` names the stream in the desktop's mixer ("Reminder bell").
    PlayResult PlayFile(const std::filesystem::path& path, const std::string& name = "Bell");
    // A whole WAVE file in memory; the bytes must outlive the player.
    PlayResult PlayWave(std::span<const std::uint8_t> wave, const std::string& name = "Bell");
    // Connects to the sound server ahead of the first bell, so it is prompt.
    void Prepare();
    // Every stream recording through the server now, from its own
    // connection; nothing when there is no server or it does not answer in time.
    std::vector<Recording> Recordings();
    // Stops any sound and lets the server go.
    void Stop();

    // How long the sound now playing has still to run (0 when none). The
    // owner calls CloseIfIdle about then, so an idle program holds no stream.
    std::chrono::milliseconds Remaining() const;
    void CloseIfIdle();

  private:
    struct Playback;
    PlayResult Play(std::unique_ptr<WaveSource> source, const std::string& name);
    bool Connect();  // with the main loop locked
    void EndPlayback();
    void Disconnect();

    std::chrono::milliseconds ahead_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::unique_ptr<Playback> playback_;
};

}  // namespace audio
