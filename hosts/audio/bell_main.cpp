// selvantora-bell: rings the program's bells in a process of its own. The
// sound library cannot be unloaded, and with its thread, connection and
// buffers it would stay in the program for good after the first bell; here
// it all ends with the process, when the program lets the sound go (closes
// the socket on descriptor 3). It also ends when the program does.
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/audio/bell_protocol.h"
#include "hosts/audio/pulse_player.h"
#include "res/chime.h"

namespace {

void Answer(const void* bytes, std::size_t n) {
    while (::send(audio::bell::kDescriptor, bytes, n, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

void Answer(char byte) {
    Answer(&byte, 1);
}

// A play's answer: whether it plays, and for how long it is heard.
void Answer(audio::PlayResult result, const audio::PulsePlayer& player) {
    char answer[1 + sizeof(std::int64_t)] = {static_cast<char>(result)};
    const std::int64_t left = result == audio::PlayResult::Playing ? player.Remaining().count() : 0;
    std::memcpy(answer + 1, &left, sizeof left);
    Answer(answer, sizeof answer);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace audio;
    if (argc != 2 || std::string(argv[1]) != bell::kVersion) {
        return 2;
    }
    PulsePlayer player;
    std::vector<char> packet(bell::kLargestRequest);
    for (;;) {
        msghdr header{};
        iovec part{packet.data(), packet.size()};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(bell::kDescriptor, &header, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // the program let the sound go, or ended
        }
        const std::string text(packet.data() + 1, static_cast<std::size_t>(got) - 1);
        switch (packet[0]) {
            case bell::kPrepare:
                player.Prepare();
                Answer(bell::kPrepared);
                break;
            case bell::kPlayFile: {
                const std::size_t nul = text.find('\0');
                PlayResult result = PlayResult::Unplayable;
                std::string name = text;
                if (nul != std::string::npos && (header.msg_flags & MSG_TRUNC) == 0) {
                    name = text.substr(0, nul);
                    result = player.PlayFile(text.substr(nul + 1), name);
                }
                // A file that is there but cannot be played rings the chime,
                // as Windows rings its default sound there, rather than silence.
                if (result == PlayResult::Unplayable) {
                    result = player.PlayWave(res::ChimeWave(), name);
                }
                Answer(result, player);
                break;
            }
            case bell::kPlayChime:
                Answer(player.PlayWave(res::ChimeWave(), text), player);
                break;
            case bell::kAnyCall:
                Answer(AnyCall(player.Recordings()) ? 1 : 0);
                break;
            case bell::kCloseIfIdle:
                player.CloseIfIdle();
                Answer(1);
                break;
            default:
                Answer(bell::kUnknown);
        }
    }
    player.Stop();
    return 0;
}
