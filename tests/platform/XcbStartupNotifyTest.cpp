// The startup-notification "remove" message: its text for every kind of id,
// and its sending, received on a real X server by a second client that
// listens on the root window as a launcher does.
#include "platform/backend/XcbStartupNotify.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/XvfbServer.h"

using platform::sendStartupMessage;
using platform::startupRemoveMessage;
using namespace std::string_literals;

namespace {

struct TextCase {
    std::string id;
    std::string message;
};

TEST(StartupRemoveMessage, QuotesTheIdAndEscapesQuotesAndBackslashes) {
    const TextCase cases[] = {
        {"launcher-1234-host-calcul-0_TIME99", R"(remove: ID="launcher-1234-host-calcul-0_TIME99")"},
        {"with space", R"(remove: ID="with space")"},
        {R"(say "hi")", R"(remove: ID="say \"hi\"")"},
        {R"(a\b)", R"(remove: ID="a\\b")"},
        {R"(\")", R"(remove: ID="\\\"")"},
        {"key=value other=x", R"(remove: ID="key=value other=x")"},
        {"h\xc3\xa9", "remove: ID=\"h\xc3\xa9\""},  // UTF-8 passes as it is
        {"", ""},                                   // no launch to end
        {"ab\0cd"s, ""},                            // would end the message at the nul
    };
    for (const TextCase& c : cases) EXPECT_EQ(startupRemoveMessage(c.id), c.message) << "id " << c.id;
}

// One 20-byte message's data: TEXT and the nuls after it.
std::string padded(const std::string& text) {
    return text + std::string(20 - text.size(), '\0');
}

struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

std::string atomName(xcb_connection_t* c, xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    if (!reply) return "?";
    std::string name(xcb_get_atom_name_name(reply),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

// One client message as a launcher receives it.
struct Chunk {
    std::string type;
    xcb_window_t window;
    int format;
    std::string data;  // all 20 bytes, nuls included
};

class StartupNotifySending : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        server_ = testsupport::XvfbServer::start(320, 240);
        ASSERT_TRUE(server_) << "Xvfb did not start";
        sender_.reset(xcb_connect(server_->display().c_str(), nullptr));
        receiver_.reset(xcb_connect(server_->display().c_str(), nullptr));
        ASSERT_FALSE(xcb_connection_has_error(sender_.get()));
        ASSERT_FALSE(xcb_connection_has_error(receiver_.get()));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(receiver_.get())).data->root;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_void_cookie_t cookie =
            xcb_change_window_attributes_checked(receiver_.get(), root_, XCB_CW_EVENT_MASK, &mask);
        ASSERT_EQ(xcb_request_check(receiver_.get(), cookie), nullptr);
    }

    // The receiver's client messages until one holds the ending nul, or
    // nothing more comes within 2 s.
    std::vector<Chunk> receive() {
        std::vector<Chunk> chunks;
        xcb_connection_t* c = receiver_.get();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
                poll(&pfd, 1, 100);
                continue;
            }
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
                chunks.push_back({atomName(c, m->type), m->window, m->format,
                                  std::string(reinterpret_cast<const char*>(m->data.data8), 20)});
            }
            std::free(event);
            if (!chunks.empty() && chunks.back().data.find('\0') != std::string::npos) break;
        }
        return chunks;
    }

    // Whether WINDOW still exists on the server.
    bool exists(xcb_window_t window) {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(receiver_.get(), xcb_get_geometry(receiver_.get(), window), nullptr);
        std::free(reply);
        return reply != nullptr;
    }

    std::optional<testsupport::XvfbServer> server_;
    Connection sender_;
    Connection receiver_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// Waits until the server has carried out everything CONNECTION sent.
void sync(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

struct SendCase {
    std::string message;
    std::vector<std::pair<std::string, std::string>> chunks;  // type, data
};

TEST_F(StartupNotifySending, CutsTheTextIntoTwentyByteMessagesEndedByANul) {
    const std::string begin = "_NET_STARTUP_INFO_BEGIN";
    const std::string info = "_NET_STARTUP_INFO";
    const SendCase cases[] = {
        {R"(remove: ID="a")", {{begin, padded(R"(remove: ID="a")")}}},
        // 19 bytes: the nul fills the one message exactly.
        {R"(remove: ID="abcdef")", {{begin, padded(R"(remove: ID="abcdef")")}}},
        // 20 bytes: the nul alone in a second message.
        {R"(remove: ID="abcdefg")", {{begin, R"(remove: ID="abcdefg")"}, {info, padded("")}}},
        // Escapes travel as they are, whichever message they fall in.
        {R"(remove: ID="launch-42 \"x\"")",
         {{begin, R"(remove: ID="launch-4)"}, {info, padded(R"(2 \"x\"")")}}},
    };
    for (const SendCase& c : cases) {
        ASSERT_TRUE(sendStartupMessage(sender_.get(), root_, c.message)) << c.message;
        sync(sender_.get());
        const std::vector<Chunk> got = receive();
        std::vector<std::pair<std::string, std::string>> log;
        for (const Chunk& chunk : got) {
            log.emplace_back(chunk.type, chunk.data);
            EXPECT_EQ(chunk.format, 8);
            EXPECT_EQ(chunk.window, got.front().window) << "one sender window for the whole message";
        }
        EXPECT_EQ(log, c.chunks) << c.message;
        ASSERT_FALSE(got.empty());
        EXPECT_NE(got.front().window, root_);
        EXPECT_FALSE(exists(got.front().window)) << "the sender's window is left behind";
    }
}

TEST_F(StartupNotifySending, ALongIdArrivesWholeAndNothingIsSentForAnEmptyMessage) {
    std::string id;
    for (int i = 0; i < 30; ++i) id += "part \"" + std::to_string(i) + "\\\" ";
    const std::string message = startupRemoveMessage(id);
    ASSERT_TRUE(sendStartupMessage(sender_.get(), root_, message));
    std::string text;
    const std::vector<Chunk> got = receive();
    for (const Chunk& chunk : got) text += chunk.data;
    EXPECT_EQ(got.size(), message.size() / 20 + 1);
    EXPECT_EQ(text.substr(0, text.find('\0')), message);

    // Nothing goes out for the empty one: the next message is the first seen.
    EXPECT_FALSE(sendStartupMessage(sender_.get(), root_, ""));
    ASSERT_TRUE(sendStartupMessage(sender_.get(), root_, "remove: ID=\"next\""));
    const std::vector<Chunk> next = receive();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next.front().data, padded("remove: ID=\"next\""));
}

}  // namespace
