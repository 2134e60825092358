#include "platform/backend/XcbClipboard.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/Codepage850.h"

namespace platform {

namespace {

using A = XcbConnection;

// No clipboard text worth pasting is larger; a larger one is cut here.
constexpr std::size_t kMaxClipboardBytes = 16u << 20;
// Each answer of a clipboard owner (a reply, an INCR chunk) comes by then.
constexpr int kSelectionTimeoutMs = 2000;
// A paste, all its INCR chunks included, ends by then: an owner that
// trickles its text must not freeze the program.
constexpr int kPasteDeadlineMs = 5000;
// Each open INCR transfer holds on to a text until its requestor has taken
// it; requestors that ask and never take may not pile them up.
constexpr std::size_t kMaxOpenTransfers = 4;
constexpr std::chrono::seconds kTransferIdleLimit{10};

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Latin-1 of the code page's text, for requestors that want STRING; what
// Latin-1 lacks (box drawing, ı, ƒ) is left out.
std::string cp850ToLatin1(std::string_view cp850Text) {
    std::string out;
    for (const char c : cp850Text) {
        const char32_t u = cp850::toUnicode(static_cast<unsigned char>(c));
        if (u <= 0xFF) out += static_cast<char>(u);
    }
    return out;
}

}  // namespace

XcbClipboard::XcbClipboard(XcbConnection& server, xcb_window_t window, const SignalDescriptor& signals)
    : server_(server), connection_(server.get()), window_(window), signals_(signals) {}

void XcbClipboard::cleared(const xcb_selection_clear_event_t& e) {
    if (e.selection != atom(A::Clipboard)) return;
    ownedText_.reset();
    ownedLatin1_.reset();
}

void XcbClipboard::propertyChanged(const xcb_property_notify_event_t& e) {
    if (e.window == window_) lastTime_ = e.time;
    if (e.state == XCB_PROPERTY_DELETE) continueTransfer(e.window, e.atom);
}

template <typename Wanted>
xcb_generic_event_t* XcbClipboard::waitFor(Wanted wanted, std::chrono::steady_clock::time_point deadline) {
    deadline =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kSelectionTimeoutMs));
    // SIGINT and SIGTERM end the wait, left pending for the backend to turn
    // into the Quit: the program ends at once, whatever the owner does.
    return server_.waitFor([&](const xcb_generic_event_t& e) { return wanted(&e); },
                           [this](const xcb_generic_event_t& e) { return takenWhileWaiting(e); }, deadline,
                           signals_.fd());
}

bool XcbClipboard::takenWhileWaiting(const xcb_generic_event_t& e) {
    if (XcbConnection::typeOf(e) == XCB_SELECTION_REQUEST) {
        // Another program may ask for our own clipboard meanwhile.
        answer(reinterpret_cast<const xcb_selection_request_event_t&>(e));
        return true;
    }
    const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
    if (XcbConnection::typeOf(e) == XCB_PROPERTY_NOTIFY && p.window == window_ &&
        p.atom == atom(A::Transfer)) {
        // The paste's own traffic, one or two for each chunk: kept, they
        // would pile up for as long as an owner trickles.
        if (XcbConnection::fromServer(e)) lastTime_ = p.time;
        return true;
    }
    return false;  // set aside for the backend
}

void XcbClipboard::set(std::string_view cp850Text) {
    ownedText_ = std::make_shared<const std::string>(cp850::toUtf8(cp850Text));
    ownedLatin1_.reset();
    ownedSince_ = lastTime_;
    xcb_set_selection_owner(connection_, window_, atom(A::Clipboard), lastTime_);
    if (!serverNamesUsOwner()) ownedText_.reset();
}

bool XcbClipboard::serverNamesUsOwner() {
    const auto cookie = xcb_get_selection_owner(connection_, atom(A::Clipboard));
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(connection_, cookie, nullptr);
    const bool ours = reply != nullptr && reply->owner == window_;
    std::free(reply);
    return ours;
}

