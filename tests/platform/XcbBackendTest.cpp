// The XCB backend against a real X server: a private Xvfb per test, looked
// at and driven through a second connection of the test's own (keys through
// XTEST, window-manager acts through plain requests, events forged through
// SendEvent), the keyboard layout set with setxkbmap and the clipboard's
// other side played by xclip or by owners of the test's own that behave as
// badly as a case needs. A server without BIG-REQUESTS or MIT-SHM is
// Xvfb behind XcbExtensionHidingProxy. Skipped when Xvfb is not installed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/XcbBackend.h"
#include "platform/graphics/Palette.h"
#include "tests/platform/XcbExtensionHidingProxy.h"
#include "tests/support/XvfbServer.h"

using platform::InputEvent;
using platform::Surface;
using platform::XcbBackend;
using Kind = InputEvent::Kind;
using namespace std::chrono_literals;

namespace {

bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// One pixel of a window as the server shows it (0x00RRGGBB).
std::uint32_t pixelOf(xcb_connection_t* c, xcb_window_t window, int x, int y) {
    auto* reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y), 1, 1, ~0u),
                            nullptr);
    if (reply == nullptr) return 0xDEADBEEF;
    std::uint32_t v;
    std::memcpy(&v, xcb_get_image_data(reply), 4);
    std::free(reply);
    return v & 0xFFFFFF;
}

std::vector<std::string> describe(const std::vector<InputEvent>& events) {
    std::vector<std::string> out;
    for (const InputEvent& e : events) {
        char buf[64];
        switch (e.kind) {
            case Kind::KeyDown:
            case Kind::KeyUp:
                std::snprintf(buf, sizeof buf, "%s vk=%d ch=%d kc=%d",
                              e.kind == Kind::KeyDown ? "down" : "up", e.vk, e.ch, e.modifiers);
                break;
            case Kind::Char:
                std::snprintf(buf, sizeof buf, "char %d kc=%d", e.ch, e.modifiers);
                break;
            case Kind::Quit:
                std::snprintf(buf, sizeof buf, "quit");
                break;
            default:
                std::snprintf(buf, sizeof buf, "mouse %d (%ld, %ld) button %d", static_cast<int>(e.kind),
                              static_cast<long>(e.x), static_cast<long>(e.y), e.button);
                break;
        }
        out.emplace_back(buf);
    }
    return out;
}

struct ClipboardAtoms {
    xcb_atom_t clipboard, utf8, incr;
};

