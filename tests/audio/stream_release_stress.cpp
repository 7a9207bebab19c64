// Bells cut at random moments through the real player and the sound server
// that stream_release_check.sh starts, the idle close among them:
//   stream_release_stress SEED EVENTS SOUND...
// Each sound starts as the program starts one (play, then ask how long it
// runs, to time the idle close). The next comes at once, as a reminder due
// during the end bell cuts its last strike; within the new stream's first
// milliseconds; a little later; or right before or after the idle close lets
// a finished stream go. Every few sounds the player falls idle and is closed,
// and then, as at the end, the server must hold no stream of ours.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hosts/audio/pulse_player.h"
#include "res/chime.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Streams the server holds now, all of them ours on this private server.
int SinkInputs() {
    FILE* pactl = ::popen("pactl list short sink-inputs", "r");
    if (pactl == nullptr) {
        return -1;
    }
    int lines = 0;
    for (int c; (c = std::fgetc(pactl)) != EOF;) {
        lines += c == '\n';
    }
    return ::pclose(pactl) == 0 ? lines : -1;
}

struct Stress {
    audio::PulsePlayer player;
    std::vector<std::string> sounds;  // "chime", or a file; the last one short
    std::mt19937 random;
    int plays = 0, refused = 0, cutAtOnce = 0, cutEarly = 0, cutLater = 0, atIdleClose = 0;

    int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }
    std::chrono::microseconds Between(std::chrono::microseconds low,
                                      std::chrono::microseconds high) {
        return std::chrono::microseconds(
            std::uniform_int_distribution<long long>(low.count(), high.count())(random));
    }

    void Play(const std::string& sound) {
        const audio::PlayResult result =
            sound == "chime" ? player.PlayWave(res::ChimeWave()) : player.PlayFile(sound);
        ++plays;
        refused += result != audio::PlayResult::Playing;
        player.Remaining();  // as the program times its idle close
    }

    // Until the sound has run out; false if it never does.
    bool WaitUntilIdle() {
        const auto until = Clock::now() + 30s;
        while (player.Remaining() > 0ms) {
            if (Clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // One step: a sound, then what comes before the next.
    bool Step() {
        const int way = Pick(100);
        if (way < 12) {
            // The idle close meets a new sound: a short one runs out, then the
            // next starts just before the close or just after it.
            Play(sounds.back());
            if (!WaitUntilIdle()) {
                return false;
            }
            std::this_thread::sleep_for(Between(0us, 2000us));
            ++atIdleClose;
            if (Pick(2) == 0) {
                player.CloseIfIdle();
                std::this_thread::sleep_for(Between(0us, 1000us));
            } else {
                Play(sounds[Pick(static_cast<int>(sounds.size()))]);
                player.CloseIfIdle();  // the new sound plays on
            }
            return true;
        }
        Play(sounds[Pick(static_cast<int>(sounds.size()))]);
        if (way < 40) {
            ++cutAtOnce;
        } else if (way < 60) {
            ++cutEarly;
            std::this_thread::sleep_for(Between(0us, 3000us));
        } else if (way < 85) {
            ++cutLater;
            std::this_thread::sleep_for(Between(3ms, 60ms));
        } else {
            ++cutLater;
            std::this_thread::sleep_for(Between(60ms, 400ms));
            player.CloseIfIdle();  // still playing: nothing happens
        }
        return true;
    }

    // The player falls idle and is closed; returns the streams the server
    // still holds once it has had time to let them go (a stream left open
    // stays for as long as the connection does).
    int CloseAndCount() {
        Play(sounds.back());
        if (!WaitUntilIdle()) {
            return -1;
        }
        player.CloseIfIdle();
        int held = SinkInputs();
        for (const auto until = Clock::now() + 5s; held != 0 && Clock::now() < until;) {
            std::this_thread::sleep_for(50ms);
            held = SinkInputs();
        }
        return held;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: stream_release_stress SEED EVENTS SOUND... (chime or a file; "
                     "the last one short)\n");
        return 2;
    }
    Stress stress;
    stress.random.seed(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)));
    const int events = std::atoi(argv[2]);
    stress.sounds.assign(argv + 3, argv + argc);
    constexpr int kRound = 25;
    int held = 0, roundsLeaking = 0;
    const auto start = Clock::now();
    for (int done = 0; done < events;) {
        for (int i = 0; i < kRound && done < events; ++i, ++done) {
            if (!stress.Step()) {
                std::printf("FAILED: a sound never ran out\n");
                return 1;
            }
        }
        const int now = stress.CloseAndCount();
        if (now < 0) {
            std::printf("FAILED: the player never fell idle, or pactl failed\n");
            return 1;
        }
        roundsLeaking += now > held;
        held = now;
        std::printf("after %d events: %d stream(s) held by the server with the player idle\n", done,
                    now);
    }
    std::printf(
        "%d plays in %.1f s (%d cut at once, %d within 3 ms, %d later, %d at the idle "
        "close), %d refused; %d of %d idle rounds left streams behind, %d held at the end\n",
        stress.plays, std::chrono::duration<double>(Clock::now() - start).count(), stress.cutAtOnce,
        stress.cutEarly, stress.cutLater, stress.atIdleClose, stress.refused, roundsLeaking,
        (events + kRound - 1) / kRound, held);
    if (stress.refused > 0) {
        std::printf("FAILED: the server refused sounds\n");
    }
    if (held > 0) {
        std::printf("FAILED: streams were left on the server:\n");
        std::fflush(stdout);
        [[maybe_unused]] const int listed = std::system("pactl list short sink-inputs");
    }
    return stress.refused > 0 || held > 0 ? 1 : 0;
}
