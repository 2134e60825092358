/*
 * Sits between X11 clients and a real X server on local sockets and makes chosen extensions look
 * absent. An accept thread pairs each client with its own upstream connection, and two threads
 * then relay that pair, one per direction. The client-to-server side counts requests and notes the
 * sequence numbers of queries for hidden names; the server-to-client side looks those numbers up
 * and blanks the matching replies. The set of noted numbers is shared by both threads, so it is
 * used only under the connection's lock. All other bytes pass through unchanged.
 */
#include "tests/platform/XcbExtensionHidingProxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint8_t kQueryExtension = 98;
constexpr std::uint8_t kReply = 1;
constexpr std::uint8_t kGenericEvent = 35;

// Low byte first, whatever the host's order: bytes 0x34 0x12 give 0x1234. The relays therefore
// frame correctly only streams whose client chose little-endian at setup.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Rounds up to a multiple of 4, as X11 pads variable data: 5 becomes 8, 8 stays 8.
std::size_t pad4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        const ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads more bytes into `buffer`; false at the end of the stream.
bool readMore(int fd, std::vector<std::uint8_t>& buffer) {
    std::uint8_t chunk[65536];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.insert(buffer.end(), chunk, chunk + n);
    return true;
}

// Where display number `n` listens. (GCC 12 warns wrongly, -Wrestrict, about
// a literal + a temporary string.)
std::string socketPath(const std::string& n) {
    std::string path = "/tmp/.X11-unix/X";
    path.append(n);
    return path;
}

sockaddr_un unixAddress(const std::string& path, bool abstract) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // An abstract name starts after a zero byte, which the zeroed struct already supplies. The
    // size limit keeps the copy inside sun_path in both forms.
    std::memcpy(a.sun_path + (abstract ? 1 : 0), path.data(), std::min(path.size(), sizeof a.sun_path - 2));
    return a;
}

// The length must be exact for abstract sockets, where every counted byte belongs to the name;
// trailing zeros would make it a different address.
socklen_t lengthOf(const std::string& path, bool abstract) {
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
}

}  // namespace

struct XcbExtensionHidingProxy::Connection {
    int client = -1;
    int server = -1;
    // Guards hiddenSequences, which `up` fills and `down` empties.
    std::mutex lock;
    std::set<std::uint16_t> hiddenSequences;  // QueryExtension requests to answer "absent"
    std::thread up, down;
};

// Expects `upstream` with a one-character prefix: ":0" leads to /tmp/.X11-unix/X0. If no number
// can be bound, display_ stays empty and no thread starts.
XcbExtensionHidingProxy::XcbExtensionHidingProxy(const std::string& upstream, std::vector<std::string> hidden)
    : upstreamPath_(socketPath(upstream.substr(1))), hidden_(std::move(hidden)) {
    // A display number far above those servers pick for themselves, with
    // no socket file of a real server.
    for (int n = 5000; n < 6000 && display_.empty(); ++n) {
        const std::string path = socketPath(std::to_string(n));
        struct stat st;
        if (stat(path.c_str(), &st) == 0) continue;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = unixAddress(path, true);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&a), lengthOf(path, true)) == 0 &&
            listen(fd, 8) == 0) {
            listener_ = fd;
            display_ = std::to_string(n);
            display_.insert(0, 1, ':');
        } else {
            close(fd);
        }
    }
    // Started last, once the listener and the paths the thread reads are set.
    if (listener_ >= 0) acceptor_ = std::thread([this] { acceptLoop(); });
}

XcbExtensionHidingProxy::~XcbExtensionHidingProxy() {
    // The acceptor is joined first, so connections_ can no longer grow while it is walked below
    // without the lock.
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) close(listener_);
    for (auto& c : connections_) {
        // Shutdown wakes threads blocked in read or send so that the joins can finish. The
        // descriptors are closed only afterwards, as a closed number could be reused while a
        // thread still holds it.
        shutdown(c->client, SHUT_RDWR);
        shutdown(c->server, SHUT_RDWR);
        c->up.join();
        c->down.join();
        close(c->client);
        close(c->server);
    }
}

