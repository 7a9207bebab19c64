// The real player against the real sound server that pulse_check.sh starts:
// what it reports and how it behaves without a server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/audio/bell_process.h"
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

TEST(Recordings, OnlyAnotherProgramsLiveInputIsACall) {
    using audio::Recording;
    const auto call = [] {
        Recording r;
        r.applicationId = "org.example.Phone";
        r.mediaName = "Microphone";
        r.resampleMethod = "speex-float-1";
        return r;
    };
    struct Case {
        const char* what;
        void (*change)(Recording&);
        bool isCall;
    } cases[] = {
        {"a call", [](Recording&) {}, true},
        {"an output's monitor", [](Recording& r) { r.fromMonitor = true; }, false},
        {"our own", [](Recording& r) { r.ours = true; }, false},
        {"paused", [](Recording& r) { r.paused = true; }, false},
        {"a peak meter", [](Recording& r) { r.resampleMethod = "peaks"; }, false},
        {"the mixer's meter", [](Recording& r) { r.applicationId = "org.PulseAudio.pavucontrol"; },
         false},
        {"the settings' meter", [](Recording& r) { r.mediaName = "Peak detect"; }, false},
        {"nameless", [](Recording& r) { r = Recording{}; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recording r = call();
        c.change(r);
        EXPECT_EQ(audio::AnyCall({r}), c.isCall);
        Recording quiet = call();
        quiet.fromMonitor = true;
        EXPECT_EQ(audio::AnyCall({quiet, r}), c.isCall);  // one among others
    }
    EXPECT_FALSE(audio::AnyCall({}));
}

// Runs a command in the background until the returned guard goes.
struct Background {
    explicit Background(const std::string& command) {
        pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~Background() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid;
};

// What the server lists after the recorders have had a moment to connect.
std::vector<audio::Recording> ListedRecordings(audio::PulsePlayer& player, std::size_t expected) {
    std::vector<audio::Recording> listed;
    for (int i = 0; i < 100; ++i) {
        listed = player.Recordings();
        if (listed.size() >= expected) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    return listed;
}

TEST(Recordings, TheServerTellsAnInputFromAMonitorAndAMeter) {
    // A microphone of its own on this server: a null source.
    ASSERT_EQ(std::system("pactl load-module module-null-source source_name=mic >/dev/null"), 0);
    audio::PulsePlayer player;
    ASSERT_EQ(player.PlayWave(res::ChimeWave()), PlayResult::Playing);  // connected
    EXPECT_FALSE(audio::AnyCall(player.Recordings()));
    {
        Background monitor("parecord -d bells.monitor /dev/null");
        Background meter(
            "parecord -d mic --property=application.id=org.PulseAudio.pavucontrol "
            "/dev/null");
        const auto listed = ListedRecordings(player, 2);
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_FALSE(audio::AnyCall(listed));
        const auto fromMonitor = std::count_if(listed.begin(), listed.end(),
                                               [](const auto& r) { return r.fromMonitor; });
        EXPECT_EQ(fromMonitor, 1);
        Background call("parecord -d mic /dev/null");
        EXPECT_TRUE(audio::AnyCall(ListedRecordings(player, 3)));
    }
    for (int i = 0; i < 100 && !player.Recordings().empty(); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_FALSE(audio::AnyCall(player.Recordings()));
    EXPECT_EQ(std::system("pactl unload-module module-null-source"), 0);
}

// The program's bells ring from a process of its own, so the sound library
// and all it brings leave with that process.
bool ServerHasClient(pid_t pid) {
    FILE* pactl = ::popen("pactl list clients", "r");
    std::string clients;
    for (int c; (c = std::fgetc(pactl)) != EOF;) {
        clients += static_cast<char>(c);
    }
    ::pclose(pactl);
    return clients.find("application.process.id = \"" + std::to_string(pid) + "\"") !=
           std::string::npos;
}

bool Gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;  // ended and reaped
}

// The sound's remaining time once the process has answered its play (before,
// it counts as 3 s): read as answers come, never waited on.
std::chrono::milliseconds Answered(audio::BellProcess& bells) {
    for (int i = 0; i < 100; ++i) {
        const auto left = bells.Remaining();
        if (left != 3000ms) {
            return left;
        }
        std::this_thread::sleep_for(50ms);
    }
    return bells.Remaining();
}

TEST(BellProcess, RingsFromAProcessThatEndsWhenTheSoundIsLetGo) {
    audio::BellProcess bells(SELVANTORA_BELL_HELPER);
    EXPECT_EQ(bells.Remaining(), 0ms);
    EXPECT_EQ(bells.Process(), -1);  // nothing started just to ask
    bells.Prepare();
    const pid_t pid = bells.Process();
    ASSERT_GT(pid, 0);
    // A file that cannot be read rings the chime; a good one itself.
    EXPECT_TRUE(bells.PlayFile(Folder() / "missing.wav", "Bell"));
    EXPECT_GT(Answered(bells), 15s);
    EXPECT_TRUE(bells.PlayFile(Folder() / "tone16.wav", "Bell"));  // 3 s
    const auto tone = Answered(bells);
    EXPECT_GT(tone, 2s);
    EXPECT_LT(tone, 5s);
    EXPECT_TRUE(bells.PlayChime("Reminder bell"));
    EXPECT_GT(Answered(bells), 15s);
    EXPECT_EQ(bells.Process(), pid);
    EXPECT_TRUE(ServerHasClient(pid));
    EXPECT_EQ(SinkInputs(), 1);

    ASSERT_EQ(std::system("pactl load-module module-null-source source_name=phone >/dev/null"), 0);
    EXPECT_FALSE(bells.AnyCall());
    {
        Background call("parecord -d phone /dev/null");
        bool heard = false;
        for (int i = 0; i < 100 && !heard; ++i) {
            heard = bells.AnyCall();
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(heard);
    }
    EXPECT_EQ(std::system("pactl unload-module module-null-source"), 0);

    bells.Stop();
    EXPECT_EQ(bells.Process(), -1);
    EXPECT_TRUE(Gone(pid));
    EXPECT_FALSE(ServerHasClient(pid));
    EXPECT_EQ(SinkInputs(), 0);
}

// A stand-in for the bell process: a shell script in the test's folder.
std::filesystem::path Script(const std::string& name, const std::string& body) {
    const std::filesystem::path file = Folder() / name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
}

template <typename F>
std::chrono::steady_clock::duration Took(F&& f) {
    const auto began = std::chrono::steady_clock::now();
    f();
    return std::chrono::steady_clock::now() - began;
}

TEST(BellProcess, NothingWaitsOnAProcessSlowToStart) {
    // One slow to start: a loaded machine, a cold disk.
    audio::BellProcess bells(
        Script("slow-bell", std::string("sleep 1; exec ") + SELVANTORA_BELL_HELPER + " \"$@\""));
    EXPECT_LT(Took([&] {
                  bells.Prepare();
                  EXPECT_EQ(bells.Remaining(), 0ms);
                  bells.CloseIfIdle();
                  EXPECT_TRUE(bells.PlayChime("Bell"));
                  EXPECT_FALSE(bells.AnyCall());  // not known yet: not busy
              }),
              500ms);
    EXPECT_GT(Answered(bells), 15s);  // once it is up, the chime plays
}

// A process stopped (SIGSTOP) or hung while it was up: one wait of 250 ms,
// then a fresh process rings the bell; the next strike waits for nothing.
TEST(BellProcess, AStuckProcessCostsOneShortWaitAndTheBellStillRings) {
    audio::BellProcess bells(SELVANTORA_BELL_HELPER);
    bells.Prepare();
    ASSERT_TRUE(bells.PlayChime("Bell"));
    ASSERT_GT(Answered(bells), 15s);
    const pid_t stopped = bells.Process();
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    const auto first = Took([&] { EXPECT_TRUE(bells.PlayChime("Meditation end bell")); });
    EXPECT_GE(first, 250ms);
    EXPECT_LT(first, 1000ms);  // the wait, the kill and a fresh start; room for a busy machine
    EXPECT_NE(bells.Process(), stopped);
    EXPECT_TRUE(Gone(stopped));
    EXPECT_GT(Answered(bells), 15s);  // the fresh one plays it
    EXPECT_LT(Took([&] { EXPECT_TRUE(bells.PlayChime("Meditation end bell")); }), 250ms);

    // Stopped while a call is asked about: the same one wait, and not busy.
    ASSERT_EQ(::kill(bells.Process(), SIGSTOP), 0);
    std::this_thread::sleep_for(1100ms);  // the last answer is no longer young
    const auto asked = Took([&] { EXPECT_FALSE(bells.AnyCall()); });
    EXPECT_GE(asked, 250ms);
    EXPECT_LT(asked, 1000ms);
    EXPECT_EQ(bells.Process(), -1);
}

TEST(BellProcess, AHelperMissingOfAnotherVersionKilledOrOddIsSilenceNotAHang) {
    const std::filesystem::path notRunnable = Folder() / "not-runnable-bell";
    std::ofstream(notRunnable) << "#!/bin/sh\n";
    for (const std::filesystem::path& helper :
         {std::filesystem::path(), Folder() / "no-such-bell", notRunnable,
          Script("older-bell", std::string("exec ") + SELVANTORA_BELL_HELPER + " bells-0")}) {
        SCOPED_TRACE(helper.string());
        audio::BellProcess bells(helper);
        bells.PlayChime("Bell");
        EXPECT_EQ(Answered(bells), 0ms);
        EXPECT_FALSE(bells.AnyCall());
        EXPECT_EQ(bells.Process(), -1);
    }

    // Killed between bells (or crashed): the next bell starts it afresh.
    audio::BellProcess bells(SELVANTORA_BELL_HELPER);
    ASSERT_TRUE(bells.PlayChime("Bell"));
    ASSERT_GT(Answered(bells), 15s);
    const pid_t killed = bells.Process();
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(bells.PlayChime("Bell"));
    EXPECT_NE(bells.Process(), killed);
    EXPECT_TRUE(Gone(killed));
    EXPECT_GT(Answered(bells), 15s);  // answered by the new process
    bells.Stop();

    // One that answers out of turn, or with what no request is answered by:
    // ended as its answer is read.
    struct Odd {
        const char* answers;
        bool readied;
    };
    for (const Odd o :
         {Odd{"printf Z >&3; printf '\\000' >&3", true}, Odd{"printf '\\007' >&3", false}}) {
        SCOPED_TRACE(o.answers);
        audio::BellProcess odd(Script("odd-bell", std::string(o.answers) + "; exec sleep 60"));
        if (o.readied) {
            odd.Prepare();  // the first packet answers it
        }
        odd.PlayChime("Bell");
        EXPECT_EQ(Answered(odd), 0ms);
        EXPECT_EQ(odd.Process(), -1);
    }

    // One that never answers is given up on within 3 to 10 s, and ended.
    const std::filesystem::path said = Folder() / "stuck-bell.pid";
    audio::BellProcess hung(Script("stuck-bell", "echo $$ >" + said.string() + "; exec sleep 60"));
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(hung.PlayChime("Bell"));
    while (hung.Process() != -1 && std::chrono::steady_clock::now() - began < 10s) {
        hung.Remaining();
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - began, 3s);
    EXPECT_EQ(hung.Process(), -1);
    pid_t stuck = 0;
    std::ifstream(said) >> stuck;
    ASSERT_GT(stuck, 0);
    EXPECT_TRUE(Gone(stuck));
}

TEST(BellProcess, TheHelperIsFoundBesideTheProgramOrInItsInstallation) {
    namespace fs = std::filesystem;
    const fs::path top = fs::absolute(Folder() / "tree");
    fs::create_directories(top / "build");
    fs::create_directories(top / "usr/bin");
    fs::create_directories(top / "usr/libexec/selvantora");
    fs::create_directories(top / "odd/bin/selvantora-bell");  // a folder so named
    std::ofstream(top / "build/selvantora-bell");
    std::ofstream(top / "usr/libexec/selvantora/selvantora-bell");
    EXPECT_EQ(audio::BellHelperBeside(top / "build/selvantora", "libexec"),
              top / "build/selvantora-bell");
    EXPECT_EQ(audio::BellHelperBeside(top / "usr/bin/selvantora", "libexec"),
              top / "usr/libexec/selvantora/selvantora-bell");
    EXPECT_EQ(audio::BellHelperBeside(top / "odd/bin/selvantora", "libexec"), fs::path());
    // Not a path the program knows: never a file of the folder it runs in.
    const fs::path was = fs::current_path();
    fs::current_path(top / "build");
    EXPECT_EQ(audio::BellHelperBeside(fs::path(), "libexec"), fs::path());
    EXPECT_EQ(audio::BellHelperBeside("selvantora", "libexec"), fs::path());
    fs::current_path(was);
}

}  // namespace
