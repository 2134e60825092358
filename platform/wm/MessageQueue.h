// The posted messages of the one message queue, oldest first.
#pragma once

#include <deque>
#include <optional>

#include "platform/Platform.h"

namespace platform {

// Which messages a WinGetMsg/WinPeekMsg call accepts.
struct MessageFilter {
    HWND hwnd = NULLHANDLE;  // NULLHANDLE: any window
    ULONG first = 0;
    ULONG last = 0;  // first == last == 0: any message

    bool acceptsMessage(ULONG msg) const {
        return (first == 0 && last == 0) || (msg >= first && msg <= last);
    }
};

class MessageQueue {
public:
    void post(const QMSG& m) { posted_.push_back(m); }

    // The oldest message that `accept` takes, removed unless `remove` is false.
    template <class Accept>
    std::optional<QMSG> take(Accept&& accept, bool remove) {
        for (auto it = posted_.begin(); it != posted_.end(); ++it) {
            if (!accept(*it)) continue;
            QMSG m = *it;
            if (remove) posted_.erase(it);
            return m;
        }
        return std::nullopt;
    }

    // Drops every message for which `pred` holds (messages for windows gone).
    template <class Pred>
    void dropIf(Pred&& pred) {
        std::erase_if(posted_, pred);
    }

    void clear() { posted_.clear(); }

private:
    std::deque<QMSG> posted_;
};

}  // namespace platform