int XcbExtensionHidingProxy::connectUpstream() const {
    // As XCB does: the abstract socket first, then the file.
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = unixAddress(upstreamPath_, abstract);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&a), lengthOf(upstreamPath_, abstract)) == 0)
            return fd;
        close(fd);
    }
    return -1;
}

void XcbExtensionHidingProxy::acceptLoop() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms timeout bounds how long the loop takes to notice stop_.
        if (poll(&p, 1, 20) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int server = connectUpstream();
        if (server < 0) {
            close(client);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->client = client;
        c->server = server;
        // The threads keep this reference. It stays valid because moving the unique_ptr into the
        // vector, or growing the vector, does not move the Connection itself.
        Connection& ref = *c;
        c->up = std::thread([this, &ref] { clientToServer(ref); });
        c->down = std::thread([this, &ref] { serverToClient(ref); });
        const std::lock_guard guard(lock_);
        connections_.push_back(std::move(c));
    }
}

void XcbExtensionHidingProxy::clientToServer(Connection& c) {
    std::vector<std::uint8_t> in;
    bool setupDone = false;
    // The protocol does not send request numbers, so they are counted here: the first request
    // after setup is 1, and the count wraps at 16 bits just like the field in replies.
    std::uint16_t sequence = 0;
    for (;;) {
        for (;;) {
            std::size_t length = 0;
            if (!setupDone) {
                // 12 bytes, then the authorisation's name and data.
                if (in.size() < 12) break;
                // A name of 18 bytes and data of 16 give 12 + 20 + 16 = 48.
                length = 12 + pad4(u16(&in[6])) + pad4(u16(&in[8]));
            } else {
                if (in.size() < 4) break;
                length = std::size_t{u16(&in[2])} * 4;
                if (length == 0) {  // the big-request form
                    if (in.size() < 8) break;
                    // The minimum of 8 covers the header already read and keeps the length above
                    // zero, so the loop always advances.
                    length = std::max<std::size_t>(std::size_t{u32(&in[4])} * 4, 8);
                }
            }
            if (in.size() < length) break;
            if (setupDone) {
                ++sequence;
                if (in[0] == kQueryExtension && length >= 8) {
                    const std::string name(reinterpret_cast<const char*>(&in[8]),
                                           std::min<std::size_t>(u16(&in[4]), length - 8));
                    // Noted before the request is passed on, so that no
                    // reply can come first.
                    if (std::find(hidden_.begin(), hidden_.end(), name) != hidden_.end()) {
                        const std::lock_guard guard(c.lock);
                        c.hiddenSequences.insert(sequence);
                    }
                }
            }
            setupDone = true;
            if (!writeAll(c.server, in.data(), length)) return;
            in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
        }
        if (!readMore(c.client, in)) {
            // Passes on only the end of the client's stream; replies still on their way can flow
            // back through the other thread.
            shutdown(c.server, SHUT_WR);
            return;
        }
    }
}

void XcbExtensionHidingProxy::serverToClient(Connection& c) {
    std::vector<std::uint8_t> in;
    bool setupDone = false;
    for (;;) {
        for (;;) {
            std::size_t length = 0;
            if (!setupDone) {
                if (in.size() < 8) break;
                length = 8 + std::size_t{u16(&in[6])} * 4;
            } else {
                if (in.size() < 32) break;
                length = 32;
                // Only these two kinds can exceed 32 bytes: an extra length of 3 gives 32 + 12 =
                // 44. The mask drops the bit that marks an event sent by another client.
                if (in[0] == kReply || (in[0] & 0x7F) == kGenericEvent)
                    length += std::size_t{u32(&in[4])} * 4;
            }
            if (in.size() < length) break;
            if (setupDone && in[0] == kReply) {
                const std::lock_guard guard(c.lock);
                // Erasing the number as it matches keeps a later request with the same wrapped
                // number from being blanked. The reply is altered in place, not dropped, so the
                // client still gets one answer per query.
                if (c.hiddenSequences.erase(u16(&in[2])) != 0)
                    std::fill(in.begin() + 8, in.begin() + 12,
                              0);  // present, major opcode, first event, error
            }
            setupDone = true;
            if (!writeAll(c.client, in.data(), length)) return;
            in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
        }
        if (!readMore(c.server, in)) {
            shutdown(c.client, SHUT_WR);
            return;
        }
    }
}
