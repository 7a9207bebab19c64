// Plays sounds through the real player, one after another, and waits:
//   play_probe [--ahead MS] MS chime|FILE [MS chime|FILE ...]
// Each sound is started, then the probe sleeps MS milliseconds, as the end
// bell does between its strikes. Prints "played" when every sound started.
// --ahead sets how much the server holds ahead, to measure other amounts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "hosts/audio/pulse_player.h"
#include "res/chime.h"

int main(int argc, char** argv) {
    auto ahead = audio::PulsePlayer::kDefaultAhead;
    if (argc > 2 && std::string(argv[1]) == "--ahead") {
        ahead = std::chrono::milliseconds(std::atoi(argv[2]));
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc % 2 != 1 || ahead.count() <= 0) {
        std::fprintf(stderr, "usage: play_probe [--ahead MS] MS chime|FILE [MS chime|FILE ...]\n");
        return 2;
    }
    audio::PulsePlayer player(ahead);
    player.Prepare();  // as the program does once its window is up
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
