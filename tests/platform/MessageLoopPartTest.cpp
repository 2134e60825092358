// The message loop on its own, over a tree built by hand: no session, and
// procedures that only note what reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/wm/Activation.h"
#include "platform/wm/MessageLoop.h"
#include "platform/wm/Painting.h"
#include "tests/support/PlatformFixture.h"
#include "tests/support/TreeBuilder.h"

namespace {

using platform::InputEvent;
using platform::MessageFilter;
using platform::testing::messageName;
using platform::testing::TreeBuilder;

// A function-local static, since the procedure below is a plain function and has nowhere else to
// keep its notes.
std::vector<std::string>& seen() {
    static std::vector<std::string> s;
    return s;
}

// Notes the low 16 bits of the handle and the message name, for example "1 WM_PAINT". No default
// handling follows, so nothing else happens in response.
MRESULT noting(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
    seen().push_back(std::to_string(hwnd & 0xFFFF) + " " + messageName(msg));
    return nullptr;
}

class MessageLoopPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen().clear();
        a = t.add(HWND_DESKTOP, {0, 0, 100, 100});
        b = t.add(HWND_DESKTOP, {200, 0, 300, 100});
        // The procedure is set directly on the window objects, so no window class needs
        // registering.
        for (HWND h : {a, b}) t.at(h).procedure = &noting;
    }
    // Takes and dispatches everything there is; the names of what came.
    std::vector<std::string> drain(MessageFilter filter = {}) {
        std::vector<std::string> out;
        QMSG m{};
        // The limit of 100 keeps a message that returns without end from hanging the test.
        for (int i = 0; i < 100 && loop.nextMessage(m, filter, false, true); ++i) {
            out.push_back(std::to_string(m.hwnd & 0xFFFF) + " " + messageName(m.msg));
            // Beginning and ending the paint clears the window's dirty area. Left dirty, it would
            // yield WM_PAINT again on the following round.
            if (m.msg == WM_PAINT) painting.endPaint(painting.beginPaint(m.hwnd, nullptr));
        }
        return out;
    }

    // Members are constructed in this order, and each uses those above it. The loop and the
    // activation need each other, so the loop is handed an activation that does not exist yet, and
    // its constructor must not use it.
    TreeBuilder t;
    platform::Surface surface{640, 480, 0};
    platform::HeadlessBackend backend;
    platform::Painting painting{t.tree, surface, backend};
    platform::MessageLoop loop{backend, t.tree, painting, activation};
    platform::Activation activation{t.tree, loop, [this](HWND h) { t.tree.restack(h, HWND_TOP); }};
    HWND a{}, b{};
};

TEST_F(MessageLoopPartTest, PostedThenInputThenPaint) {
    // The three sources are filled in the reverse of the order expected back, so the result shows
    // priority and not arrival.
    painting.invalidate(a, nullptr, false);
    // x = 250 lies in b, which spans 200 to 300, so the move is reported for b.
    backend.pushEvent({InputEvent::Kind::MouseMove, 250, 50});
    loop.post(a, WM_USER, nullptr, nullptr);
    loop.post(b, WM_USER + 1, nullptr, nullptr);
    const std::string sa = std::to_string(a & 0xFFFF), sb = std::to_string(b & 0xFFFF);
    // WM_USER is 4096. The two posted messages keep their posting order.
    EXPECT_EQ(drain(), (std::vector<std::string>{sa + " msg#4096", sb + " msg#4097", sb + " WM_MOUSEMOVE",
                                                 sa + " WM_PAINT"}));
    EXPECT_TRUE(seen().empty()) << "taking a message runs no procedure";

    loop.post(a, WM_USER, nullptr, nullptr);
    loop.post(b, WM_USER, nullptr, nullptr);
    EXPECT_EQ(drain({b, 0, 0}), (std::vector<std::string>{sb + " msg#4096"})) << "the filter keeps a's";
    EXPECT_EQ(drain(), (std::vector<std::string>{sa + " msg#4096"}));
}

TEST_F(MessageLoopPartTest, SpySeesSentAndDispatchedAlike) {
    std::vector<ULONG> spied;
    loop.setSpy([&](HWND, ULONG msg, MPARAM, MPARAM) { spied.push_back(msg); });
    // Sending runs the procedure during the call, whereas the posted message reaches it only
    // through dispatch. The spy must see each once.
    loop.send(a, WM_USER, nullptr, nullptr);
    loop.post(a, WM_USER + 1, nullptr, nullptr);
    QMSG m{};
    ASSERT_TRUE(loop.nextMessage(m, {}, false, true));
    loop.dispatch(m);
    EXPECT_EQ(spied, (std::vector<ULONG>{WM_USER, WM_USER + 1}));
    EXPECT_EQ(seen().size(), 2u);
    EXPECT_EQ(loop.send(0x7FFF0001, WM_USER, nullptr, nullptr), nullptr) << "a stale handle runs nothing";
    EXPECT_FALSE(loop.post(0x7FFF0001, WM_USER, nullptr, nullptr));
}

TEST_F(MessageLoopPartTest, ADestroyedWindowLivesUntilTheOutermostEntryEnds) {
    // Tied to the window through its extra data, this sets the flag when the window object is
    // really freed, as opposed to merely removed from the tree.
    struct Watch final : platform::WindowExtra {
        explicit Watch(bool& freed) : freed(freed) {}
        ~Watch() override { freed = true; }
        bool& freed;
    };
    bool freed = false;
    t.at(a).extra = std::make_unique<Watch>(freed);
    loop.post(a, WM_USER, nullptr, nullptr);
    std::unique_ptr<platform::Window> object;
    const platform::Window* kept = nullptr;
    {
        // The two entries stand for nested calls into the loop. Buried objects may be freed only
        // when the outer one ends, because code further up the stack may still be using the
        // window.
        const platform::MessageLoop::Entry outer(loop);
        {
            const platform::MessageLoop::Entry inner(loop);
            // The window leaves the tree and the table first, so its handle finds nothing any
            // more; then ownership of the object passes to the loop. The raw pointer is taken
            // before the move empties the owner.
            t.tree.unlink(a);
            object = t.tree.table().release(a);
            kept = object.get();
            loop.bury(std::move(object));
        }
        // Still readable here (ASan would object otherwise).
        EXPECT_EQ(kept->handle, a);
        EXPECT_FALSE(freed);
    }
    EXPECT_TRUE(freed);
    EXPECT_TRUE(drain().empty()) << "its posted message went with it";
    EXPECT_EQ(t.tree.find(a), nullptr);
}

TEST_F(MessageLoopPartTest, EndOfInputPostsQuitAfterPresenting) {
    painting.invalidate(a, nullptr, false);
    // A space obtained this way leaves the dirty area alone, which is why WM_PAINT still arrives
    // next.
    painting.endPaint(painting.getPresentationSpace(a));
    QMSG m{};
    ASSERT_TRUE(loop.nextMessage(m, {}, true, true));
    EXPECT_EQ(m.msg, WM_PAINT);
    // This paint does clear the area. With no posted message, input or painting left, the next
    // call can reach the end of input.
    painting.endPaint(painting.beginPaint(a, nullptr));
    ASSERT_TRUE(loop.nextMessage(m, {}, true, true));
    EXPECT_EQ(m.msg, WM_QUIT) << "the headless backend without a hook has no more input";
    // The surface must have been handed to the backend by the time the quit message is returned,
    // or the last drawing would never be shown.
    EXPECT_NE(backend.presented(), nullptr);
    EXPECT_TRUE(painting.dirty().empty());
}

}  // namespace
