#include "mysql/first_packet.h"

#include <algorithm>
#include <cerrno>

#include "common/system_error.h"
#include "mysql/os.h"

namespace tablegrowth {

namespace {

// The connection being opened on this thread, if any on this thread, if any.
thread_local Opening* openingConnection = nullptr;

// The protocol splits a packet of this length or more into several; a first packet is
// never that long.
constexpr std::uint32_t kSplitPacketLength = 0xFFFFFF;

// Looks at the server's first packet, left in place for the library: its header (length and
// number), its first byte and, for an error, its number and the "#" that starts a SQLSTATE.
// Waits until those bytes are in (or the connection ends), however the server sends them.
// A connection that failed before the first byte is failed here, with the system's reason.
int peekAtFirstPacket(SocketHandle socket, int ready, int timeoutMs, Opening& opening) {
    opening.firstPacketSeen = true;
    const auto start = peekArriving(socket, 5, timeoutMs);
    if (!start) {
        opening.failure = systemError("connect to " + opening.shown, start.error());
        return -1;
    }
    if (start->size() < 4) return ready;
    const auto byte = [&](size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>((*start)[i]));
    };
    opening.announcedLength = byte(0) | byte(1) << 8 | byte(2) << 16;
    if (opening.announcedLength >= kSplitPacketLength) {
        // Refused here rather than left to the library, which may instead wait for ever for
        // the 16 MB that were announced.
        opening.failure = Error{"connect to " + opening.shown +
                                ": the client refused the server's first packet as malformed "
                                "(its header announces " +
                                std::to_string(opening.announcedLength) + " bytes)"};
        errno = EPROTO;
        return -1;
    }
    opening.isError = start->size() >= 5 && byte(4) == 0xFF;
    if (!opening.isError) return ready;
    const auto bytes =
        peekArriving(socket, std::min<std::size_t>(8, 4 + opening.announcedLength), timeoutMs);
    opening.hasSqlState = bytes && bytes->size() >= 8 && (*bytes)[7] == '#';
    return ready;
}

}  // namespace

WatchedOpening::WatchedOpening(Opening& opening) {
    openingConnection = &opening;
}

WatchedOpening::~WatchedOpening() {
    openingConnection = nullptr;
}

int waitForServer(my_socket socket, my_bool forReading, int timeoutMs) {
    const auto handle = static_cast<SocketHandle>(socket);
    Opening* opening = openingConnection;
    int failure = 0;
    const int ready = waitForSocket(handle, forReading, timeoutMs, failure);
    if (!opening) return ready;
    if (failure != 0 && !opening->failure)
        opening->failure = systemError("connect to " + opening->shown, failure);
    if (ready <= 0 || forReading || opening->firstPacketSeen) return ready;
    return peekAtFirstPacket(handle, ready, timeoutMs, *opening);
}

}  // namespace tablegrowth
