// Plays sounds through the real player, one after another, and waits:
//   play_probe MS chime|FILE [MS chime|FILE ...]
// Each sound is started, then the probe sleeps MS milliseconds, as the end
// bell does between its strikes. Prints "played" when every sound started.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "hosts/audio/pulse_player.h"
#include "res/chime.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: play_probe MS chime|FILE [MS chime|FILE ...]\n");
        return 2;
    }
    audio::PulsePlayer player;
    bool ok = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string what = argv[i + 1];
        const auto result =
            what == "chime" ? player.PlayWave(res::ChimeWave()) : player.PlayFile(what);
        ok = ok && result == audio::PlayResult::Playing;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[i])));
    }
    std::printf("%s\n", ok ? "played" : "failed");
    return ok ? 0 : 1;
}
