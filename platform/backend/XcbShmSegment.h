// A MIT-SHM segment that pictures put their pixels through: a block of
// memory the server reads the image of a ShmPutImage from, instead of the
// pixels crossing the socket (a large put through the socket costs the
// server and us several switches and a copy on each side).
//
// Pieces are written one after the other and put at their offset; the
// server reads them later, in the order of the requests. The segment is
// used in two halves: when one is full, a request whose answer says that
// the server has read it is sent (not waited for), and the other half is
// written, once the server has answered the same for that one. While we
// write one half the server reads the other, so a large put seldom waits.
// A piece larger than a half waits for everything to be read and has the
// whole segment. Nothing is ever written where the server may still read.
//
// The segment is marked for removal as soon as it is attached on our side,
// so that nothing (a crash included) leaves it behind: it goes once both
// sides have let go. Where the server cannot share memory with us (another
// machine, MIT-SHM absent or refused) the segment is never usable and the
// pictures put their pixels through the socket.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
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
    // Room for a piece of `bytes` (at most bytes()), waiting for the server
    // first where it has not read what is there yet. Returns the room there
    // is then for the next pieces, at least `bytes`.
    std::size_t makeRoom(std::size_t bytes);
    // Where the next piece is to be written, and its offset for the put.
    std::uint32_t* next() const { return pixels_ + used_ / 4; }
    std::uint32_t offset() const { return static_cast<std::uint32_t>(used_); }
    // The next piece, of `bytes` (a multiple of 4), has been put.
    void used(std::size_t bytes) {
        used_ += bytes;
        touched_ = std::max(touched_, used_);
        unread_ = true;
    }
    // Waits until the server has read everything put from the segment,
    // which is then written again from its start.
    void sync();

private:
    std::size_t half() const { return bytes_ / 2 / 4 * 4; }
    // Asks the server to say when it has read the half being written.
    void fence();
    void waitFence(int half);

    xcb_connection_t* connection_;
    xcb_shm_seg_t segment_ = 0;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    // Where the next piece goes, and the end of the part being written:
    // a half, or the whole segment for a piece larger than a half.
    std::size_t used_ = 0;
    // How far the segment has ever been written: the pages it costs.
    std::size_t touched_ = 0;
    std::size_t end_ = 0;
    int writing_ = 0;     // which half
    bool whole_ = false;  // the whole segment, for a piece larger than a half
    // Something was put since the server last said it had read everything.
    bool unread_ = false;
    // For each half, the request sent when it was left, not answered yet.
    bool fencePending_[2] = {false, false};
    xcb_get_input_focus_cookie_t fences_[2]{};
    // The attach request, while its answer has not been read.
    bool checkPending_ = false;
    xcb_void_cookie_t attachCookie_{};
};

}  // namespace platform