void XcbClipboard::answer(const xcb_selection_request_event_t& request) {
    const xcb_selection_request_event_t* req = &request;
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = req->time;
    notify.requestor = req->requestor;
    notify.selection = req->selection;
    notify.target = req->target;
    notify.property = XCB_ATOM_NONE;  // refused, unless answered below
    // Old clients name no property: the target is the property then.
    const xcb_atom_t property = req->property != XCB_ATOM_NONE ? req->property : req->target;
    // We never ask ourselves (clipboardText reads our own text directly), so
    // a request naming our window comes from someone else, and answering it
    // would write on our window, or for INCR change what we listen to there.
    const bool ours = ownedText_ != nullptr && req->selection == atom(A::Clipboard) &&
                      req->owner == window_ && req->requestor != window_;
    if (ours) {
        auto put = [&](xcb_atom_t type, std::uint8_t format, std::uint32_t count, const void* data) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, req->requestor, property, type, format,
                                count, data);
            notify.property = property;
        };
        if (req->target == atom(A::Targets)) {
            const xcb_atom_t targets[] = {atom(A::Targets), atom(A::Timestamp), atom(A::Utf8String),
                                          XCB_ATOM_STRING, atom(A::Text)};
            put(XCB_ATOM_ATOM, 32, std::size(targets), targets);
        } else if (req->target == atom(A::Timestamp)) {
            put(XCB_ATOM_INTEGER, 32, 1, &ownedSince_);
        } else if (req->target == atom(A::Utf8String) || req->target == atom(A::Text) ||
                   req->target == XCB_ATOM_STRING) {
            const bool latin1 = req->target == XCB_ATOM_STRING;
            if (latin1 && ownedLatin1_ == nullptr)
                ownedLatin1_ =
                    std::make_shared<const std::string>(cp850ToLatin1(cp850::fromUtf8(*ownedText_)));
            const std::shared_ptr<const std::string>& data = latin1 ? ownedLatin1_ : ownedText_;
            const xcb_atom_t type = latin1 ? static_cast<xcb_atom_t>(XCB_ATOM_STRING) : atom(A::Utf8String);
            if (data->size() <= server_.requestChunkBytes()) {
                put(type, 8, static_cast<std::uint32_t>(data->size()), data->data());
            } else {
                // Too large for one request: announced as INCR, then sent in
                // chunks, each when the requestor has deleted the last.
                const auto total = static_cast<std::uint32_t>(data->size());
                put(atom(A::Incr), 32, 1, &total);
                startTransfer(req->requestor, property, type, data);
            }
        }
    }
    xcb_send_event(connection_, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
}

void XcbClipboard::startTransfer(std::uint32_t requestor, std::uint32_t property, std::uint32_t type,
                                 std::shared_ptr<const std::string> data) {
    dropIdleTransfers();
    // A second request into the same property starts that transfer afresh.
    std::erase_if(transfers_, [&](const OutgoingTransfer& t) {
        return t.requestor == requestor && t.property == property;
    });
    if (transfers_.size() >= kMaxOpenTransfers) transfers_.erase(transfers_.begin());  // the oldest
    // This selects events for our connection only (each client has its own
    // mask on a window): property deletes ask for the next chunk, the
    // window's destruction ends the transfer.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &mask);
    transfers_.push_back(
        OutgoingTransfer{requestor, property, type, std::move(data), 0, std::chrono::steady_clock::now()});
}

void XcbClipboard::continueTransfer(std::uint32_t window, std::uint32_t property) {
    dropIdleTransfers();
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        if (it->requestor != window || it->property != property) continue;
        const std::string& data = *it->data;
        const std::size_t n = std::min(server_.requestChunkBytes(), data.size() - it->sent);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, it->type, 8,
                            static_cast<std::uint32_t>(n), data.data() + it->sent);
        it->sent += n;
        it->lastActive = std::chrono::steady_clock::now();
        if (n == 0) transfers_.erase(it);  // the empty chunk ends the transfer
        xcb_flush(connection_);
        return;
    }
}

void XcbClipboard::dropTransfersTo(std::uint32_t window) {
    std::erase_if(transfers_, [&](const OutgoingTransfer& t) { return t.requestor == window; });
}

void XcbClipboard::dropIdleTransfers() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(transfers_,
                  [&](const OutgoingTransfer& t) { return now - t.lastActive > kTransferIdleLimit; });
}