class XcbBackendTest : public testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server_) << "Xvfb did not start";
        setenv("DISPLAY", server_->display().c_str(), 1);
        backend_ = XcbBackend::create({desktop_.width(), desktop_.height()});
        ASSERT_NE(backend_, nullptr);
        xcb_ = static_cast<XcbBackend*>(backend_.get());
        test_ = xcb_connect(server_->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(test_), 0);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) desktop_.setPixel(x, y, static_cast<platform::Color>(x << 8 | y));
    }
    void TearDown() override {
        backend_.reset();
        if (test_ != nullptr) xcb_disconnect(test_);
    }

    // Lets the backend read what the server has for it until `done`, or 3 s.
    std::vector<InputEvent> pumpUntil(const std::function<bool(const std::vector<InputEvent>&)>& done) {
        std::vector<InputEvent> out;
        xcb_aux_sync();
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (!done(out) && std::chrono::steady_clock::now() < end) {
            backend_->pollEvents(out);
            std::this_thread::sleep_for(5ms);
        }
        return out;
    }
    std::vector<InputEvent> pumpFor(std::chrono::milliseconds d) {
        std::vector<InputEvent> out;
        xcb_aux_sync();
        const auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) {
            backend_->pollEvents(out);
            std::this_thread::sleep_for(5ms);
        }
        return out;
    }
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(test_, xcb_get_input_focus(test_), nullptr)); }

    void showFirstFrame() {
        const RECTL whole{0, 0, 640, 480};
        backend_->present(desktop_, std::span<const RECTL>(&whole, 1));
        pumpFor(50ms);
    }

    std::uint32_t windowPixel(int x, int y) { return pixelOf(test_, xcb_->window(), x, y); }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            test_, xcb_intern_atom(test_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : 0;
        std::free(reply);
        return a;
    }
    std::string property(const char* name) {
        auto* reply = xcb_get_property_reply(
            test_,
            xcb_get_property(test_, 0, xcb_->window(), atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr);
        if (reply == nullptr) return {};
        std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return value;
    }

    ClipboardAtoms atoms() { return {atom("CLIPBOARD"), atom("UTF8_STRING"), atom("INCR")}; }

    void fakeKey(std::uint8_t keycode, bool down) {
        xcb_test_fake_input(test_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    }
    void focusBackend() {
        xcb_set_input_focus(test_, XCB_INPUT_FOCUS_POINTER_ROOT, xcb_->window(), XCB_CURRENT_TIME);
        xcb_aux_sync();
    }
    void setLayout(const char* layout) {
        const std::string cmd = "setxkbmap -display " + server_->display() + " " + layout;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        pumpFor(100ms);  // the map change reaches the backend
    }

    std::optional<testsupport::XvfbServer> server_ = testsupport::XvfbServer::start(1600, 1200);
    std::unique_ptr<platform::Backend> backend_;
    XcbBackend* xcb_ = nullptr;
    xcb_connection_t* test_ = nullptr;
    Surface desktop_{640, 480};
};

TEST_F(XcbBackendTest, MapsTheWindowAtTheFirstFrameWithItsNameAndClass) {
    auto* attrs =
        xcb_get_window_attributes_reply(test_, xcb_get_window_attributes(test_, xcb_->window()), nullptr);
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(attrs->map_state, XCB_MAP_STATE_UNMAPPED) << "nothing to show before the first frame";
    std::free(attrs);

    showFirstFrame();
    attrs = xcb_get_window_attributes_reply(test_, xcb_get_window_attributes(test_, xcb_->window()), nullptr);
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(attrs->map_state, XCB_MAP_STATE_VIEWABLE);
    std::free(attrs);

    // 1600 × 1200 fits the desktop twice; desktop pixel (x, y) is the 2 × 2
    // block at (2x, 2(479 − y)).
    EXPECT_EQ(xcb_->viewport().scale(), 2);
    EXPECT_EQ(windowPixel(0, 0), desktop_.pixel(0, 479));
    EXPECT_EQ(windowPixel(2 * 300 + 1, 2 * (479 - 200) + 1), desktop_.pixel(300, 200));
    EXPECT_EQ(windowPixel(1279, 959), desktop_.pixel(639, 0));

    EXPECT_EQ(property("WM_NAME"), "Calcul");
    EXPECT_EQ(property("_NET_WM_NAME"), "Calcul");
    EXPECT_EQ(property("WM_CLASS"), std::string("calcul\0Calcul\0", 14));
    const std::string protocols = property("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    EXPECT_EQ(protocols, std::string(reinterpret_cast<const char*>(&deleteWindow), 4));
}

TEST_F(XcbBackendTest, PresentsOnlyTheChangedRectangles) {
    showFirstFrame();
    desktop_.fill(RECTL{0, 0, 640, 480}, 0x000000);
    const RECTL changed{100, 100, 110, 120};
    backend_->present(desktop_, std::span<const RECTL>(&changed, 1));
    pumpFor(20ms);
    EXPECT_EQ(windowPixel(2 * 105, 2 * (479 - 110)), 0x000000u);
    EXPECT_EQ(windowPixel(2 * 50, 2 * (479 - 50)), static_cast<std::uint32_t>(50 << 8 | 50))
        << "not presented";
}

TEST_F(XcbBackendTest, AResizedWindowShowsTheLastFrameWholeCentredAtTheScaleThatFits) {
    showFirstFrame();
    // Painted but not presented: a resize must not show it.
    desktop_.fill(RECTL{0, 0, 640, 480}, 0xFF0000);
    const std::uint32_t size[] = {1000, 700};
    xcb_configure_window(test_, xcb_->window(), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    pumpFor(100ms);
    EXPECT_EQ(xcb_->viewport().scale(), 1);
    EXPECT_EQ(xcb_->viewport().originX(), 180);
    EXPECT_EQ(xcb_->viewport().originY(), 110);
    EXPECT_EQ(windowPixel(10, 10), 0x000000u) << "black round the desktop";
    EXPECT_EQ(windowPixel(180, 110), static_cast<std::uint32_t>(0 << 8 | 479));
    EXPECT_EQ(windowPixel(180 + 639, 110 + 479), static_cast<std::uint32_t>(639 << 8 | 0));

    // The pointer is read through the new place.
    xcb_warp_pointer(test_, XCB_NONE, xcb_->window(), 0, 0, 0, 0, 180 + 5, 110 + 7);
    const auto moves = pumpUntil([](const auto& out) { return !out.empty(); });
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().kind, Kind::MouseMove);
    EXPECT_EQ(moves.back().x, 5);
    EXPECT_EQ(moves.back().y, 479 - 7);
}

TEST_F(XcbBackendTest, ASmallDesktopShrunkToItsOwnSizeIsPutWhole) {
    // 100 × 100 starts at scale 11; its last frame, put in pixels, fills the
    // shared segment, which a resize to scale 1 makes much smaller.
    backend_.reset();
    backend_ = XcbBackend::create({100, 100});
    ASSERT_NE(backend_, nullptr);
    xcb_ = static_cast<XcbBackend*>(backend_.get());
    Surface small(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) small.setPixel(x, y, static_cast<platform::Color>(x << 8 | y));
    const RECTL whole{0, 0, 100, 100};
    backend_->present(small, std::span<const RECTL>(&whole, 1));
    pumpFor(50ms);
    ASSERT_EQ(xcb_->viewport().scale(), 11);
    const std::uint32_t size[] = {100, 100};
    xcb_configure_window(test_, xcb_->window(), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    pumpFor(100ms);
    EXPECT_EQ(xcb_->viewport().scale(), 1);
    EXPECT_EQ(windowPixel(0, 0), small.pixel(0, 99));
    EXPECT_EQ(windowPixel(99, 99), small.pixel(99, 0));
}

TEST_F(XcbBackendTest, DeleteWindowFromTheWindowManagerQuitsOnce) {
    showFirstFrame();
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.window = xcb_->window();
    m.type = atom("WM_PROTOCOLS");
    m.format = 32;
    m.data.data32[0] = atom("WM_DELETE_WINDOW");
    xcb_send_event(test_, 0, xcb_->window(), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_send_event(test_, 0, xcb_->window(), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    EXPECT_EQ(describe(pumpFor(100ms)), std::vector<std::string>{"quit"});
}

TEST_F(XcbBackendTest, AWindowDestroyedFromOutsideQuitsAndLaterFramesAreHarmless) {
    showFirstFrame();
    xcb_destroy_window(test_, xcb_->window());
    EXPECT_EQ(describe(pumpFor(100ms)), std::vector<std::string>{"quit"});
    const RECTL r{0, 0, 10, 10};
    backend_->present(desktop_, std::span<const RECTL>(&r, 1));
    EXPECT_TRUE(describe(pumpFor(50ms)).empty());
}

TEST_F(XcbBackendTest, ALostConnectionQuitsThenEndsInput) {
    showFirstFrame();
    xcb_kill_client(test_, xcb_->window());
    EXPECT_EQ(describe(pumpFor(100ms)), std::vector<std::string>{"quit"});
    std::vector<InputEvent> out;
    EXPECT_FALSE(backend_->waitEvents(out));
}

TEST_F(XcbBackendTest, AWindowLargerThanTheScreenShowsThePictureNoLargerThanTheScreen) {
    showFirstFrame();
    auto resize = [&](std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), w, h};
        xcb_configure_window(
            test_, xcb_->window(),
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values);
        return describe(pumpFor(200ms));
    };
    // The server holds a pixmap of the picture's size, however large the
    // window: the rest of it is painted black with no memory behind it.
    auto pixmapSize = [&] {
        auto* g = xcb_get_geometry_reply(test_, xcb_get_geometry(test_, xcb_->pixmap()), nullptr);
        const std::pair<int, int> size =
            g != nullptr ? std::pair<int, int>{g->width, g->height} : std::pair{0, 0};
        std::free(g);
        return size;
    };
    // Both would fit the desktop more than twice; the 1600 × 1200 screen
    // shows it twice, centred.
    for (const std::uint32_t side : {4000u, 32767u}) {
        SCOPED_TRACE(side);
        const int originX = static_cast<int>(side - 1280) / 2,
                  originY = static_cast<int>(side - 1000 - 960) / 2;
        // Placed so that the picture is on the screen at (160, 120): only
        // what is on the screen of a window can be read.
        EXPECT_TRUE(resize(160 - originX, 120 - originY, side, side - 1000).empty());
        EXPECT_EQ(xcb_->viewport(), platform::Viewport(640, 480, 2, originX, originY));
        EXPECT_EQ(pixmapSize(), (std::pair{1280, 960}));
        EXPECT_EQ(windowPixel(originX + 2 * 639, originY + 2 * 479), desktop_.pixel(639, 0));
        EXPECT_EQ(windowPixel(originX + 2 * 300, originY + 2 * (479 - 200)), desktop_.pixel(300, 200));
        EXPECT_EQ(windowPixel(originX - 1, originY), 0u) << "black round the picture";
        EXPECT_EQ(windowPixel(originX + 1280, originY + 959), 0u) << "black round the picture";
    }
    EXPECT_TRUE(resize(0, 0, 1280, 960).empty());
    EXPECT_EQ(xcb_->viewport().originX(), 0);
    EXPECT_EQ(windowPixel(2 * 300, 2 * (479 - 200)), desktop_.pixel(300, 200));
    EXPECT_EQ(windowPixel(1279, 959), desktop_.pixel(639, 0));
}

TEST_F(XcbBackendTest, EventsForgedByOtherClientsChangeNothing) {
    showFirstFrame();
    backend_->setClipboardText(std::string(1'000'000, '7'));  // large: sent in INCR chunks
    // A requestor of the test's own, with a transfer open into P.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(test_)).data;
    const xcb_window_t requestor = xcb_generate_id(test_);
    xcb_create_window(test_, 0, requestor, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0, 0,
                      nullptr);
    xcb_convert_selection(test_, requestor, atom("CLIPBOARD"), atom("UTF8_STRING"), atom("P"),
                          XCB_CURRENT_TIME);
    pumpFor(100ms);
    ASSERT_EQ(xcb_->openTransfers(), 1u);
    auto typeOfP = [&] {
        auto* reply = xcb_get_property_reply(
            test_, xcb_get_property(test_, 0, requestor, atom("P"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr);
        const xcb_atom_t type = reply != nullptr ? reply->type : 0;
        std::free(reply);
        return type;
    };
    ASSERT_EQ(typeOfP(), atom("INCR"));

    const xcb_window_t w = xcb_->window();
    auto forge = [&](const auto& event) {
        xcb_send_event(test_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    };
    xcb_configure_notify_event_t resized{};
    resized.response_type = XCB_CONFIGURE_NOTIFY;
    resized.event = resized.window = w;
    resized.width = 1000;
    resized.height = 700;
    // What a window manager sends after a move, as it must: the new place,
    // the same size.
    xcb_configure_notify_event_t moved = resized;
    moved.x = 200;
    moved.y = 100;
    moved.width = 1280;
    moved.height = 960;
    forge(moved);
    forge(resized);
    xcb_destroy_notify_event_t destroyed{};
    destroyed.response_type = XCB_DESTROY_NOTIFY;
    destroyed.event = destroyed.window = w;
    forge(destroyed);
    xcb_selection_clear_event_t cleared{};
    cleared.response_type = XCB_SELECTION_CLEAR;
    cleared.owner = w;
    cleared.selection = atom("CLIPBOARD");
    forge(cleared);
    // "P was deleted": the next chunk would overwrite what the requestor has
    // not read.
    xcb_property_notify_event_t deleted{};
    deleted.response_type = XCB_PROPERTY_NOTIFY;
    deleted.window = requestor;
    deleted.atom = atom("P");
    deleted.state = XCB_PROPERTY_DELETE;
    forge(deleted);

    EXPECT_EQ(describe(pumpFor(150ms)), std::vector<std::string>{}) << "no quit";
    EXPECT_EQ(xcb_->viewport(), platform::Viewport(640, 480, 2)) << "no resize";
    EXPECT_EQ(windowPixel(2 * 300, 2 * (479 - 200)), desktop_.pixel(300, 200));
    EXPECT_EQ(backend_->clipboardText().size(), 1'000'000u) << "still ours";
    EXPECT_EQ(typeOfP(), atom("INCR")) << "no chunk before the requestor took the last";
    // The window is still known to be there: a frame reaches it.
    desktop_.fill(RECTL{0, 0, 640, 480}, 0x0000FF);
    const RECTL whole{0, 0, 640, 480};
    backend_->present(desktop_, std::span<const RECTL>(&whole, 1));
    pumpFor(20ms);
    EXPECT_EQ(windowPixel(10, 10), 0x0000FFu);
}

TEST_F(XcbBackendTest, AWorkAreaOutsideTheScreenIsIgnored) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(test_)).data->root;
    struct Case {
        std::uint32_t x, y, w, h;
        int scale;
    };
    const Case cases[] = {
        {0, 0, 800, 600, 1},  // a sound one is used
        {0x80000000u, 0, 640, 480, 2},
        {0, 0x7FFFFFFFu, 640, 480, 2},
        {0, 0, 2000000000u, 2000000000u, 2},
        {0xFFFFFFF0u, 0xFFFFFFF0u, 0x20u, 0x40u, 2},
        {1000, 0, 1000, 1200, 2},  // past the right edge
    };
    for (const Case& c : cases) {
        backend_.reset();
        const std::uint32_t area[] = {c.x, c.y, c.w, c.h};
        xcb_change_property(test_, XCB_PROP_MODE_REPLACE, root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32,
                            4, area);
        xcb_aux_sync();
        backend_ = XcbBackend::create({640, 480});
        ASSERT_NE(backend_, nullptr);
        xcb_ = static_cast<XcbBackend*>(backend_.get());
        EXPECT_EQ(xcb_->viewport().scale(), c.scale) << c.x << " " << c.y << " " << c.w << " " << c.h;
    }
}

TEST_F(XcbBackendTest, SigtermQuitsAProgramThatOnlyPolls) {
    showFirstFrame();
    // Blocked while the backend lives: pending, for its signalfd to read.
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(describe(pumpFor(100ms)), std::vector<std::string>{"quit"});
}

TEST_F(XcbBackendTest, KeysFollowTheLayoutTheServerIsSetTo) {
    if (!haveTool("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    showFirstFrame();
    setLayout("us");
    focusBackend();
    constexpr std::uint8_t kAltL = 64, kC = 54, kBracketLeft = 34, kE = 26;
    auto type = [&](std::vector<std::pair<std::uint8_t, bool>> keys) {
        for (auto [k, down] : keys) fakeKey(k, down);
        return describe(pumpFor(150ms));
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(type({{kC, true}, {kC, false}}),
              (V{"down vk=0 ch=99 kc=0", "char 99 kc=0", "up vk=0 ch=99 kc=0"}));
    EXPECT_TRUE(xcb_->keyboardLoaded());
    EXPECT_EQ(
        type({{kAltL, true}, {kC, true}, {kC, false}, {kAltL, false}}),
        (V{"down vk=11 ch=0 kc=32", "down vk=0 ch=99 kc=32", "up vk=0 ch=99 kc=32", "up vk=11 ch=0 kc=0"}));

    // The same key in another state, and back: what a key means follows the
    // state the server reports, however often the key came before.
    constexpr std::uint8_t kShiftL = 50;
    const V shifted = type({{kShiftL, true}, {kC, true}, {kC, false}, {kShiftL, false}});
    ASSERT_EQ(shifted.size(), 5u);
    EXPECT_EQ(shifted[2], "char 67 kc=8") << "Shift+C types a capital";
    EXPECT_EQ(type({{kC, true}, {kC, false}}),
              (V{"down vk=0 ch=99 kc=0", "char 99 kc=0", "up vk=0 ch=99 kc=0"}));

    // Russian: the C key types a letter the code page lacks, and Alt+C still
    // reaches the menus as 'c'.
    setLayout("ru");
    EXPECT_EQ(type({{kC, true}, {kC, false}}), (V{"down vk=0 ch=99 kc=0", "up vk=0 ch=99 kc=0"}));
    EXPECT_EQ(
        type({{kAltL, true}, {kC, true}, {kC, false}, {kAltL, false}}),
        (V{"down vk=11 ch=0 kc=32", "down vk=0 ch=99 kc=32", "up vk=0 ch=99 kc=32", "up vk=11 ch=0 kc=0"}));

    // French: a dead circumflex and e make ê (0x88 in code page 850).
    setLayout("fr");
    EXPECT_EQ(type({{kBracketLeft, true}, {kBracketLeft, false}, {kE, true}, {kE, false}}),
              (V{"down vk=0 ch=101 kc=0", "char 136 kc=0", "up vk=0 ch=101 kc=0"}));
}

TEST(XcbBackendRequestLimit, EveryPutFitsAServerWithoutBigRequestsOrSharedMemory) {
    // As on a remote display: 256 KB a request at most, and no shared
    // memory. Each desktop pixel has a colour of its own, so that nothing is
    // filled instead.
    if (!haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    auto server = testsupport::XvfbServer::start(2200, 1700);
    ASSERT_TRUE(server) << "Xvfb did not start";
    // Connected first and kept to the end: the server resets whenever its
    // last client leaves, and turns away whoever comes meanwhile.
    xcb_connection_t* test = xcb_connect(server->display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(test), 0);
    XcbExtensionHidingProxy proxy(server->display(), {"BIG-REQUESTS", "MIT-SHM"});
    ASSERT_FALSE(proxy.display().empty());
    {
        xcb_connection_t* probe = xcb_connect(proxy.display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(probe), 0);
        EXPECT_EQ(xcb_get_maximum_request_length(probe), 65535u);
        EXPECT_FALSE(xcb_get_extension_data(probe, &xcb_shm_id)->present);
        xcb_disconnect(probe);
    }
    setenv("DISPLAY", proxy.display().c_str(), 1);
    struct Case {
        int width, height, scale;
    };
    const Case cases[] = {
        {64, 48, 34},  // a scaled desktop row is 64·34 px × 34 rows × 4 B = 295,936 B
        {2, 1, 1092},  // a single scaled pixel is 4.7 MB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto backend = XcbBackend::create({c.width, c.height});
        ASSERT_NE(backend, nullptr);
        auto* xcb = static_cast<XcbBackend*>(backend.get());
        ASSERT_EQ(xcb->viewport().scale(), c.scale);
        Surface desktop(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                desktop.setPixel(x, y, static_cast<platform::Color>(x << 8 | y | 0x800000));
        // Desktop pixel (x, y) as shown, at the last host pixel of its block.
        auto shown = [&](int x, int y) {
            const platform::Viewport& v = xcb->viewport();
            const int k = v.scale();
            return pixelOf(test, xcb->window(), v.originX() + x * k + k - 1,
                           v.originY() + (c.height - 1 - y) * k + k - 1);
        };
        auto showsCorners = [&] {
            return shown(0, c.height - 1) == desktop.pixel(0, c.height - 1) &&
                   shown(c.width - 1, 0) == desktop.pixel(c.width - 1, 0) &&
                   shown(c.width / 2, c.height / 2) == desktop.pixel(c.width / 2, c.height / 2);
        };
        // The backend's requests go through the proxy, at its own pace: the
        // events it has had by the time `done`, or 5 s.
        auto pumpUntil = [&](const std::function<bool()>& done) {
            std::vector<InputEvent> out;
            const auto end = std::chrono::steady_clock::now() + 5s;
            do {
                backend->pollEvents(out);
                std::this_thread::sleep_for(10ms);
            } while (!done() && std::chrono::steady_clock::now() < end);
            return describe(out);
        };
        const RECTL whole{0, 0, c.width, c.height};
        backend->present(desktop, std::span<const RECTL>(&whole, 1));
        EXPECT_EQ(pumpUntil(showsCorners), std::vector<std::string>{}) << "still connected";
        EXPECT_TRUE(showsCorners());

        // 10 px wider, then half the size: the picture moved, then read back
        // and put again at half the scale.
        for (const int k : {c.scale, c.scale / 2}) {
            const std::uint32_t size[] = {static_cast<std::uint32_t>(c.width * k + 10),
                                          static_cast<std::uint32_t>(c.height * k)};
            xcb_configure_window(test, xcb->window(), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 size);
            xcb_flush(test);
            auto placed = [&] { return xcb->viewport() == platform::Viewport(c.width, c.height, k, 5, 0); };
            EXPECT_EQ(pumpUntil([&] { return placed() && showsCorners(); }), std::vector<std::string>{})
                << "still connected";
            EXPECT_TRUE(placed()) << k;
            EXPECT_TRUE(showsCorners()) << k;
        }
    }
    xcb_disconnect(test);
}

// Runs a shell command while the backend keeps answering the server, and
// gives what it printed.
std::string runWhilePumping(platform::Backend& backend, const std::string& command) {
    std::string output;
    bool done = false;
    std::thread runner([&] {
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[65536];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
            pclose(p);
        }
        done = true;
    });
    std::vector<InputEvent> ignored;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < end) {
        backend.pollEvents(ignored);
        std::this_thread::sleep_for(1ms);
    }
    runner.join();
    return output;
}

class XcbClipboardTest : public XcbBackendTest {
protected:
    void SetUp() override {
        XcbBackendTest::SetUp();
        if (IsSkipped()) return;
        if (!haveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
        showFirstFrame();
    }
    // xclip -i serves the clipboard from a child of its own, which may take
    // it a moment after the command has returned.
    void waitForOtherOwner() {
        const xcb_atom_t clipboard = atom("CLIPBOARD");
        for (int i = 0; i < 200; ++i) {
            auto* reply =
                xcb_get_selection_owner_reply(test_, xcb_get_selection_owner(test_, clipboard), nullptr);
            const bool other = reply != nullptr && reply->owner != XCB_NONE && reply->owner != xcb_->window();
            std::free(reply);
            if (other) return;
            std::this_thread::sleep_for(10ms);
        }
    }
    std::string xclip(const std::string& args) {
        return "DISPLAY=" + server_->display() + " timeout 10 xclip -selection clipboard " + args;
    }
};

TEST_F(XcbClipboardTest, OthersReadWhatTheProgramCopied) {
    backend_->setClipboardText("3,5 \x82t\x82");  // "3,5 été" in code page 850
    EXPECT_EQ(runWhilePumping(*backend_, xclip("-o -target UTF8_STRING")), "3,5 \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(runWhilePumping(*backend_, xclip("-o -target STRING")), "3,5 \xE9t\xE9");
}

TEST_F(XcbClipboardTest, TheProgramReadsWhatOthersCopied) {
    ASSERT_EQ(std::system(("printf '12,5 \\303\\251\\n' | " + xclip("-i") + " >/dev/null 2>&1").c_str()), 0);
    waitForOtherOwner();
    EXPECT_EQ(backend_->clipboardText(), "12,5 \x82\n");
}

TEST_F(XcbClipboardTest, LargeTextsTravelInChunksBothWays) {
    const std::string big(3'000'000, '7');
    backend_->setClipboardText(big);
    EXPECT_EQ(runWhilePumping(*backend_, xclip("-o")).size(), big.size());

    char path[] = "/tmp/calcul-clip-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string other(big.size() + 1, '8');
    ASSERT_EQ(write(fd, other.data(), other.size()), static_cast<ssize_t>(other.size()));
    close(fd);
    ASSERT_EQ(std::system((xclip("-i ") + path + " >/dev/null 2>&1").c_str()), 0);
    waitForOtherOwner();
    unlink(path);
    EXPECT_EQ(backend_->clipboardText(), other);
}

// Owns CLIPBOARD on a connection of its own and hands each event it gets to
// `handler`, in a thread, until destroyed: the other side of a paste,
// played as badly as a test needs.
class FakeOwner {
public:
    using Handler = std::function<void(xcb_connection_t*, const xcb_generic_event_t*)>;
    FakeOwner(const std::string& display, xcb_atom_t clipboard, Handler handler)
        : c_(xcb_connect(display.c_str(), nullptr)), handler_(std::move(handler)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const xcb_window_t window = xcb_generate_id(c_);
        xcb_create_window(c_, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0, 0,
                          nullptr);
        xcb_set_selection_owner(c_, window, clipboard, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // the owner from now on
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
                poll(&p, 1, 20);
                while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                    handler_(c_, e);
                    std::free(e);
                }
            }
        });
    }
    ~FakeOwner() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(c_);
    }

    // Tells the requestor of `r` where its answer is, as the owner chooses.
    static void notify(xcb_connection_t* c, const xcb_selection_request_event_t& r, xcb_atom_t selection,
                       xcb_atom_t target, xcb_atom_t property) {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r.time;
        n.requestor = r.requestor;
        n.selection = selection;
        n.target = target;
        n.property = property;
        xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(c);
    }

private:
    xcb_connection_t* c_;
    Handler handler_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

const xcb_selection_request_event_t* asSelectionRequest(const xcb_generic_event_t* e) {
    return (e->response_type & 0x7F) == XCB_SELECTION_REQUEST
               ? reinterpret_cast<const xcb_selection_request_event_t*>(e)
               : nullptr;
}

// An owner's opening of an INCR transfer of SIZE bytes: it listens to the
// requestor's property and announces the transfer there; a chunk follows
// each time the requestor deletes the property.
void announceIncr(xcb_connection_t* c, const xcb_selection_request_event_t& r, xcb_atom_t incr,
                  std::uint32_t size) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, r.requestor, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, r.property, incr, 32, 1, &size);
    FakeOwner::notify(c, r, r.selection, r.target, r.property);
}

// Whether E is the requestor deleting PROPERTY of WINDOW: its ask for the
// next chunk of an INCR transfer.
bool asksForNextChunk(const xcb_generic_event_t* e, xcb_window_t window, xcb_atom_t property) {
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    return (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && p->window == window && p->atom == property &&
           p->state == XCB_PROPERTY_DELETE;
}

TEST_F(XcbClipboardTest, ARequestNamingTheProgramsOwnWindowIsRefused) {
    // Large enough to go in chunks, which is when a requestor's window is
    // listened to.
    backend_->setClipboardText(std::string(1'000'000, '7'));
    xcb_convert_selection(test_, xcb_->window(), atom("CLIPBOARD"), atom("UTF8_STRING"), atom("HOSTILE"),
                          XCB_CURRENT_TIME);
    pumpFor(100ms);
    auto* attrs =
        xcb_get_window_attributes_reply(test_, xcb_get_window_attributes(test_, xcb_->window()), nullptr);
    ASSERT_NE(attrs, nullptr);
    // The test selects nothing on the window: all masks are the backend's.
    constexpr std::uint32_t kInput = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                     XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                     XCB_EVENT_MASK_FOCUS_CHANGE;
    EXPECT_EQ(attrs->all_event_masks & kInput, kInput);
    std::free(attrs);
    EXPECT_EQ(property("HOSTILE"), "") << "nothing written on the program's own window";
    EXPECT_EQ(xcb_->openTransfers(), 0u);
}

TEST_F(XcbClipboardTest, RequestorsThatNeverTakeTheirTextHoldAFewTransfersAtMost) {
    backend_->setClipboardText(std::string(1'000'000, '7'));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(test_)).data;
    auto requestFrom = [&](xcb_window_t w, const char* prop) {
        xcb_convert_selection(test_, w, atom("CLIPBOARD"), atom("UTF8_STRING"), atom(prop), XCB_CURRENT_TIME);
    };
    const xcb_window_t w = xcb_generate_id(test_);
    xcb_create_window(test_, 0, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0, 0, nullptr);
    for (const char* p : {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}) requestFrom(w, p);
    pumpFor(100ms);
    EXPECT_EQ(xcb_->openTransfers(), 4u) << "the oldest dropped";

    xcb_destroy_window(test_, w);
    pumpFor(100ms);
    EXPECT_EQ(xcb_->openTransfers(), 0u) << "a destroyed requestor takes nothing more";

    const xcb_window_t again = xcb_generate_id(test_);
    xcb_create_window(test_, 0, again, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0, 0,
                      nullptr);
    for (int i = 0; i < 10; ++i) requestFrom(again, "SAME");
    pumpFor(100ms);
    EXPECT_EQ(xcb_->openTransfers(), 1u) << "one property, one transfer";
}

TEST_F(XcbClipboardTest, AnOwnerThatTricklesItsTextPastesNothingAtTheDeadline) {
    // One byte every 100 ms, ended after 60: longer than a paste may take,
    // though no chunk is late.
    const xcb_atom_t incr = atom("INCR"), utf8 = atom("UTF8_STRING"), clipboard = atom("CLIPBOARD");
    std::atomic<bool> ended = false;
    xcb_window_t requestor = 0;
    xcb_atom_t into = 0;
    int chunks = 0;
    FakeOwner owner(server_->display(), clipboard, [&](xcb_connection_t* c, const xcb_generic_event_t* e) {
        if (const auto* r = asSelectionRequest(e)) {
            requestor = r->requestor;
            into = r->property;
            announceIncr(c, *r, incr, 60);
            return;
        }
        if (!asksForNextChunk(e, requestor, into) || ended) return;
        std::this_thread::sleep_for(100ms);
        const bool last = ++chunks > 60;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, into, utf8, 8, last ? 0 : 1, "y");
        xcb_flush(c);
        ended = last;
    });
    EXPECT_EQ(backend_->clipboardText(), "") << "never a text cut short";
    EXPECT_FALSE(ended) << "the paste waited for the whole text";
    EXPECT_EQ(xcb_->eventsSetAside(), 0u) << "the chunks' own events are not kept";
}

// Plays an INCR owner that sends `chunks` one by one as the requestor
// deletes the property, each `delay` after the delete; after the last,
// `end` decides what the owner does.
class IncrOwner {
public:
    enum class End { EmptyChunk, ChunkThenDelete };
    IncrOwner(ClipboardAtoms atoms, const std::string& display, std::vector<std::string> chunks, End end,
              std::chrono::milliseconds delay = 0ms)
        : atoms_(atoms),
          chunks_(std::move(chunks)),
          end_(end),
          delay_(delay),
          owner_(display, atoms.clipboard,
                 [this](xcb_connection_t* c, const xcb_generic_event_t* e) { on(c, e); }) {}

private:
    void on(xcb_connection_t* c, const xcb_generic_event_t* e) {
        if (const auto* r = asSelectionRequest(e)) {
            requestor_ = r->requestor;
            into_ = r->property;
            announceIncr(c, *r, atoms_.incr, 3);
            return;
        }
        if (!asksForNextChunk(e, requestor_, into_) || next_ > chunks_.size()) return;
        std::this_thread::sleep_for(delay_);
        if (next_ < chunks_.size()) {
            put(c, chunks_[next_]);
        } else if (end_ == End::EmptyChunk) {
            put(c, "");
        } else {
            // A chunk announced, then taken away before it can be read: the
            // owner gave up in the middle.
            put(c, "3");
            xcb_delete_property(c, requestor_, into_);
        }
        ++next_;
        xcb_flush(c);
    }
    void put(xcb_connection_t* c, const std::string& chunk) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor_, into_, atoms_.utf8, 8,
                            static_cast<std::uint32_t>(chunk.size()), chunk.data());
    }

    ClipboardAtoms atoms_;
    std::vector<std::string> chunks_;
    End end_;
    std::chrono::milliseconds delay_;
    xcb_window_t requestor_ = 0;
    xcb_atom_t into_ = 0;
    std::size_t next_ = 0;
    FakeOwner owner_;  // last: its thread calls on() until it is destroyed
};

TEST_F(XcbClipboardTest, AnIncrTransferPastesOnlyWhenItEndsWithTheEmptyChunk) {
    {
        IncrOwner owner(atoms(), server_->display(), {"1", "2"}, IncrOwner::End::EmptyChunk);
        EXPECT_EQ(backend_->clipboardText(), "12");
    }
    {
        IncrOwner owner(atoms(), server_->display(), {"1", "2"}, IncrOwner::End::ChunkThenDelete);
        EXPECT_EQ(backend_->clipboardText(), "") << "a transfer cut short pastes nothing";
    }
}

TEST_F(XcbClipboardTest, OnlyTheAnswerToItsOwnRequestIsTaken) {
    // Each owner first sends a stray answer (as one to an earlier request
    // would be), then the real one.
    const xcb_atom_t utf8 = atom("UTF8_STRING"), clipboard = atom("CLIPBOARD"), elsewhere = atom("ELSEWHERE");
    struct Stray {
        const char* what;
        xcb_atom_t selection, target, property;  // 0: as asked
    };
    const Stray strays[] = {
        {"another target", 0, XCB_ATOM_STRING, 0},
        {"another property", 0, 0, elsewhere},
        {"another selection", XCB_ATOM_PRIMARY, 0, 0},
    };
    for (const Stray& stray : strays) {
        SCOPED_TRACE(stray.what);
        FakeOwner owner(
            server_->display(), clipboard, [&](xcb_connection_t* c, const xcb_generic_event_t* e) {
                const auto* r = asSelectionRequest(e);
                if (r == nullptr) return;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, XCB_ATOM_STRING, 8,
                                    5, "stray");
                FakeOwner::notify(c, *r, stray.selection ? stray.selection : r->selection,
                                  stray.target ? stray.target : r->target,
                                  stray.property ? stray.property : r->property);
                std::this_thread::sleep_for(200ms);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, utf8, 8, 5, "right");
                FakeOwner::notify(c, *r, r->selection, r->target, r->property);
            });
        EXPECT_EQ(backend_->clipboardText(), "right");
    }
}

