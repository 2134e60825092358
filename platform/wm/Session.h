// What WinInitialize creates and WinTerminate ends: the owner of the backend,
// the desktop surface, the window classes and the four parts of the window
// manager (the tree, painting, activation and focus, the message loop). It
// carries out the operations that touch several parts at once: creating,
// destroying, placing, enabling and naming windows. One session at a time;
// the Win*/Gpi* functions reach it through Session::current().
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/backend/Backend.h"
#include "platform/graphics/Surface.h"
#include "platform/wm/Activation.h"
#include "platform/wm/HostLink.h"
#include "platform/wm/MessageLoop.h"
#include "platform/wm/Painting.h"
#include "platform/wm/Window.h"
#include "platform/wm/WindowExtra.h"
#include "platform/wm/WindowTree.h"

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
    // The desktop the layer makes on its own; a backend may offer another
    // size (Backend::offeredDesktop), and desktopSize() is the one in use.
    static constexpr DesktopSize kBoxedDesktop{640, 480};
    // Window positions and sizes are kept in these ranges (as the 16-bit
    // WM_SIZE parameters can carry them); larger requests are clamped.
    static constexpr LONG kMaxCoordinate = 32767;

    // The desktop's procedure and the classes every program finds
    // registered come from whoever starts the session (WinInitialize, with
    // the control kit's list), so that the window manager knows no class.
    Session(std::unique_ptr<Backend> backend, const BuiltinClass& desktop,
            std::span<const BuiltinClass> classes);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The running session, or null outside WinInitialize..WinTerminate.
    static Session* current();

    HAB hab() const { return hab_; }
    DesktopSize desktopSize() const { return desktop_; }
    Backend& backend() { return *backend_; }
    // The boxed desktop's pixels; a token one of a pixel when each top-level
    // window has its own (Painting::topLevelSurface).
    Surface& desktopSurface() { return surface_; }
    WindowTree& tree() { return tree_; }
    const WindowTree& tree() const { return tree_; }
    WindowTable& windows() { return tree_.table(); }
    Painting& painting() { return painting_; }
    Activation& activation() { return activation_; }
    MessageLoop& loop() { return loop_; }
    HostLink& hostLink() { return hostLink_; }
    const HostLink& hostLink() const { return hostLink_; }

    HMQ createQueue();
    bool destroyQueue(HMQ hmq);

    // Registering a name again replaces the earlier registration.
    bool registerClass(std::string_view name, PFNWP procedure, ULONG style);
    const WindowClass* findClass(std::string_view name) const;

    HWND createWindow(const CreateParams& p);
    bool destroyWindow(HWND hwnd);
    // Changes what `fl` names, then sends WM_FORMATFRAME (frames), WM_SIZE,
    // WM_MOVE and WM_SHOW as they apply.
    bool setWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
    bool enableWindow(HWND hwnd, bool enable);
    bool setText(HWND hwnd, std::string_view text);
    PFNWP subclass(HWND hwnd, PFNWP procedure);

    // Short ways to the parts, for the controls, the tests and the benches.
    Window* find(HWND hwnd) const { return tree_.find(hwnd); }
    HWND topLevelOf(HWND hwnd) const { return tree_.topLevelOf(hwnd); }
    HWND active() const { return activation_.active(); }
    bool activate(HWND topLevel) { return activation_.activate(topLevel); }
    void present() { painting_.present(); }
    void setMessageSpy(MessageLoop::MessageSpy spy) { loop_.setSpy(std::move(spy)); }

private:
    // What one WinSetWindowPos changed, for the steps after applying it.
    struct PositionChange {
        ULONG flags = 0;
        bool wasVisible = false, nowVisible = false;
        Region before;  // what it covered on screen, desktop coordinates
        LONG oldCx = 0, oldCy = 0;
        bool sized = false, moved = false, raised = false, restacked = false, shownChanged = false;
    };
    // The steps of setWindowPos: change the record (no message), invalidate
    // what it no longer covers, let a resized frame lay out its controls
    // (false when that destroyed it), invalidate its new picture, and send
    // WM_SIZE, WM_MOVE, WM_SHOW and pass the activation on.
    PositionChange applyPosition(Window& w, HWND insertBehind, POINTL at, POINTL size, ULONG fl);
    void tellHost(const Window& w, const PositionChange& c, HWND insertBehind);
    void exposeUncovered(const Window& w, const PositionChange& c);
    bool layOutFrame(HWND hwnd, const PositionChange& c);
    void invalidateNewPicture(HWND hwnd, const PositionChange& c);
    void notifyPosition(HWND hwnd, const PositionChange& c);

    void destroyTree(HWND hwnd);

    std::unique_ptr<Backend> backend_;
    DesktopSize desktop_;
    Surface surface_;
    WindowTree tree_;
    Painting painting_;
    MessageLoop loop_;
    Activation activation_;
    HostLink hostLink_;
    std::vector<WindowClass> classes_;
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    std::uint64_t serial_ = 0;  // creation order, for WinWindowFromID
};

}  // namespace platform