XcbClipboard::Read XcbClipboard::readSelection(std::uint32_t target,
                                               std::chrono::steady_clock::time_point deadline,
                                               std::string& bytes) {
    const xcb_atom_t property = atom(A::Transfer);
    // Whatever an earlier, abandoned transfer left there would look like an answer.
    xcb_delete_property(connection_, window_, property);
    // Each request carries a server time of its own, which the answer
    // repeats: an owner's late answer to an earlier request for the same
    // target differs from this one's in nothing else. An empty append makes
    // the server stamp a PropertyNotify with its time now.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, property, atom(A::Utf8String), 8, 0,
                        nullptr);
    xcb_generic_event_t* stamp = waitFor(
        [&](const xcb_generic_event_t* ev) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            return XcbConnection::fromServer(*ev) && XcbConnection::typeOf(*ev) == XCB_PROPERTY_NOTIFY &&
                   p->window == window_ && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        },
        deadline);
    if (stamp == nullptr) return Read::Failed;
    const xcb_timestamp_t time = reinterpret_cast<xcb_property_notify_event_t*>(stamp)->time;
    std::free(stamp);
    lastTime_ = time;
    xcb_convert_selection(connection_, window_, atom(A::Clipboard), target, property, time);
    // Only the answer to this request: a late one to an earlier request
    // (another time or target, or put elsewhere) would be read as this one.
    xcb_generic_event_t* e = waitFor(
        [&](const xcb_generic_event_t* ev) {
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
            return XcbConnection::typeOf(*ev) == XCB_SELECTION_NOTIFY && n->requestor == window_ &&
                   n->time == time && n->selection == atom(A::Clipboard) && n->target == target &&
                   (n->property == property || n->property == XCB_ATOM_NONE);
        },
        deadline);
    if (e == nullptr) return Read::Failed;
    const bool refused = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == XCB_ATOM_NONE;
    std::free(e);
    if (refused) return Read::Refused;

    // Reads the property whole and deletes it; false when it is gone.
    auto take = [&](xcb_atom_t& type, std::string& into) {
        const auto cookie = xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                             static_cast<std::uint32_t>(kMaxClipboardBytes / 4));
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
        if (reply == nullptr) return false;
        type = reply->type;
        const auto* value = static_cast<const char*>(xcb_get_property_value(reply));
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
        into.append(value, std::min(length, kMaxClipboardBytes - std::min(into.size(), kMaxClipboardBytes)));
        std::free(reply);
        return true;
    };
    xcb_atom_t type = XCB_ATOM_NONE;
    std::string first;
    if (!take(type, first)) return Read::Failed;
    if (type != atom(A::Incr)) {
        bytes = std::move(first);
        return Read::Taken;
    }
    // INCR: each new value of the property is the next chunk, the empty one
    // the last. A transfer cut short by the owner or the deadline pastes
    // nothing rather than the part that came.
    bytes.clear();
    for (;;) {
        xcb_generic_event_t* next = waitFor(
            [&](const xcb_generic_event_t* ev) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
                return XcbConnection::fromServer(*ev) && XcbConnection::typeOf(*ev) == XCB_PROPERTY_NOTIFY &&
                       p->window == window_ && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            },
            deadline);
        if (next == nullptr) return Read::Failed;
        std::free(next);
        const std::size_t had = bytes.size();
        std::string chunk;
        if (!take(type, chunk)) return Read::Failed;
        // The last chunk is an empty value of the text's type; a property
        // that is gone (type None) was taken away by an owner that gave up.
        if (chunk.empty()) return type == XCB_ATOM_NONE ? Read::Failed : Read::Taken;
        bytes += chunk;
        // Enough: the owner gives up on the rest by itself.
        if (bytes.size() >= kMaxClipboardBytes || bytes.size() == had) {
            bytes.resize(std::min(bytes.size(), kMaxClipboardBytes));
            return Read::Taken;
        }
    }
}

std::string XcbClipboard::paste() {
    if (ownedText_ != nullptr) {
        // Another program may have taken it, its SelectionClear not read yet.
        if (serverNamesUsOwner()) return cp850::fromUtf8(*ownedText_);
        ownedText_.reset();
        ownedLatin1_.reset();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPasteDeadlineMs);
    std::string bytes;
    switch (readSelection(atom(A::Utf8String), deadline, bytes)) {
        case Read::Taken:
            return cp850::fromUtf8(bytes);
        case Read::Failed:
            return {};  // an owner that did not answer in time would only be waited for again
        case Read::Refused:
            break;
    }
    if (readSelection(XCB_ATOM_STRING, deadline, bytes) == Read::Taken)
        return cp850::fromUtf8(latin1ToUtf8(bytes));
    return {};
}

}  // namespace platform
