// The real player against the real sound server that pulse_check.sh starts:
// what it reports and how it behaves without a server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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

TEST(PulsePlayer, NoSoundServerMeansSilenceNotAHangAndSoundComesBack) {
    setenv("PULSE_SERVER", "unix:/nonexistent/selvantora/native", 1);
    audio::PulsePlayer player;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(player.PlayWave(res::ChimeWave()), PlayResult::NoOutput);
    EXPECT_EQ(player.PlayWave(res::ChimeWave()), PlayResult::NoOutput);  // tries again
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(player.Remaining(), 0ms);
    // When the server is there again, so is the sound.
    unsetenv("PULSE_SERVER");
    EXPECT_EQ(player.PlayWave(res::ChimeWave()), PlayResult::Playing);
    EXPECT_GT(player.Remaining(), 15s);
}

TEST(PulsePlayer, AFileThatCannotBePlayedIsToldFromAMissingServer) {
    std::ofstream(Folder() / "broken.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    std::ofstream(Folder() / "empty.wav", std::ios::binary) << "";
    audio::PulsePlayer player;
    EXPECT_EQ(player.PlayFile(Folder() / "broken.wav"), PlayResult::Unplayable);
    EXPECT_EQ(player.PlayFile(Folder() / "empty.wav"), PlayResult::Unplayable);
    EXPECT_EQ(player.PlayFile(Folder() / "missing.wav"), PlayResult::Unplayable);
    EXPECT_EQ(player.PlayFile(Folder() / "tone16.wav"), PlayResult::Playing);
}

TEST(PulsePlayer, RemainingCountsDownAndAnIdlePlayerLetsTheStreamGo) {
    audio::PulsePlayer player;
    ASSERT_EQ(player.PlayFile(Folder() / "tone16.wav"), PlayResult::Playing);  // 3 s
    EXPECT_GT(player.Remaining(), 2500ms);
    EXPECT_LT(player.Remaining(), 4000ms);
    player.CloseIfIdle();  // still playing: nothing happens
    EXPECT_GT(player.Remaining(), 2500ms);
    player.Stop();
    EXPECT_EQ(player.Remaining(), 0ms);
}

}  // namespace
