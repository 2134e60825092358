// Each top-level window an X window of its own, under a real window manager
// on a private 1920 × 1080 Xvfb: where the windows land, what the window
// manager reads of them, their pictures, and the window manager's answers
// (focus, places, stacking, close requests, moves, grabs) as the layer gets
// them. The test plays the layer through the backend's hosting calls and
// looks at the server through a connection of its own, with XTEST for the
// pointer. Every case runs under openbox, icewm and fluxbox, which differ in
// how they place, focus and move windows, and where their panels leave the
// usable area; a case is skipped when Xvfb or its window manager is not
// installed.
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/XcbBackend.h"
#include "platform/backend/XcbHostGeometry.h"
#include "platform/backend/XcbTopLevelHost.h"
#include "platform/graphics/Palette.h"
#include "tests/platform/XcbExtensionHidingProxy.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XvfbServer.h"

using platform::InputEvent;
using platform::Surface;
using platform::TopLevel;
using platform::XcbBackend;
using platform::XcbHostGeometry;
using Kind = InputEvent::Kind;
using HostRect = platform::Viewport::HostRect;
using namespace std::chrono_literals;

namespace {

// --- the desktop's place on the screen, without a server ------------------

TEST(XcbHostGeometry, ScaleIsTheLargestThatFitsTheBoxedDesktopUnlessOneIsAskedFor) {
    struct Case {
        HostRect usable;
        std::optional<int> requested;
        int scale;
    } cases[] = {
        {{0, 0, 1920, 1080}, std::nullopt, 2},  // 1080 / 480 = 2
        {{0, 0, 1920, 1440}, std::nullopt, 3},
        {{0, 0, 800, 600}, std::nullopt, 1},
        {{0, 0, 600, 400}, std::nullopt, 1},  // smaller than the boxed desktop: still 1
        {{0, 0, 1920, 1080}, 3, 3},
        {{0, 0, 1920, 1080}, 1, 1},
        {{0, 0, 100, 50}, 60, 1},  // would leave no desktop: the rule's own
        {{0, 0, 1920, 1080}, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XcbHostGeometry::chooseScale(c.usable, {640, 480}, c.requested), c.scale)
            << c.usable.w << "x" << c.usable.h << " asked " << c.requested.value_or(-1);
}

TEST(XcbHostGeometry, ScaleTextIsPlainDigitsWithinRange) {
    struct Case {
        const char* text;
        std::optional<int> scale;
    } cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"2", 2},
        {"1000", 1000},
        {"0", std::nullopt},
        {"1001", std::nullopt},
        {"-2", std::nullopt},
        {"+2", std::nullopt},
        {" 2", std::nullopt},
        {"2x", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XcbHostGeometry::parseScale(c.text), c.scale) << (c.text ? c.text : "(null)");
}

TEST(XcbHostGeometry, LayerOriginIsTheUsableAreasLowerLeftAndBothWaysAgree) {
    // A 30-pixel panel on top, an odd height left: the spare root row lies
    // at the top, the desktop on the area's lower edge.
    const XcbHostGeometry g(HostRect{0, 30, 1920, 1049}, 2);
    EXPECT_EQ(g.desktop(), (platform::DesktopSize{960, 524}));
    struct Case {
        RECTL layer;
        HostRect root;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 1079 - 20, 20, 20}},           // lower-left corner
        {{70, 100, 570, 400}, {140, 31 + 248, 1000, 600}},  // the main frame's place
        {{950, 514, 960, 524}, {1900, 31, 20, 20}},         // upper-right corner
        {{-5, -5, 5, 5}, {-10, 1079 - 10, 20, 20}},         // partly off the desktop
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.toRoot(c.layer), c.root) << c.layer.xLeft << "," << c.layer.yBottom;
        const RECTL back = g.toLayer(c.root);
        EXPECT_EQ(std::vector<LONG>({back.xLeft, back.yBottom, back.xRight, back.yTop}),
                  std::vector<LONG>({c.layer.xLeft, c.layer.yBottom, c.layer.xRight, c.layer.yTop}));
    }
    // A window manager may put a window on an odd pixel: it is in the layer
    // pixel that holds its corner.
    const RECTL odd = g.toLayer(HostRect{141, 31 + 249, 1000, 600});
    EXPECT_EQ(odd.xLeft, 70);
    EXPECT_EQ(odd.yTop, 400);
    // Sizes beyond what an X window can be are held to it.
    const HostRect huge = g.toRoot(RECTL{0, 0, 40000, 40000});
    EXPECT_EQ(huge.w, 32767);
    EXPECT_EQ(huge.h, 32767);
}

// --- the windows under each window manager --------------------------------

bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

constexpr HWND kMain = 0x1001, kDialog = 0x1002, kMenu = 0x1003, kOther = 0x1004;

std::string describe(const InputEvent& e) {
    auto h = [](HWND w) { return std::to_string(w & 0xF); };
    switch (e.kind) {
        case Kind::FocusIn:
            return "focus in " + h(e.window);
        case Kind::FocusOut:
            return "focus out " + h(e.window);
        case Kind::Close:
            return "close " + h(e.window);
        case Kind::Quit:
            return "quit";
        case Kind::Restacked:
            return "restacked " + h(e.window) + " above " + h(e.sibling);
        case Kind::Configured:
            return "configured " + h(e.window) + " at " + std::to_string(e.x) + "," + std::to_string(e.y) +
                   " " + std::to_string(e.cx) + "x" + std::to_string(e.cy);
        case Kind::ButtonDown:
            return "down " + h(e.window) + " at " + std::to_string(e.x) + "," + std::to_string(e.y);
        case Kind::ButtonUp:
            return "up " + h(e.window) + " at " + std::to_string(e.x) + "," + std::to_string(e.y);
        default:
            return "";
    }
}

