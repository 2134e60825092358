// A MIT-SHM segment that pictures put their pixels through: a block of
// memory the server reads the image of a ShmPutImage from, instead of the
// pixels crossing the socket (a large put through the socket costs the
// server and us several switches and a copy on each side).
//
// Pieces are written one after the other from the segment's start and put
// at their offset; the server reads them later, in the order of the
// requests. A piece that no longer fits waits once for the server to have
// read everything put so far (one round trip), and the segment is written
// again from its start; nothing is ever written where the server may still
// read.
//
// The segment is marked for removal as soon as it is attached on our side,
// so that nothing (a crash included) leaves it behind: it goes once both
// sides have let go. Where the server cannot share memory with us (another
// machine, MIT-SHM absent or refused) the segment is never usable and the
// pictures put their pixels through the socket.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace platform {

class XcbShmSegment {
public:
    explicit XcbShmSegment(xcb_connection_t* connection) : connection_(connection) {}
    ~XcbShmSegment();
    XcbShmSegment(const XcbShmSegment&) = delete;
    XcbShmSegment& operator=(const XcbShmSegment&) = delete;

    // Whether the server offers MIT-SHM at all (from the connection's
    // extension data, asked for once by the connection: no round trip).
    static bool offered(xcb_connection_t* connection);

    // A segment of `bytes`, the server asked to attach it. The answer is
    // read at the first usable(): asked early, it has come by then with the
    // replies the program waits for anyway, and costs no round trip of its
    // own. A segment held before is let go first.
    void request(std::size_t bytes);
    // request, and the answer read at once; false when the server cannot
    // share memory with us.
    bool attach(std::size_t bytes);
    // Let go, on both sides (after the server has read what was put).
    void detach();
    // True when the server has attached the segment.
    bool usable();

    std::size_t bytes() const { return bytes_; }
    xcb_shm_seg_t id() const { return segment_; }
    // Room for a piece of `bytes`, waiting for the server first when what
    // is left is smaller (and the piece would fit an empty segment).
    // Returns the room left after that.
    std::size_t makeRoom(std::size_t bytes);
    // Where the next piece is to be written, and its offset for the put.
    std::uint32_t* next() const { return pixels_ + used_ / 4; }
    std::uint32_t offset() const { return static_cast<std::uint32_t>(used_); }
    // The next piece, of `bytes` (a multiple of 4), has been put.
    void used(std::size_t bytes) { used_ += bytes; }
    // Waits until the server has read everything put from the segment,
    // which is then written again from its start.
    void sync();

private:
    xcb_connection_t* connection_;
    xcb_shm_seg_t segment_ = 0;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    // Bytes put since the last sync: the server may not have read them yet.
    std::size_t used_ = 0;
    // The attach request, while its answer has not been read.
    bool checkPending_ = false;
    xcb_void_cookie_t attachCookie_{};
};

}  // namespace platform
