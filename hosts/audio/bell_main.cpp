// selvantora-bell: rings the program's bells in a process of its own. The
// sound library cannot be unloaded, and with its thread, connection and
// buffers it would stay in the program for good after the first bell; here
// it all ends with the process, when the program lets the sound go (closes
// the socket on descriptor 3). It also ends when the program does.
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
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
                if (nul != std::string::npos && (header.msg_flags & MSG_TRUNC) == 0) {
                    result = player.PlayFile(text.substr(nul + 1), text.substr(0, nul));
                }
                Answer(static_cast<char>(result));
                break;
            }
            case bell::kPlayChime:
                Answer(static_cast<char>(player.PlayWave(res::ChimeWave(), text)));
                break;
            case bell::kRemaining: {
                const std::int64_t left = player.Remaining().count();
                Answer(&left, sizeof left);
                break;
            }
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
