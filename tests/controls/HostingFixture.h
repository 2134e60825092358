// The menu fixture's frame on a host of top-level windows kept in memory
// (HeadlessHost): each top-level window is a host window of its own, every
// request the layer makes of the host is logged by name, and the host's
// answers are events a test pushes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/HeadlessHost.h"
#include "tests/controls/MenuTestSupport.h"

namespace hostingtest {

using platform::HostCall;
using platform::InputEvent;

class HostingFixture : public menutest::MenuFixture {
protected:
    std::unique_ptr<platform::Backend> makeBackend() override {
        platform::HeadlessBackend::Options o;
        o.hostsTopLevels = true;
        o.hostMoves = hostMoves_;
        return std::make_unique<platform::HeadlessBackend>(o);
    }

    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        name(frame_, "frame");
        host().takeCalls();
    }

    platform::HeadlessHost& host() { return *backend_->host(); }
    void name(HWND hwnd, std::string n) { names_[hwnd] = std::move(n); }
    // A window not named is called by its class ("Menu" for a pull-down),
    // remembered so that it keeps the name once destroyed.
    std::string nameOf(HWND hwnd) {
        if (hwnd == NULLHANDLE) return "-";
        if (hwnd == HWND_TOP) return "top";
        if (hwnd == HWND_BOTTOM) return "bottom";
        auto it = names_.find(hwnd);
        if (it != names_.end()) return it->second;
        char cls[32] = {};
        WinQueryClassName(hwnd, sizeof cls, cls);
        if (!cls[0]) return "?";
        names_[hwnd] = cls;
        return cls;
    }

    static std::string rectText(const RECTL& r) {
        return std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + " " +
               std::to_string(r.xRight - r.xLeft) + "x" + std::to_string(r.yTop - r.yBottom);
    }

    std::string describe(const HostCall& c) {
        using Op = HostCall::Op;
        static const char* const kinds[] = {"frame", "owned", "menu"};
        const platform::TopLevel& d = c.description;
        if (c.op == Op::Create && !names_.contains(c.window)) name(c.window, kinds[static_cast<int>(d.kind)]);
        const std::string w = nameOf(c.window);
        switch (c.op) {
            case Op::Create:
            case Op::Update: {
                std::string s = std::string(c.op == Op::Create ? "create " : "update ") + w + " " +
                                kinds[static_cast<int>(d.kind)];
                if (d.owner) s += " of " + nameOf(d.owner);
                if (!d.title.empty()) s += " \"" + d.title + "\"";
                if (d.modal) s += " modal";
                if (d.disabled) s += " disabled";
                return s;
            }
            case Op::Configure:
                return "configure " + w + " " + rectText(c.rect);
            case Op::Show:
                return "show " + w;
            case Op::Hide:
                return "hide " + w;
            case Op::Restack:
                return "restack " + w + " behind " + nameOf(c.insertBehind);
            case Op::Activate:
                return "activate " + w;
            case Op::Destroy:
                return "destroy " + w;
            case Op::Present:
                return "present " + w + " " + rectText(c.rect);
            case Op::BeginMove:
                return "move " + w;
            case Op::CancelMove:
                return "cancel move " + w;
            case Op::Grab:
                return "grab " + w;
            case Op::Release:
                return "release grab";
        }
        return "?";
    }

    // The calls since the last look, by name; presents left out unless asked.
    std::vector<std::string> calls(bool withPresents = false) {
        std::vector<std::string> out;
        for (const HostCall& c : host().takeCalls())
            if (withPresents || c.op != HostCall::Op::Present) out.push_back(describe(c));
        return out;
    }

    // --- the host's events ----------------------------------------------------------
    void hostEvent(InputEvent::Kind kind, HWND window, HWND sibling = NULLHANDLE) {
        InputEvent e;
        e.kind = kind;
        e.window = window;
        e.sibling = sibling;
        push(e);
    }
    void configured(HWND window, LONG x, LONG y) {
        const RECTL r = rectOf(window);
        InputEvent e;
        e.kind = InputEvent::Kind::Configured;
        e.window = window;
        e.x = x;
        e.y = y;
        e.cx = r.xRight - r.xLeft;
        e.cy = r.yTop - r.yBottom;
        push(e);
    }
    static RECTL rectOf(HWND hwnd) { return platform::introspect::desktopRect(hwnd); }

    // A second frame, without a menu, partly over the first.
    HWND makeSecond() {
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
        const HWND f =
            WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "MenuTestClient", "Deux", 0, 0, 0, &second_);
        name(f, "second");
        WinSetWindowPos(f, HWND_TOP, 200, 150, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        pump();
        return f;
    }

    // Steps run one by one whenever a modal loop waits for input; when
    // they are used up, input ends.
    void whenIdle(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        backend_->setIdleHook([this](platform::HeadlessBackend&) {
            if (next_ < steps_.size()) steps_[next_++]();
        });
    }
    void TearDown() override {
        if (backend_) backend_->setIdleHook({});
        MenuFixture::TearDown();
    }
    // Pushes without pumping: inside a modal loop, the loop takes it.
    void queue(InputEvent e) { backend_->pushEvent(e); }
    void queueHost(InputEvent::Kind kind, HWND window) {
        InputEvent e;
        e.kind = kind;
        e.window = window;
        queue(e);
    }
    void queueChar(char c) { queue({InputEvent::Kind::Char, 0, 0, 1, VK_NONE, 0, static_cast<UCHAR>(c)}); }

    HWND second_ = NULLHANDLE;  // the second frame's client
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;

    bool hostMoves_ = true;
    std::map<HWND, std::string> names_;
};

}  // namespace hostingtest
