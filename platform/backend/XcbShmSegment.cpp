#include "platform/backend/XcbShmSegment.h"

#include <sys/shm.h>

#include <cstdlib>
#include <utility>

namespace platform {

XcbShmSegment::~XcbShmSegment() {
    detach();
}

bool XcbShmSegment::offered(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    return shm != nullptr && shm->present;
}

void XcbShmSegment::request(std::size_t bytes) {
    detach();
    if (bytes == 0 || xcb_connection_has_error(connection_)) return;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return;
    void* at = shmat(id, nullptr, 0);
    // Marked for removal at once, so that nothing (a crash before the
    // answer included) can leave it behind; it goes once both sides have
    // let go, and the server may still attach it meanwhile.
    shmctl(id, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) return;
    segment_ = xcb_generate_id(connection_);
    // Read-only for the server; a server on another machine cannot attach
    // at all, which the answer says.
    attachCookie_ = xcb_shm_attach_checked(connection_, segment_, static_cast<std::uint32_t>(id), 1);
    checkPending_ = true;
    pixels_ = static_cast<std::uint32_t*>(at);
    bytes_ = bytes;
    used_ = 0;
    touched_ = 0;
    end_ = half();
    writing_ = 0;
    whole_ = false;
    unread_ = false;
}

bool XcbShmSegment::attach(std::size_t bytes) {
    request(bytes);
    return usable();
}

bool XcbShmSegment::usable() {
    if (checkPending_) {
        checkPending_ = false;
        xcb_generic_error_t* error = xcb_request_check(connection_, attachCookie_);
        const bool refused = error != nullptr || xcb_connection_has_error(connection_);
        std::free(error);
        if (refused) {
            // Nothing to detach on the server's side.
            shmdt(pixels_);
            segment_ = 0;
            pixels_ = nullptr;
            bytes_ = 0;
        }
    }
    return segment_ != 0;
}

void XcbShmSegment::detach() {
    if (pixels_ == nullptr) return;
    if (!xcb_connection_has_error(connection_) && usable()) {
        sync();  // the server may still be reading the segment
        xcb_shm_detach(connection_, segment_);
    }
    if (pixels_ != nullptr) shmdt(pixels_);
    segment_ = 0;
    pixels_ = nullptr;
    bytes_ = 0;
    used_ = 0;
    touched_ = 0;
    end_ = 0;
    whole_ = false;
    unread_ = false;
    checkPending_ = false;
    // An answer not read is dropped (the connection has gone, or sync read
    // a later one).
    for (int i = 0; i < 2; ++i)
        if (std::exchange(fencePending_[i], false) && !xcb_connection_has_error(connection_))
            xcb_discard_reply(connection_, fences_[i].sequence);
}

std::size_t XcbShmSegment::makeRoom(std::size_t bytes) {
    // A piece that fits in what has been written before goes there, once
    // the server has read it, rather than into pages never touched: the
    // memory the segment costs stays what its largest present needed.
    if (used_ != 0 && used_ + bytes > touched_ && bytes <= touched_) sync();
    if (end_ - used_ >= bytes) return end_ - used_;
    if (bytes > half() || whole_) {
        // A piece larger than a half has the whole segment, and a part
        // written across both halves is read in full before either is
        // written again.
        sync();
        if (bytes > half()) {
            whole_ = true;
            end_ = bytes_;
        }
        return end_ - used_;
    }
    // The half being written is full: the server reads it while the
    // other one is written, once it has read that one.
    fence();
    writing_ ^= 1;
    waitFence(writing_);
    used_ = static_cast<std::size_t>(writing_) * half();
    end_ = used_ + half();
    return end_ - used_;
}

void XcbShmSegment::fence() {
    // Requests are handled in order: once this is answered, every put
    // before it has been read from the segment. Sent at once, for the
    // server to read the half while the other is written.
    fences_[writing_] = xcb_get_input_focus(connection_);
    fencePending_[writing_] = true;
    xcb_flush(connection_);
}

void XcbShmSegment::waitFence(int which) {
    if (!std::exchange(fencePending_[which], false)) return;
    std::free(xcb_get_input_focus_reply(connection_, fences_[which], nullptr));
}

void XcbShmSegment::sync() {
    // Once this is answered, every put before it has been read; the answers
    // to the halves' requests, earlier, are no longer needed.
    for (int i = 0; i < 2; ++i)
        if (std::exchange(fencePending_[i], false)) xcb_discard_reply(connection_, fences_[i].sequence);
    if (unread_) std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    unread_ = false;
    used_ = 0;
    end_ = half();
    writing_ = 0;
    whole_ = false;
}

}  // namespace platform
