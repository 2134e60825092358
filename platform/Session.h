// What WinInitialize creates and WinTerminate ends: the window tree, the
// message queue, the desktop surface, focus, activation and capture, and the
// backend they run on. One session at a time; the Win*/Gpi* functions reach
// it through Session::current().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HandleTable.h"
#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/PresentationSpace.h"
#include "platform/Region.h"
#include "platform/Surface.h"
#include "platform/WindowExtra.h"
#include "platform/WindowTable.h"
#include "platform/backend/Backend.h"

namespace platform {

// Everything WinCreateWindow takes, by name.
struct CreateParams {
    HWND parent = HWND_DESKTOP;
    std::string_view className;
    std::string_view text;
    ULONG style = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    HWND owner = NULLHANDLE;
    HWND insertBehind = HWND_TOP;
    ULONG id = 0;
    PVOID ctlData = nullptr;
    // Null, or a const std::vector<PresParam>* (Resources.h) copied into the window.
    PVOID presParams = nullptr;
};

class Session {
public:
    static constexpr int kDesktopWidth = 640;
    static constexpr int kDesktopHeight = 480;
    // Where FCF_SHELLPOSITION puts a new frame unless told otherwise: far
    // enough in that a 500 × 300 main window lies wholly on the desktop.
    static constexpr POINTL kDefaultShellPosition{70, 100};
    static constexpr POINTL kDefaultShellSize{320, 200};
    // Window positions and sizes are kept in these ranges (as the 16-bit
    // WM_SIZE parameters can carry them); larger requests are clamped.
    static constexpr LONG kMaxCoordinate = 32767;

    explicit Session(std::unique_ptr<Backend> backend);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The running session, or null outside WinInitialize..WinTerminate.
    static Session* current();

    HAB hab() const { return hab_; }
    Backend& backend() { return *backend_; }
    Surface& desktopSurface() { return surface_; }
    WindowTable& windows() { return windows_; }
    const WindowTable& windows() const { return windows_; }
    MessageQueue& queue() { return queue_; }

    HMQ createQueue();
    bool destroyQueue(HMQ hmq);

    // --- classes -----------------------------------------------------------
    // Registering a name again replaces the earlier registration.
    bool registerClass(std::string_view name, PFNWP procedure, ULONG style);
    const WindowClass* findClass(std::string_view name) const;

    // --- the shell's choice for FCF_SHELLPOSITION -------------------------
    void setShellPosition(POINTL p) { shellPosition_ = p; }
    POINTL shellPosition() const { return shellPosition_; }

    // --- window tree --------------------------------------------------------
    HWND createWindow(const CreateParams& p);
    bool destroyWindow(HWND hwnd);
    bool setWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
    bool enableWindow(HWND hwnd, bool enable);
    bool setText(HWND hwnd, std::string_view text);
    PFNWP subclass(HWND hwnd, PFNWP procedure);

    Window* find(HWND hwnd) { return windows_.find(hwnd); }
    const Window* find(HWND hwnd) const { return windows_.find(hwnd); }
    // Shown, with every ancestor shown.
    bool isVisible(HWND hwnd) const;
    // Neither it nor any ancestor disabled.
    bool isEffectivelyEnabled(HWND hwnd) const;
    // The ancestor that is a child of the desktop (the window itself when it
    // is one); NULLHANDLE for the desktop and stale handles.
    HWND topLevelOf(HWND hwnd) const;
    bool isAncestorOrSelf(HWND ancestor, HWND hwnd) const;
    POINTL desktopOrigin(HWND hwnd) const;
    RECTL desktopRect(HWND hwnd) const;
    // The part of the window that is on screen, in desktop coordinates:
    // cut by every ancestor, by the siblings above it at each level and,
    // when asked, by its own visible children.
    Region visibleRegion(HWND hwnd, bool clipChildren) const;
    // Topmost visible window under a desktop point (the desktop when none).
    HWND windowAt(POINTL desktopPoint) const;