// One server with its window manager for each window manager named, made
// at the first case that needs it and kept for the process's other cases.
struct Desk {
    std::optional<testsupport::XvfbServer> server;
    std::optional<testsupport::WindowManager> wm;
};

class XcbTopLevelHostTest : public testing::TestWithParam<std::string> {
protected:
    static Desk* deskFor(const std::string& wm) {
        auto [it, made] = desks_.try_emplace(wm);
        Desk& d = it->second;
        if (made) {
            d.server = testsupport::XvfbServer::start(1920, 1080);
            if (d.server) d.wm = testsupport::WindowManager::start(d.server->display(), wm);
            if (d.wm) waitUntilManaging(d.server->display());
        }
        return &d;
    }
    // A window manager may name itself before it has finished starting,
    // and a window mapped meanwhile may never be shown (openbox): a probe
    // window of the test's own, once managed (listed in _NET_CLIENT_LIST),
    // says it has.
    static void waitUntilManaging(const std::string& display) {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char name[] = "_NET_CLIENT_LIST";
        xcb_intern_atom_reply_t* a =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t list = a ? a->atom : 0;
        std::free(a);
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            const xcb_window_t probe = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(c, probe);
            xcb_flush(c);
            bool managed = false;
            for (int i = 0; i < 25 && !managed; ++i) {
                std::this_thread::sleep_for(20ms);
                xcb_get_property_reply_t* p = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
                if (p != nullptr) {
                    const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(p));
                    for (int k = 0; k < xcb_get_property_value_length(p) / 4; ++k) managed |= v[k] == probe;
                }
                std::free(p);
            }
            xcb_destroy_window(c, probe);
            xcb_flush(c);
            if (managed) break;
        }
        xcb_disconnect(c);
    }
    static void TearDownTestSuite() { desks_.clear(); }

    void SetUp() override {
        const std::string& wm = GetParam();
        if (!haveTool("Xvfb") || !haveTool(wm.c_str()))
            GTEST_SKIP() << "Xvfb or " << wm << " is not installed";
        const Desk* desk = deskFor(wm);
        ASSERT_TRUE(desk->server) << "Xvfb did not start";
        ASSERT_TRUE(desk->wm) << wm << " did not start";
        display_ = desk->server->display();
        ASSERT_NO_FATAL_FAILURE(host(display_));
        test_ = xcb_connect(display_.c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(test_), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(test_)).data->root;
        // What the window manager's panels leave (icewm's taskbar, fluxbox's
        // toolbar): the layer's (0, 0) is its lower-left corner.
        const auto area = cards(root_, "_NET_WORKAREA");
        ASSERT_GE(area.size(), 4u);
        usable_ = HostRect{static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                           static_cast<int>(area[3])};
    }
    void TearDown() override {
        backend_.reset();
        if (test_ != nullptr) {
            // Nothing of ours left on the screen for the next test.
            waitUntil([&] { return ourWindows() == 0; }, 2s);
            xcb_disconnect(test_);
        }
    }

    // The backend under test, on `display`, hosting each window apart (the
    // launch it ends named by `startupId`).
    void host(const std::string& display, const std::string& startupId = "") {
        setenv("DISPLAY", display.c_str(), 1);
        XcbBackend::Options options;
        options.hostWhenManaged = true;
        options.startupId = startupId;
        backend_ = XcbBackend::create({640, 480}, options);
        ASSERT_NE(backend_, nullptr);
        xcb_ = static_cast<XcbBackend*>(backend_.get());
        ASSERT_TRUE(backend_->hostsTopLevels());
    }

    xcb_window_t x(HWND w) const { return xcb_->topLevelHost()->xWindow(w); }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(test_, xcb_intern_atom(test_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    std::string atomName(xcb_atom_t a) {
        xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(test_, xcb_get_atom_name(test_, a), nullptr);
        std::string name = r ? std::string(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r)) : "";
        std::free(r);
        return name;
    }
    std::vector<std::uint32_t> cards(xcb_window_t w, const char* property) {
        std::vector<std::uint32_t> v;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            test_, xcb_get_property(test_, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 65536),
            nullptr);
        if (r && r->format == 32) {
            const auto* p = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            v.assign(p, p + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return v;
    }
    std::string text(xcb_window_t w, const char* property) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            test_, xcb_get_property(test_, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 65536),
            nullptr);
        std::string s = r ? std::string(static_cast<const char*>(xcb_get_property_value(r)),
                                        static_cast<std::size_t>(xcb_get_property_value_length(r)))
                          : "";
        std::free(r);
        return s;
    }
    std::vector<std::string> atomNames(xcb_window_t w, const char* property) {
        std::vector<std::string> names;
        for (const std::uint32_t a : cards(w, property)) names.push_back(atomName(a));
        return names;
    }
    // Where the window lies on the root.
    HostRect rootRect(xcb_window_t w) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(test_, xcb_get_geometry(test_, w), nullptr);
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(test_, xcb_translate_coordinates(test_, w, root_, 0, 0), nullptr);
        HostRect r{};
        if (g && t) r = HostRect{t->dst_x, t->dst_y, g->width, g->height};
        std::free(g);
        std::free(t);
        return r;
    }
    bool viewable(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(test_, xcb_get_window_attributes(test_, w), nullptr);
        const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return v;
    }
    // Our client's windows on the screen, leader included.
    int ourWindows() {
        int n = 0;
        for (const std::uint32_t w : cards(root_, "_NET_CLIENT_LIST"))
            if (cards(w, "_NET_WM_PID") == std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())})
                ++n;
        return n;
    }

    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return done();
    }
    // The host events and clicks that came while pumping (and those that
    // came while a window was opened); until `done` holds on them or the
    // time is up.
    std::vector<std::string> pump(const std::function<bool(const std::vector<std::string>&)>& done,
                                  std::chrono::milliseconds limit = 3s) {
        std::vector<std::string> log = std::exchange(early_, {});
        if (done(log)) return log;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::vector<InputEvent> out;
            backend_->pollEvents(out);
            for (const InputEvent& e : out)
                if (std::string d = describe(e); !d.empty()) log.push_back(d);
            if (done(log)) break;
            std::this_thread::sleep_for(10ms);
        }
        return log;
    }
    std::vector<std::string> pumpFor(std::chrono::milliseconds t) {
        return pump([](const auto&) { return false; }, t);
    }
    static auto has(const std::string& wanted) {
        return [wanted](const std::vector<std::string>& log) {
            for (const std::string& s : log)
                if (s == wanted) return true;
            return false;
        };
    }
    static std::vector<std::string> only(const std::vector<std::string>& log, const std::string& prefix) {
        std::vector<std::string> kept;
        for (const std::string& s : log)
            if (s.rfind(prefix, 0) == 0) kept.push_back(s);
        return kept;
    }

    // Makes, paints and shows a top-level window, and waits until it is
    // on the screen.
    void open(HWND w, TopLevel::Kind kind, RECTL rect, HWND owner = NULLHANDLE, bool modal = false) {
        TopLevel d;
        d.window = w;
        d.kind = kind;
        d.owner = owner;
        d.rect = rect;
        d.modal = modal;
        if (kind != TopLevel::Kind::Menu) d.title = "Calcul \x82t\x82";  // é in code page 850
        if (kind != TopLevel::Kind::Menu) d.icon = &icon_;
        backend_->createTopLevel(d);
        Surface& s = surfaces_.emplace_back(static_cast<int>(rect.xRight - rect.xLeft),
                                            static_cast<int>(rect.yTop - rect.yBottom));
        for (int y = 0; y < s.height(); ++y)
            for (int xx = 0; xx < s.width(); ++xx)
                s.setPixel(xx, y,
                           static_cast<platform::Color>((xx * 7 + y * 3 + static_cast<int>(w)) & 0xFF) << 8 |
                               (y < 10 ? 0xFF0000u : 0u));
        backend_->showTopLevel(w, true);
        const RECTL whole{0, 0, s.width(), s.height()};
        backend_->presentTopLevel(w, s, std::span<const RECTL>(&whole, 1));
        ASSERT_TRUE(waitUntil([&] {
            for (std::string& e : pumpFor(10ms)) early_.push_back(std::move(e));
            return viewable(x(w));
        })) << "window "
            << w << " not shown";
    }
    void click(int rx, int ry) {
        xcb_test_fake_input(test_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            static_cast<std::int16_t>(rx), static_cast<std::int16_t>(ry), 0);
        xcb_test_fake_input(test_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(test_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(test_);
    }
    // Another program's window, mapped and managed.
    xcb_window_t otherProgramWindow(std::int16_t rx, std::int16_t ry) {
        const xcb_window_t w = xcb_generate_id(test_);
        const std::uint32_t white = 0xFFFFFF;
        xcb_create_window(test_, XCB_COPY_FROM_PARENT, w, root_, rx, ry, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &white);
        xcb_map_window(test_, w);
        xcb_flush(test_);
        waitUntil([&] { return viewable(w); });
        return w;
    }

    // At k = 2: root = 2 × layer from the usable area's lower-left corner.
    HostRect expectedRoot(const RECTL& r) const {
        return HostRect{usable_.x + static_cast<int>(r.xLeft) * 2,
                        usable_.y + usable_.h - static_cast<int>(r.yTop) * 2,
                        static_cast<int>(r.xRight - r.xLeft) * 2, static_cast<int>(r.yTop - r.yBottom) * 2};
    }
    // The layer point of the root pixel (rx, ry), as the host reports it.
    POINTL layerPoint(int rx, int ry) const {
        return POINTL{(rx - usable_.x) / 2, (usable_.y + usable_.h - 1 - ry) / 2};
    }
    static std::string at(POINTL p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // A window whose top-left corner is at root (rx, ry), of CX × CY layer pixels.
    std::string configured(HWND w, int rx, int ry, int cx, int cy) const {
        const int bottom = usable_.y + usable_.h;
        return "configured " + std::to_string(w & 0xF) + " at " + std::to_string((rx - usable_.x) / 2) + "," +
               std::to_string((bottom - ry) / 2 - cy) + " " + std::to_string(cx) + "x" + std::to_string(cy);
    }

    // The window manager's stacking of ours, lowest first.
    std::vector<HWND> wmStacking() {
        std::vector<HWND> order;
        for (const std::uint32_t w : cards(root_, "_NET_CLIENT_LIST_STACKING"))
            for (const HWND h : {kMain, kDialog, kOther})
                if (x(h) == w) order.push_back(h);
        return order;
    }
    // That order as the host tells it to the layer.
    static std::vector<std::string> told(const std::vector<HWND>& order) {
        std::vector<std::string> log;
        HWND below = NULLHANDLE;
        for (const HWND w : order) {
            log.push_back("restacked " + std::to_string(w & 0xF) + " above " + std::to_string(below & 0xF));
            below = w;
        }
        return log;
    }

    static inline std::map<std::string, Desk> desks_;
    std::vector<std::string> early_;
    std::string display_;
    HostRect usable_{};
    std::unique_ptr<platform::Backend> backend_;
    XcbBackend* xcb_ = nullptr;
    xcb_connection_t* test_ = nullptr;
    xcb_window_t root_ = 0;
    std::vector<Surface> surfaces_;
    platform::IconTemplate icon_{};
};

constexpr RECTL kMainRect{70, 100, 570, 400};
constexpr RECTL kDialogRect{6, 8, 318, 208};
constexpr RECTL kMenuRect{76, 346, 174, 390};

TEST_P(XcbTopLevelHostTest, OffersTheUsableAreaAtTheScaleAndHostsOnlyWhenAWindowManagerNamesItself) {
    EXPECT_EQ(backend_->offeredDesktop({640, 480}), (platform::DesktopSize{usable_.w / 2, usable_.h / 2}));
    XcbBackend::Options scaled;
    scaled.hostWhenManaged = true;
    scaled.scale = 3;
    EXPECT_EQ(XcbBackend::create({640, 480}, scaled)->offeredDesktop({640, 480}),
              (platform::DesktopSize{usable_.w / 3, usable_.h / 3}));
    const auto boxed = XcbBackend::create({640, 480});
    EXPECT_FALSE(boxed->hostsTopLevels());
    EXPECT_EQ(boxed->offeredDesktop({640, 480}), (platform::DesktopSize{640, 480}));

    // A server whose root names a window that does not name itself back (a
    // window manager that has gone, its window reused), or one that is no
    // more: the desktop stays boxed.
    auto bare = testsupport::XvfbServer::start(1920, 1080);
    ASSERT_TRUE(bare);
    xcb_connection_t* c = xcb_connect(bare->display().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_window_t reused = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, reused, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    setenv("DISPLAY", bare->display().c_str(), 1);
    XcbBackend::Options host;
    host.hostWhenManaged = true;
    for (const xcb_window_t named : {reused, reused + 1}) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, a->atom, XCB_ATOM_WINDOW, 32, 1, &named);
        xcb_flush(c);
        EXPECT_FALSE(XcbBackend::create({640, 480}, host)->hostsTopLevels()) << named;
    }
    // The one that names itself is a window manager's.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, a->atom, XCB_ATOM_WINDOW, 32, 1, &reused);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, reused, a->atom, XCB_ATOM_WINDOW, 32, 1, &reused);
    xcb_flush(c);
    EXPECT_TRUE(XcbBackend::create({640, 480}, host)->hostsTopLevels());
    std::free(a);
    xcb_disconnect(c);
    setenv("DISPLAY", display_.c_str(), 1);
}

// The main window is mapped as soon as it is shown, for the window manager
// to take it on while its frame is painted; the launch it ends is ended
// only once that frame is put.
TEST_P(XcbTopLevelHostTest, TheMainWindowIsMappedWhenShownAndEndsItsLaunchOnceItsFrameIsPut) {
    backend_.reset();
    ASSERT_NO_FATAL_FAILURE(host(display_, "calcul-test-launch"));
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(test_, root_, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t begin = atom("_NET_STARTUP_INFO_BEGIN");
    // Whether the launch's "remove" has reached the root (its first piece).
    bool removed = false;
    auto readRoot = [&] {
        xcb_flush(test_);
        while (xcb_generic_event_t* e = xcb_poll_for_event(test_)) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE && m->type == begin &&
                std::string(reinterpret_cast<const char*>(m->data.data8), 8) == "remove: ")
                removed = true;
            std::free(e);
        }
    };

    TopLevel d;
    d.window = kMain;
    d.kind = TopLevel::Kind::Frame;
    d.rect = kMainRect;
    d.title = "Calcul";
    backend_->createTopLevel(d);
    backend_->showTopLevel(kMain, true);
    EXPECT_TRUE(waitUntil([&] {
        pumpFor(10ms);
        return viewable(x(kMain));
    })) << "mapped before its first frame";
    pumpFor(100ms);
    readRoot();
    EXPECT_FALSE(removed) << "the launch ended before the window showed its frame";

    const Surface s(500, 300);
    const RECTL whole{0, 0, 500, 300};
    backend_->presentTopLevel(kMain, s, std::span<const RECTL>(&whole, 1));
    EXPECT_TRUE(waitUntil([&] {
        pumpFor(10ms);
        readRoot();
        return removed;
    })) << "the launch was not ended";
}

