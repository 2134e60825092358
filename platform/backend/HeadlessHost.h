// The host of top-level windows kept in memory: every call the layer makes
// of a hosting backend is recorded in order, and each window's last
// presented frame is kept. It decides nothing: the host's answers (where a
// window went, which one has the focus, the stacking, close requests) are
// what a test pushes as events. HeadlessBackend uses it when hosting.
#pragma once

#include <map>
#include <span>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/KeptFrame.h"

namespace platform {

struct HostCall {
    enum class Op : std::uint8_t {
        Create,
        Update,
        Configure,
        Show,
        Hide,
        Restack,
        Activate,
        Destroy,
        Present,
        BeginMove,
        CancelMove,
        Grab,
        Release,
    };
    Op op = Op::Create;
    HWND window = NULLHANDLE;
    TopLevel description{};          // Create, Update
    RECTL rect{};                    // Configure; Present: the bounds of what changed
    HWND insertBehind = NULLHANDLE;  // Restack
    POINTL pointer{};                // BeginMove
};

class HeadlessHost {
public:
    // `moves`: whether the host takes over title-bar drags.
    explicit HeadlessHost(bool moves) : moves_(moves) {}

    // Calls recorded since the last take.
    std::vector<HostCall> takeCalls();
    // The window's last presented frame; null when none was presented.
    const Surface* presented(HWND window) const;
    // The description last given for the window; null for one never made
    // or already destroyed.
    const TopLevel* description(HWND window) const;
    // The menu holding the pointer grab, or NULLHANDLE.
    HWND grab() const { return grab_; }

    void create(const TopLevel& d);
    void update(const TopLevel& d);
    void configure(HWND window, const RECTL& rect);
    void show(HWND window, bool shown);
    void restack(HWND window, HWND insertBehind);
    void activate(HWND window);
    void destroy(HWND window);
    void present(HWND window, const Surface& pixels, std::span<const RECTL> dirty);
    bool beginMove(HWND window, POINTL pointer);
    void cancelMove(HWND window);
    void grabPointer(HWND menu);

private:
    void record(HostCall call) { calls_.push_back(std::move(call)); }

    bool moves_;
    std::vector<HostCall> calls_;
    std::map<HWND, TopLevel> windows_;
    std::map<HWND, KeptFrame> frames_;
    HWND grab_ = NULLHANDLE;
};

}  // namespace platform