    // --- focus, activation, capture -------------------------------------------
    bool setFocus(HWND hwnd);  // NULLHANDLE: no focus
    HWND focus() const { return focus_; }
    // Makes a top-level window the active one: deactivates the old one,
    // brings the new one to the top and sends both WM_ACTIVATE.
    bool activate(HWND topLevel);
    HWND active() const { return active_; }
    bool setCapture(HWND hwnd);
    HWND capture() const { return capture_; }

    // --- messages -----------------------------------------------------------
    MRESULT send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    bool post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    // Next message by priority: posted, then input, then paint. With `wait`
    // it blocks in the backend until there is one; without, it returns
    // false when there is none.
    bool nextMessage(QMSG& out, const MessageFilter& filter, bool wait, bool remove);
    MRESULT dispatch(const QMSG& m);

    // Sees every message before the procedure does (tests log with it).
    using MessageSpy = std::function<void(HWND, ULONG, MPARAM, MPARAM)>;
    void setMessageSpy(MessageSpy spy) { spy_ = std::move(spy); }

    // --- painting -------------------------------------------------------------
    // r in window coordinates; null for the whole window.
    void invalidate(HWND hwnd, const RECTL* r, bool includeChildren);
    void validate(HWND hwnd, const RECTL* r, bool includeChildren);
    HPS beginPaint(HWND hwnd, RECTL* paintRect);
    bool endPaint(HPS hps);
    // A space over the window's whole visible part, for drawing outside
    // WM_PAINT; release it with releasePresentationSpace.
    HPS getPresentationSpace(HWND hwnd);
    bool releasePresentationSpace(HPS hps);
    // Null for a stale space or one whose window is gone.
    PresentationSpace* presentationSpace(HPS hps);
    // The invalid visible window that should be painted next (within the
    // given window's family when it is not NULLHANDLE), if any.
    HWND nextWindowToPaint(HWND within = NULLHANDLE) const;
    // Shows what was drawn since the last present.
    void present();
    const Region& dirty() const { return dirty_; }

private:
    friend class InputRouter;

    enum class InputTake { Message, Consumed, Nothing };
    // Held by every entry that may run a window procedure (each public
    // operation that sends, and each call of a procedure): the objects of
    // windows destroyed meanwhile are freed only when the outermost entry
    // ends, so no entry ever holds a Window* to freed memory.
    class Entry {
    public:
        explicit Entry(Session& s) : s_(s) { ++s_.entryDepth_; }
        ~Entry() {
            if (--s_.entryDepth_ == 0) s_.collectGraveyard();
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        Session& s_;
    };

    MRESULT callProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    void collectGraveyard();
    void destroyTree(HWND hwnd);
    void afterRemoval(bool hadFocus, bool hadActive, HWND formerOwner);
    void expose(HWND parent, const Region& desktopArea);
    void invalidateTree(Window& w, const RECTL& r, bool includeChildren);
    void validateTree(Window& w, const RECTL& r, bool includeChildren);
    HPS makePresentationSpace(HWND hwnd, Region clip);
    void restack(Window& w, HWND insertBehind);
    void onBecameVisible(HWND hwnd);
    void onBecameHidden(HWND hwnd);
    InputTake takeInput(QMSG& out, const MessageFilter& filter, bool remove);
    bool takePaint(QMSG& out, const MessageFilter& filter);
    QMSG makeMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) const;
    bool passesFilter(const QMSG& m, const MessageFilter& filter) const;

    std::unique_ptr<Backend> backend_;
    Surface surface_;
    WindowTable windows_;
    MessageQueue queue_;
    std::vector<WindowClass> classes_;
    std::vector<std::unique_ptr<Window>> graveyard_;
    HandleTable<PresentationSpace> spaces_;
    std::deque<InputEvent> input_;
    std::vector<InputEvent> scratchEvents_;
    Region dirty_;
    MessageSpy spy_;

    HAB hab_ = 0;
    HMQ hmq_ = 0;
    HWND focus_ = NULLHANDLE;
    HWND active_ = NULLHANDLE;
    HWND capture_ = NULLHANDLE;
    POINTL shellPosition_ = kDefaultShellPosition;
    POINTL pointer_{0, 0};
    int entryDepth_ = 0;
    std::uint64_t serial_ = 0;
};

}  // namespace platform
