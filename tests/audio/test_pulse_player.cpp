// The real player against the real sound server that pulse_check.sh starts:
// what it reports and how it behaves without a server.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "hosts/audio/pulse_player.h"
#include "res/chime.h"

namespace {

using namespace std::chrono_literals;
using audio::PlayResult;

std::filesystem::path Folder() {
    const char* folder = std::getenv("SOUNDS");
    return folder != nullptr ? folder : ".";
}

// Streams the server holds for us now.
int SinkInputs() {
    FILE* pactl = ::popen("pactl list sink-inputs short", "r");
    int lines = 0;
    for (int c; (c = std::fgetc(pactl)) != EOF;) {
        lines += c == '\n';
    }
    ::pclose(pactl);
    return lines;
}

TEST(PulsePlayer, NoSoundServerMeansSilenceNotAHangAndSoundComesBack) {
    // A server that is not there, and one that takes the connection but
    // never answers.
    const std::string silent = (Folder() / "silent-server").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, silent.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const std::string servers[] = {"unix:/nonexistent/selvantora/native", "unix:" + silent};
    for (const std::string& server : servers) {
        SCOPED_TRACE(server);
        setenv("PULSE_SERVER", server.c_str(), 1);
        audio::PulsePlayer player;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(player.PlayWave(res::ChimeWave()), PlayResult::NoOutput);
        EXPECT_EQ(player.PlayWave(res::ChimeWave()), PlayResult::NoOutput);  // tries again
        // Two tries of half a second each; a player without a time limit of its
        // own waits on the silent server far longer. The rest is room for a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
        EXPECT_EQ(player.Remaining(), 0ms);
        // When the server is there again, so is the sound.
        unsetenv("PULSE_SERVER");
        EXPECT_EQ(player.PlayWave(res::ChimeWave()), PlayResult::Playing);
        EXPECT_GT(player.Remaining(), 15s);
    }
    ::close(listener);
}

TEST(PulsePlayer, AFileThatCannotBePlayedIsRefusedAndAGoodOnePlays) {
    const char bytes[] = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    const std::string broken(bytes, sizeof bytes - 1);
    std::ofstream(Folder() / "broken.wav", std::ios::binary) << broken;
    std::ofstream(Folder() / "empty.wav", std::ios::binary) << "";
    audio::PulsePlayer player;
    EXPECT_EQ(player.PlayFile(Folder() / "broken.wav"), PlayResult::Unplayable);
    EXPECT_EQ(player.PlayFile(Folder() / "empty.wav"), PlayResult::Unplayable);
    EXPECT_EQ(player.PlayFile(Folder() / "missing.wav"), PlayResult::Unplayable);
    EXPECT_EQ(player.PlayFile(Folder()), PlayResult::Unplayable);  // a folder
    EXPECT_EQ(player.PlayFile(Folder() / "tone16.wav"), PlayResult::Playing);
}

TEST(PulsePlayer, RemainingCountsDownAndAnIdlePlayerLetsTheStreamGo) {
    audio::PulsePlayer player;
    ASSERT_EQ(player.PlayFile(Folder() / "tone16.wav"), PlayResult::Playing);  // 3 s
    const auto first = player.Remaining();
    // The sound, and at most twice what the server holds ahead of the speaker.
    EXPECT_GT(first, 2500ms);
    EXPECT_LE(first, 3000ms + 2 * audio::PulsePlayer::kDefaultAhead);
    // It counts down once the server takes the sound: at once here, but
    // under AddressSanitizer the server was seen to take 1.7 s now and then.
    // Only a count that never moves waits out the bound.
    const auto asked = std::chrono::steady_clock::now();
    while (player.Remaining() >= first && std::chrono::steady_clock::now() - asked < 10s) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LT(player.Remaining(), first);
    player.CloseIfIdle();  // still playing: nothing happens
    EXPECT_EQ(SinkInputs(), 1);

    ASSERT_EQ(player.PlayFile(Folder() / "short.wav"), PlayResult::Playing);  // 0.3 s
    for (int i = 0; i < 100 && player.Remaining() > 0ms; ++i) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(player.Remaining(), 0ms);
    EXPECT_EQ(SinkInputs(), 1);  // played out, but still held
    player.CloseIfIdle();
    // The server takes note in a moment; a stream still held never goes.
    for (int i = 0; i < 50 && SinkInputs() != 0; ++i) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(SinkInputs(), 0);
}

}  // namespace
