// The message loop: posted messages, input turned into messages, paint
// messages pulled from the update regions, sending and dispatching, the spy
// that sees every message, and the deferred deletion of destroyed windows.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/backend/Backend.h"
#include "platform/wm/MessageQueue.h"
#include "platform/wm/Window.h"

namespace platform {

class Activation;
class Painting;
class WindowTree;

class MessageLoop {
public:
    MessageLoop(Backend& backend, WindowTree& tree, Painting& painting, Activation& activation);
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Held by every entry that may run a window procedure (each public
    // operation of the windowing layer that sends, and each call of a
    // procedure): the objects of windows destroyed meanwhile are freed only
    // when the outermost entry ends, so no caller ever holds a Window* to
    // freed memory.
    class Entry {
    public:
        explicit Entry(MessageLoop& loop) : loop_(loop) { ++loop_.depth_; }
        ~Entry() {
            if (--loop_.depth_ == 0) loop_.freeDestroyed();
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        MessageLoop& loop_;
    };

    MRESULT send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    bool post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    // Next message by priority: posted, then input, then paint. With `wait`
    // it presents what was drawn and blocks in the backend until there is
    // one; without, it returns false when there is none.
    bool nextMessage(QMSG& out, const MessageFilter& filter, bool wait, bool remove);
    MRESULT dispatch(const QMSG& m);

    // Sees every message before the procedure does (tests log with it).
    using MessageSpy = std::function<void(HWND, ULONG, MPARAM, MPARAM)>;
    void setSpy(MessageSpy spy) { spy_ = std::move(spy); }
    // Sees every input event before it is routed; true when it took the
    // event (a host's event about its windows), which then goes no further.
    using HostEvents = std::function<bool(const InputEvent&)>;
    void setHostEvents(HostEvents hook) { hostEvents_ = std::move(hook); }

    void clearQueue() { queue_.clear(); }
    // A destroyed window: its posted messages are dropped, and its object is
    // kept until no entry runs any more.
    void bury(std::unique_ptr<Window> window);
    // Frees the kept objects at once (the session is ending).
    void freeDestroyed();

private:
    enum class InputTake { Message, Consumed, Nothing };

    MRESULT callProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    InputTake takeInput(QMSG& out, const MessageFilter& filter, bool remove);
    void popInput();
    bool takePaint(QMSG& out, const MessageFilter& filter);
    void readInput(bool wait);
    QMSG makeMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) const;
    bool passesFilter(const QMSG& m, const MessageFilter& filter) const;

    Backend& backend_;
    WindowTree& tree_;
    Painting& painting_;
    Activation& activation_;
    MessageQueue queue_;
    std::deque<InputEvent> input_;
    std::vector<InputEvent> scratchEvents_;
    std::vector<std::unique_ptr<Window>> destroyed_;
    MessageSpy spy_;
    HostEvents hostEvents_;
    bool frontSeen_ = false;  // the hook has seen input_.front()
    POINTL pointer_{0, 0};
    int depth_ = 0;
};

}  // namespace platform
