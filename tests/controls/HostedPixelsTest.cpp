// A frame drawn on a surface of its own is the very frame of the boxed
// desktop, pixel for pixel, even while another window covers part of it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/Startup.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/wm/Introspection.h"
#include "platform/wm/Session.h"
#include "tests/controls/MenuTestSupport.h"

namespace {

using platform::InputEvent;
using platform::Surface;

void pump(HAB hab) {
    QMSG m{};
    for (int i = 0; i < 10000 && WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE); ++i)
        WinDispatchMsg(hab, &m);
    platform::Session::current()->present();
}

HWND makeFrame(const char* title, RECTL r, ULONG menu) {
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | (menu ? FCF_MENU : 0);
    HWND client = NULLHANDLE;
    const HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "MenuTestClient", title, 0, 0, menu, &client);
    WinSetWindowPos(f, HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    return f;
}

// The menu fixture's frame, active, then its "~Calcul" pull-down open: the
// pixels of the frame and of the pull-down.
struct Picture {
    std::optional<Surface> frame, menu;
};

Picture render(bool hosted) {
    platform::HeadlessBackend::Options o;
    o.hostsTopLevels = hosted;
    auto owned = std::make_unique<platform::HeadlessBackend>(o);
    platform::HeadlessBackend& backend = *owned;
    menutest::registerTestMenu();
    const HAB hab = platform::startSession(std::move(owned));
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "MenuTestClient", menutest::clientProc, CS_SIZEREDRAW, 0);

    // Hosted, the frame is painted first while another frame lies over part
    // of it (the host stacked that one above).
    const HWND other = hosted ? makeFrame("Autre", {150, 80, 450, 300}, 0) : NULLHANDLE;
    pump(hab);
    const HWND frame = makeFrame("Essai", {60, 100, 460, 350}, menutest::kTestMenuId);
    if (hosted) {
        InputEvent e;
        e.kind = InputEvent::Kind::Restacked;
        e.window = other;
        e.sibling = frame;
        backend.pushEvent(e);
    }
    pump(hab);

    Picture p;
    auto crop = [&](HWND hwnd) -> std::optional<Surface> {
        const RECTL r = platform::introspect::desktopRect(hwnd);
        if (hosted) {
            const Surface* s = backend.host()->presented(hwnd);
            return s ? std::optional<Surface>(*s) : std::nullopt;
        }
        const Surface* desk = backend.presented();
        if (!desk) return std::nullopt;
        Surface out(r.xRight - r.xLeft, r.yTop - r.yBottom);
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < r.xRight; ++x)
                out.setPixel(x - r.xLeft, y - r.yBottom, desk->pixel(x, y));
        return out;
    };
    p.frame = crop(frame);

    // The pull-down, which covers part of the frame on the boxed desktop.
    const RECTL item = *platform::introspect::menuItemRect(WinWindowFromID(frame, FID_MENU), "~Calcul");
    const POINTL at{(item.xLeft + item.xRight) / 2, (item.yBottom + item.yTop) / 2};
    for (InputEvent::Kind k :
         {InputEvent::Kind::MouseMove, InputEvent::Kind::ButtonDown, InputEvent::Kind::ButtonUp})
        backend.pushEvent({k, at.x, at.y, 1, VK_NONE, 0, 0});
    pump(hab);
    for (const auto& w : platform::introspect::visibleWindows())
        if (w.className == "Menu" && platform::Session::current()->topLevelOf(w.hwnd) == w.hwnd)
            p.menu = crop(w.hwnd);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return p;
}

TEST(HostedPixels, EachWindowIsTheBoxedDesktopsPicture) {
    const Picture boxed = render(false);
    const Picture hosted = render(true);
    ASSERT_TRUE(boxed.frame && hosted.frame);
    ASSERT_TRUE(boxed.menu && hosted.menu);
    EXPECT_EQ(hosted.frame->width(), boxed.frame->width());
    EXPECT_TRUE(hosted.frame->pixels() == boxed.frame->pixels()) << "the frame, covered in part, is whole";
    EXPECT_TRUE(hosted.menu->pixels() == boxed.menu->pixels()) << "the pull-down";
}

}  // namespace