TEST_P(XcbTopLevelHostTest, EachWindowLandsWhereTheLayerPutsItWithWhatTheWindowManagerReads) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    open(kDialog, TopLevel::Kind::OwnedFrame, kDialogRect, kMain, true);
    open(kMenu, TopLevel::Kind::Menu, kMenuRect, kMain);
    EXPECT_EQ(rootRect(x(kMain)), expectedRoot(kMainRect));
    EXPECT_EQ(rootRect(x(kDialog)), expectedRoot(kDialogRect));
    EXPECT_EQ(rootRect(x(kMenu)), expectedRoot(kMenuRect));

    const xcb_window_t leader = xcb_->window();
    const auto pid = static_cast<std::uint32_t>(getpid());
    for (const HWND w : {kMain, kDialog}) {
        SCOPED_TRACE(w);
        const xcb_window_t id = x(w);
        EXPECT_EQ(text(id, "WM_CLASS"), std::string("calcul\0Calcul\0", 14));
        EXPECT_EQ(text(id, "_NET_WM_NAME"), "Calcul \xC3\xA9t\xC3\xA9");
        EXPECT_EQ(cards(id, "_NET_WM_PID"), std::vector<std::uint32_t>{pid});
        EXPECT_FALSE(text(id, "WM_CLIENT_MACHINE").empty());
        EXPECT_EQ(cards(id, "_NET_WM_ICON").size(), 2u + 32 * 32);
        EXPECT_EQ(atomNames(id, "WM_PROTOCOLS"),
                  (std::vector<std::string>{"WM_DELETE_WINDOW", "WM_TAKE_FOCUS"}));
        EXPECT_EQ(cards(id, "_MOTIF_WM_HINTS"), (std::vector<std::uint32_t>{2, 0, 0, 0, 0}));
        const auto hints = cards(id, "WM_HINTS");
        ASSERT_EQ(hints.size(), 9u);
        EXPECT_EQ(hints[8], leader);
        const auto size = cards(id, "WM_NORMAL_HINTS");
        ASSERT_EQ(size.size(), 18u);
        EXPECT_EQ(size[0] & (1 | 4 | 16 | 32 | 512), 1u | 4 | 16 | 32 | 512);
        EXPECT_EQ(size[5], size[7]);  // min = max
        EXPECT_EQ(size[6], size[8]);
        EXPECT_EQ(size[17], 10u);  // StaticGravity
    }
    EXPECT_EQ(atomNames(x(kMain), "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
    EXPECT_EQ(atomNames(x(kDialog), "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
    EXPECT_EQ(cards(x(kDialog), "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{x(kMain)});
    auto state = atomNames(x(kDialog), "_NET_WM_STATE");
    for (const char* s : {"_NET_WM_STATE_MODAL", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_NE(std::find(state.begin(), state.end(), s), state.end()) << s;

    // Once its owner is enabled again, the dialog is no longer modal; the
    // window manager, which owns the property now, is asked (the request
    // is seen on the root as any client there sees it). Fluxbox takes the
    // request but leaves the state as it was.
    const std::uint32_t watch = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(test_, root_, XCB_CW_EVENT_MASK, &watch);
    std::free(xcb_get_input_focus_reply(test_, xcb_get_input_focus(test_), nullptr));
    TopLevel d;
    d.window = kDialog;
    d.kind = TopLevel::Kind::OwnedFrame;
    d.owner = kMain;
    d.rect = kDialogRect;
    d.title = "Autre";
    backend_->updateTopLevel(d);
    bool asked = false;
    EXPECT_TRUE(waitUntil([&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(test_)) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            asked |= (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE && m->window == x(kDialog) &&
                     m->type == atom("_NET_WM_STATE") && m->data.data32[0] == 0 &&
                     m->data.data32[1] == atom("_NET_WM_STATE_MODAL");
            std::free(e);
        }
        return asked;
    }));
    if (GetParam() != "fluxbox") {
        EXPECT_TRUE(waitUntil([&] {
            state = atomNames(x(kDialog), "_NET_WM_STATE");
            return std::find(state.begin(), state.end(), "_NET_WM_STATE_MODAL") == state.end();
        })) << testing::PrintToString(state);
    }
    EXPECT_EQ(text(x(kDialog), "_NET_WM_NAME"), "Autre");

    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(test_, xcb_get_window_attributes(test_, x(kMenu)), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->override_redirect);
    std::free(a);
    EXPECT_EQ(atomNames(x(kMenu), "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"});
}

TEST_P(XcbTopLevelHostTest, EachWindowShowsItsOwnPictureAtTheScale) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    // Apart from the main window: the server shows what lies above a window
    // in its image.
    open(kDialog, TopLevel::Kind::OwnedFrame, RECTL{600, 8, 912, 208}, kMain);
    // A change to part of the dialog reaches only that part.
    Surface& dialog = surfaces_.back();
    const RECTL changed{10, 20, 40, 30};
    dialog.fill(changed, platform::kPalette[4]);
    backend_->presentTopLevel(kDialog, dialog, std::span<const RECTL>(&changed, 1));
    pumpFor(100ms);
    for (std::size_t i = 0; i < 2; ++i) {
        const HWND w = i == 0 ? kMain : kDialog;
        const Surface& s = surfaces_[i];
        SCOPED_TRACE(w);
        xcb_get_image_reply_t* img =
            xcb_get_image_reply(test_,
                                xcb_get_image(test_, XCB_IMAGE_FORMAT_Z_PIXMAP, x(w), 0, 0,
                                              static_cast<std::uint16_t>(s.width() * 2),
                                              static_cast<std::uint16_t>(s.height() * 2), ~0u),
                                nullptr);
        ASSERT_NE(img, nullptr);
        const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(img));
        int wrong = 0;
        for (int hy = 0; hy < s.height() * 2; ++hy)
            for (int hx = 0; hx < s.width() * 2; ++hx)
                if ((px[hy * s.width() * 2 + hx] & 0xFFFFFF) != s.pixel(hx / 2, s.height() - 1 - hy / 2))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
        std::free(img);
    }
}

TEST_P(XcbTopLevelHostTest, FocusFollowsTheWindowManagerAndActivationsAreAskedOfIt) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    pump(has("focus in 1"));
    open(kDialog, TopLevel::Kind::OwnedFrame, kDialogRect, kMain);
    backend_->activateTopLevel(kDialog);
    std::vector<std::string> log = only(pump(has("focus in 2")), "focus");
    // Another program takes the focus (as after Alt+Tab), then ours comes back.
    const xcb_window_t other = otherProgramWindow(1400, 100);
    xcb_set_input_focus(test_, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
    xcb_flush(test_);
    for (const auto& s : only(pump(has("focus out 2")), "focus")) log.push_back(s);
    backend_->activateTopLevel(kMain);
    for (const auto& s : only(pump(has("focus in 1")), "focus")) log.push_back(s);
    EXPECT_EQ(log, (std::vector<std::string>{"focus out 1", "focus in 2", "focus out 2", "focus in 1"}));
    xcb_destroy_window(test_, other);
    xcb_flush(test_);
}

TEST_P(XcbTopLevelHostTest, CloseRequestsGoToTheLayerAndAWindowDestroyedFromOutsideQuits) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    open(kOther, TopLevel::Kind::Frame, RECTL{600, 100, 800, 300});
    // Through the window manager, as a taskbar or wmctrl -c asks.
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = x(kOther);
    m.type = atom("_NET_CLOSE_WINDOW");
    m.data.data32[1] = 2;
    xcb_send_event(test_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(test_);
    EXPECT_EQ(only(pump(has("close 4")), "close"), std::vector<std::string>{"close 4"});
    // The layer closing a window of its own is no reason to end.
    backend_->destroyTopLevel(kOther);
    EXPECT_EQ(only(pumpFor(200ms), "quit"), std::vector<std::string>{});
    xcb_destroy_window(test_, x(kMain));
    xcb_flush(test_);
    EXPECT_EQ(only(pump(has("quit")), "quit"), std::vector<std::string>{"quit"});
}

TEST_P(XcbTopLevelHostTest, WhereTheWindowManagerPutsAWindowComesBackButTheLayersOwnMoveDoesNot) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    pumpFor(200ms);
    // Granted as asked: nothing to tell the layer.
    const RECTL moved{100, 50, 600, 350};
    backend_->configureTopLevel(kMain, moved);
    EXPECT_TRUE(waitUntil([&] { return rootRect(x(kMain)) == expectedRoot(moved); }));
    EXPECT_EQ(only(pumpFor(300ms), "configured"), std::vector<std::string>{});
    // Another program moves it through the window manager (a pager, wmctrl).
    const std::uint32_t at[] = {400, 300};
    xcb_configure_window(test_, x(kMain), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    xcb_flush(test_);
    const std::string told = configured(kMain, 400, 300, 500, 300);
    EXPECT_EQ(only(pump(has(told)), "configured"), std::vector<std::string>{told});
}

// A window manager puts each window in a frame of its own and moves the
// frame: the window itself hears nothing (it has not moved in the frame),
// and while a window is being taken on the window manager may send no word
// at all, as the window is where it asked to be. A place read in between
// (the frame still at 0,0) sent every click to where the window was not.
// Played here with a frame of the test's own, which the window manager
// leaves alone, round a menu, which it leaves alone too.
TEST_P(XcbTopLevelHostTest, AWindowPutInAFrameFollowsTheFramesSilentMoves) {
    open(kMenu, TopLevel::Kind::Menu, kMenuRect);
    pumpFor(100ms);
    const xcb_window_t frame = xcb_generate_id(test_);
    const std::uint32_t unmanaged = 1;
    xcb_create_window(test_, XCB_COPY_FROM_PARENT, frame, root_, 0, 0, 400, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &unmanaged);
    xcb_map_window(test_, frame);
    xcb_reparent_window(test_, x(kMenu), frame, 10, 20);
    xcb_flush(test_);
    // Root 10,20 (the frame at 0,0), 196 × 88.
    const std::string first = configured(kMenu, 10, 20, 98, 44);
    EXPECT_EQ(only(pump(has(first)), "configured"), std::vector<std::string>{first});
    // The frame moved to 300,200 and to 130,260: the menu at 10,20 in it.
    for (const auto& [frameX, frameY] : {std::pair{300, 200}, std::pair{130, 260}}) {
        const std::uint32_t at[] = {static_cast<std::uint32_t>(frameX), static_cast<std::uint32_t>(frameY)};
        xcb_configure_window(test_, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        xcb_flush(test_);
        const std::string told = configured(kMenu, frameX + 10, frameY + 20, 98, 44);
        EXPECT_EQ(only(pump(has(told)), "configured"), std::vector<std::string>{told});
    }
    // Back on the root before the frame goes, as a window manager leaves it.
    xcb_reparent_window(test_, x(kMenu), root_, 140, 280);
    xcb_destroy_window(test_, frame);
    xcb_flush(test_);
    EXPECT_EQ(only(pumpFor(300ms), "quit"), std::vector<std::string>{});
}

TEST_P(XcbTopLevelHostTest, ATitleBarDragIsHandedToTheWindowManager) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    pumpFor(200ms);
    ASSERT_TRUE(xcb_->topLevelHost()->movesSupported()) << GetParam() << " lists _NET_WM_MOVERESIZE";
    // The button goes down on the title bar, 21 root pixels below the top:
    // the lower of the two root rows of a layer row, where a move started
    // from the layer's pixel would put the window a root pixel too low.
    const int rx = 601, ry = expectedRoot(kMainRect).y + 21;
    const POINTL grip = layerPoint(rx, ry);
    xcb_test_fake_input(test_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, rx,
                        static_cast<std::int16_t>(ry), 0);
    xcb_test_fake_input(test_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(test_);
    EXPECT_FALSE(pump(has("down 1 at " + at(grip))).empty());
    EXPECT_TRUE(backend_->beginHostMove(kMain, grip));
    std::this_thread::sleep_for(200ms);  // the window manager takes the pointer
    for (int step = 1; step <= 10; ++step) {
        xcb_test_fake_input(test_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            static_cast<std::int16_t>(rx + step * 20),
                            static_cast<std::int16_t>(ry + step * 10), 0);
        xcb_flush(test_);
        std::this_thread::sleep_for(20ms);
    }
    xcb_test_fake_input(test_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(test_);
    // 200 × 100 root pixels to the right and down: 100 × 50 layer pixels.
    const auto log = only(pump(has("configured 1 at 170,50 500x300")), "configured");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "configured 1 at 170,50 500x300");
    EXPECT_EQ(rootRect(x(kMain)), expectedRoot(RECTL{170, 50, 670, 350}));
}

TEST_P(XcbTopLevelHostTest, AnOpenMenuHoldsThePointerSoAClickOnAnotherProgramReachesTheLayer) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    const xcb_window_t other = otherProgramWindow(1400, 600);
    open(kMenu, TopLevel::Kind::Menu, kMenuRect, kMain);
    backend_->grabPointer(kMenu);
    pumpFor(100ms);
    auto grabStatus = [&] {
        xcb_grab_pointer_reply_t* g = xcb_grab_pointer_reply(
            test_,
            xcb_grab_pointer(test_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        const int status = g ? g->status : -1;
        std::free(g);
        if (status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(test_, XCB_CURRENT_TIME);
        xcb_flush(test_);
        return status;
    };
    EXPECT_EQ(grabStatus(), XCB_GRAB_STATUS_ALREADY_GRABBED);
    // On the other program's window: none of ours, at the layer's
    // coordinates.
    click(1500, 700);
    const std::string there = at(layerPoint(1500, 700));
    EXPECT_EQ(only(pump(has("up 0 at " + there)), "down"), std::vector<std::string>{"down 0 at " + there});
    // On the menu itself: the menu's, as ever.
    const HostRect menu = expectedRoot(kMenuRect);
    click(menu.x + 8, menu.y + 12);
    const std::string inMenu = at(layerPoint(menu.x + 8, menu.y + 12));
    EXPECT_EQ(only(pump(has("up 3 at " + inMenu)), "down"), std::vector<std::string>{"down 3 at " + inMenu});
    backend_->grabPointer(NULLHANDLE);
    pumpFor(50ms);
    EXPECT_EQ(grabStatus(), XCB_GRAB_STATUS_SUCCESS);
    // A menu that goes takes its grab with it.
    backend_->grabPointer(kMenu);
    pumpFor(50ms);
    backend_->destroyTopLevel(kMenu);
    pumpFor(50ms);
    EXPECT_EQ(grabStatus(), XCB_GRAB_STATUS_SUCCESS);
    xcb_destroy_window(test_, other);
    xcb_flush(test_);
}

// A round trip at the end of a batch (here the frames and the place read
// after a window was put in another) reads every event that came before
// its reply. Waiting must take those at once, not sleep on the socket
// until the next event comes, however late: under openbox a quick click on
// a focused window came that way, and was answered half a second later.
TEST_P(XcbTopLevelHostTest, WhatArrivesDuringTheHostsRoundTripIsTakenWithoutWaitingForMore) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    open(kMenu, TopLevel::Kind::Menu, kMenuRect, kMain);
    pumpFor(300ms);  // the window manager's answers to the maps
    const auto deleteRequest = [&] {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = x(kMain);
        m.type = atom("WM_PROTOCOLS");
        m.data.data32[0] = atom("WM_DELETE_WINDOW");
        xcb_send_event(test_, 0, x(kMain), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
        xcb_flush(test_);
    };
    // A first wait does what the first of them does once (the keyboard's
    // map is read then).
    {
        deleteRequest();
        std::vector<InputEvent> first;
        backend_->waitEvents(first);
    }
    // The server held by the test: the menu (unmanaged, so the window
    // manager takes no part) is put in a window of the test's own at the
    // same place, the host's reads that this asks for wait, and the
    // request made meanwhile is on the wire before their replies.
    const xcb_window_t holder = xcb_generate_id(test_);
    const std::uint32_t overrideRedirect = 1;
    const HostRect menu = rootRect(x(kMenu));  // where it stays: the reads find nothing new to tell
    xcb_create_window(test_, XCB_COPY_FROM_PARENT, holder, root_, static_cast<std::int16_t>(menu.x),
                      static_cast<std::int16_t>(menu.y), static_cast<std::uint16_t>(menu.w),
                      static_cast<std::uint16_t>(menu.h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_grab_server(test_);
    xcb_reparent_window(test_, x(kMenu), holder, 0, 0);
    xcb_flush(test_);
    std::vector<InputEvent> out;
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    std::thread waiter([&] {
        backend_->waitEvents(out);
        returned.set_value();
    });
    std::this_thread::sleep_for(200ms);  // the host has read the change and asked
    deleteRequest();
    xcb_ungrab_server(test_);
    xcb_flush(test_);
    const bool answered = done.wait_for(3s) == std::future_status::ready;
    if (!answered) deleteRequest();  // only to end the wait
    waiter.join();
    EXPECT_TRUE(answered) << "the close request waited for the next event";
    std::vector<std::string> log;
    for (const InputEvent& e : out) log.push_back(describe(e));
    EXPECT_EQ(only(log, "close"), std::vector<std::string>{"close 1"});
    xcb_destroy_window(test_, holder);
    xcb_flush(test_);
}

TEST_P(XcbTopLevelHostTest, AMenuIsKeptOnTheScreen) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    // Past the right edge as made, past the top when moved: nothing but
    // the host keeps an unmanaged window on the screen.
    open(kMenu, TopLevel::Kind::Menu, RECTL{900, 300, 998, 344}, kMain);
    EXPECT_EQ(rootRect(x(kMenu)), (HostRect{1920 - 196, expectedRoot(RECTL{900, 300, 998, 344}).y, 196, 88}));
    backend_->configureTopLevel(kMenu, RECTL{10, 520, 108, 564});
    EXPECT_TRUE(waitUntil([&] { return rootRect(x(kMenu)) == HostRect{20, 0, 196, 88}; }));
}

// The stacking is the window manager's: what the layer asks is a request,
// taken as done; where the window manager stacks otherwise, the layer is
// told its order. Fluxbox raises a window above the focused one only when
// both belong to one transient tree, so the raise of the main window over
// another frame of ours that has the focus is refused there.
TEST_P(XcbTopLevelHostTest, TheLayerEndsUpWithTheWindowManagersStacking) {
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    open(kOther, TopLevel::Kind::Frame, RECTL{600, 100, 800, 300});
    backend_->activateTopLevel(kOther);
    auto log = only(pump(has("restacked 4 above 1")), "restacked");
    ASSERT_GE(log.size(), 2u) << testing::PrintToString(log);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), told({kMain, kOther}));
    pump(has("focus in 4"));

    struct Case {
        HWND window, insertBehind;
        std::vector<HWND> asked;  // the order the layer then believes
    } cases[] = {
        {kMain, HWND_TOP, {kOther, kMain}},
        {kMain, HWND_BOTTOM, {kMain, kOther}},
        {kMain, kOther, {kMain, kOther}},
        {kOther, HWND_BOTTOM, {kOther, kMain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.window & 0xF) << " behind " << c.insertBehind);
        backend_->restackTopLevel(c.window, c.insertBehind);
        log = only(pumpFor(600ms), "restacked");
        const std::vector<HWND> wm = wmStacking();
        // Granted: nothing comes back. Refused: the window manager's order.
        EXPECT_EQ(log, wm == c.asked ? std::vector<std::string>{} : told(wm));
        if (GetParam() == "fluxbox" && c.insertBehind == HWND_TOP) {
            EXPECT_NE(wm, c.asked) << "fluxbox refuses";
        }
    }
}

// --- the pictures' way to the server ----------------------------------------

// Host pixels of `w` that differ from the surface it was last given, at
// scale 2.
int wrongPixels(xcb_connection_t* c, xcb_window_t w, const Surface& s) {
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, static_cast<std::uint16_t>(s.width() * 2),
                      static_cast<std::uint16_t>(s.height() * 2), ~0u),
        nullptr);
    if (img == nullptr) return -1;
    const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(img));
    int wrong = 0;
    for (int hy = 0; hy < s.height() * 2; ++hy)
        for (int hx = 0; hx < s.width() * 2; ++hx)
            if ((px[hy * s.width() * 2 + hx] & 0xFFFFFF) != s.pixel(hx / 2, s.height() - 1 - hy / 2)) ++wrong;
    std::free(img);
    return wrong;
}

// The shared memory segments this process made that are still there
// (attached by us or by the server), from the kernel's own list.
int ourSegments() {
    std::ifstream list("/proc/sysvipc/shm");
    std::string header;
    std::getline(list, header);
    int n = 0;
    std::string line;
    while (std::getline(list, line)) {
        long key = 0, id = 0, perms = 0, size = 0, cpid = 0;
        if (std::sscanf(line.c_str(), "%ld %ld %ld %ld %ld", &key, &id, &perms, &size, &cpid) == 5 &&
            cpid == getpid())
            ++n;
    }
    return n;
}

TEST_P(XcbTopLevelHostTest, EveryPutFitsAServerWithoutBigRequestsOrSharedMemory) {
    // As on a remote display: 256 KB a request at most, and no shared
    // memory. The main window's first frame is 2.4 MB of host pixels, hardly
    // any of them in tiles of one colour.
    XcbExtensionHidingProxy proxy(display_, {"BIG-REQUESTS", "MIT-SHM"});
    ASSERT_FALSE(proxy.display().empty());
    backend_.reset();
    ASSERT_NO_FATAL_FAILURE(host(proxy.display()));
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    open(kDialog, TopLevel::Kind::OwnedFrame, RECTL{600, 8, 912, 208}, kMain);
    Surface& dialog = surfaces_.back();
    const RECTL changed{10, 20, 300, 190};
    dialog.fill(changed, platform::kPalette[4]);
    for (int y = 40; y < 180; y += 3) dialog.fill(RECTL{12, y, 298, y + 1}, platform::kPalette[9]);
    backend_->presentTopLevel(kDialog, dialog, std::span<const RECTL>(&changed, 1));
    // The requests go through the proxy at its own pace.
    for (std::size_t i = 0; i < 2; ++i) {
        const HWND w = i == 0 ? kMain : kDialog;
        SCOPED_TRACE(w);
        EXPECT_TRUE(waitUntil([&] {
            pumpFor(10ms);
            return wrongPixels(test_, x(w), surfaces_[i]) == 0;
        }));
    }
    backend_.reset();  // while the proxy is there
}

TEST_P(XcbTopLevelHostTest, TheWindowsShareOneSegmentThatGoesWithTheBackend) {
    // Made before the first window, none more as windows come and go, and
    // none left once the backend has gone. Each present is larger than
    // the segment, so that every one goes round it.
    backend_.reset();
    ASSERT_TRUE(waitUntil([&] { return ourSegments() == 0; })) << "a segment left by an earlier test";
    ASSERT_NO_FATAL_FAILURE(host(display_));
    const int made = ourSegments();
    EXPECT_GE(made, 1);
    open(kMain, TopLevel::Kind::Frame, kMainRect);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        open(kDialog, TopLevel::Kind::OwnedFrame, RECTL{600, 8, 912, 208}, kMain);
        open(kMenu, TopLevel::Kind::Menu, kMenuRect, kMain);
        pumpFor(50ms);
        EXPECT_EQ(wrongPixels(test_, x(kDialog), surfaces_.end()[-2]), 0);
        EXPECT_EQ(wrongPixels(test_, x(kMenu), surfaces_.back()), 0);
        EXPECT_EQ(ourSegments(), made);
        backend_->destroyTopLevel(kMenu);
        backend_->destroyTopLevel(kDialog);
    }
    EXPECT_EQ(wrongPixels(test_, x(kMain), surfaces_.front()), 0);
    backend_.reset();
    EXPECT_TRUE(waitUntil([&] { return ourSegments() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, XcbTopLevelHostTest, testing::Values("openbox", "icewm", "fluxbox"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