TEST_F(XcbClipboardTest, ALateAnswerToAnEarlierPasteIsNotTaken) {
    // The first paste is given up unanswered; during the second the owner
    // answers the first request (same selection, target and property: only
    // its time tells it apart), then the second.
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    std::vector<xcb_selection_request_event_t> requests;
    FakeOwner owner(
        server_->display(), atom("CLIPBOARD"), [&](xcb_connection_t* c, const xcb_generic_event_t* e) {
            const auto* r = asSelectionRequest(e);
            if (r == nullptr) return;
            requests.push_back(*r);
            if (requests.size() < 2) return;
            const xcb_selection_request_event_t& first = requests.front();
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, first.requestor, first.property, utf8, 8, 4,
                                "late");
            FakeOwner::notify(c, first, first.selection, first.target, first.property);
            std::this_thread::sleep_for(200ms);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, utf8, 8, 5, "right");
            FakeOwner::notify(c, *r, r->selection, r->target, r->property);
        });
    EXPECT_EQ(backend_->clipboardText(), "");
    EXPECT_EQ(backend_->clipboardText(), "right");
}

TEST_F(XcbClipboardTest, ASignalDuringAPasteEndsItAtOnceAndQuits) {
    // The signal comes 300 ms into the paste, sent to this thread, where the
    // backend keeps it blocked for its signalfd. The bound is generous: a
    // paste that waited for its owner would take 1.7 s or 4.7 s more.
    struct Case {
        const char* what;
        int signal;
        bool trickles;  // else the owner never answers at all
    };
    const Case cases[] = {{"SIGTERM, silent owner", SIGTERM, false},
                          {"SIGINT, trickling owner", SIGINT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FakeOwner> silent;
        std::unique_ptr<IncrOwner> trickling;
        if (c.trickles) {
            trickling =
                std::make_unique<IncrOwner>(atoms(), server_->display(), std::vector<std::string>(60, "y"),
                                            IncrOwner::End::EmptyChunk, 100ms);
        } else {
            silent = std::make_unique<FakeOwner>(server_->display(), atom("CLIPBOARD"),
                                                 [](xcb_connection_t*, const xcb_generic_event_t*) {});
        }
        const pthread_t self = pthread_self();
        std::atomic<std::chrono::steady_clock::time_point> sentAt{};
        std::thread signaller([&] {
            std::this_thread::sleep_for(300ms);
            sentAt = std::chrono::steady_clock::now();
            pthread_kill(self, c.signal);
        });
        const std::string pasted = backend_->clipboardText();
        const auto returnedAt = std::chrono::steady_clock::now();
        signaller.join();
        EXPECT_EQ(pasted, "");
        EXPECT_LT(returnedAt - sentAt.load(), 1s);
        EXPECT_EQ(describe(pumpFor(50ms)), std::vector<std::string>{"quit"});
        // A fresh program for the next case: this one has quit.
        backend_.reset();
        backend_ = XcbBackend::create({640, 480});
        ASSERT_NE(backend_, nullptr);
        xcb_ = static_cast<XcbBackend*>(backend_.get());
    }
}

TEST_F(XcbClipboardTest, AnOwnerThatDoesNotAnswerInTimeIsNotAskedAgain) {
    std::vector<xcb_atom_t> asked;
    std::mutex askedLock;
    FakeOwner owner(server_->display(), atom("CLIPBOARD"),
                    [&](xcb_connection_t* c, const xcb_generic_event_t* e) {
                        const auto* r = asSelectionRequest(e);
                        if (r == nullptr) return;
                        const std::lock_guard lock(askedLock);
                        asked.push_back(r->target);
                        if (r->target == XCB_ATOM_STRING) {  // only the second choice, too late to matter
                            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property,
                                                XCB_ATOM_STRING, 8, 4, "late");
                            FakeOwner::notify(c, *r, r->selection, r->target, r->property);
                        }
                    });
    EXPECT_EQ(backend_->clipboardText(), "");
    xcb_aux_sync();
    const std::lock_guard lock(askedLock);
    EXPECT_EQ(asked, std::vector<xcb_atom_t>{atom("UTF8_STRING")});
}

}  // namespace
