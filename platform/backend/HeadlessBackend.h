// The desktop kept in memory: input is fed by the caller, beeps advance a
// virtual clock instead of sleeping and are recorded, and the frame can be
// written to PNG. Tests and calcul-session run on it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/HeadlessHost.h"
#include "platform/backend/KeptFrame.h"

namespace platform {

struct BeepRecord {
    ULONG hz = 0;
    ULONG ms = 0;
    bool operator==(const BeepRecord&) const = default;
};

class HeadlessBackend final : public Backend {
public:
    // Called when the program has nothing left to do and waits for input:
    // the hook may push events (the next step of a script). When it pushes
    // none, or there is no hook, waitEvents reports that input has ended.
    using IdleHook = std::function<void(HeadlessBackend&)>;

    struct Options {
        // The desktop offered to the session; none (zero) keeps the boxed one.
        DesktopSize offered;
        // Each top-level window its own host window, recorded by host().
        bool hostsTopLevels = false;
        // Whether that host takes over title-bar drags.
        bool hostMoves = true;
    };
    HeadlessBackend() = default;
    explicit HeadlessBackend(DesktopSize offered) : options_{offered} {}
    explicit HeadlessBackend(const Options& options);

    // The host of top-level windows; null unless hostsTopLevels.
    HeadlessHost* host() { return host_.get(); }

    void pushEvent(const InputEvent& event);
    void setIdleHook(IdleHook hook) { idleHook_ = std::move(hook); }

    // Beeps played since the last call.
    std::vector<BeepRecord> takeBeeps();

    // The last frame presented (the whole desktop), or null before the first.
    const Surface* presented() const;

    // Writes the last frame presented as PNG. False when nothing has been
    // presented yet or the file cannot be written (no partial file stays).
    bool writePng(const std::string& path) const;

    void pollEvents(std::vector<InputEvent>& out) override;
    bool waitEvents(std::vector<InputEvent>& out) override;
    void present(const Surface& desktop, std::span<const RECTL> dirty) override;
    void beep(ULONG hz, ULONG ms) override;
    std::string clipboardText() override { return clipboard_; }
    void setClipboardText(std::string_view cp850) override { clipboard_ = cp850; }
    ULONG nowMs() override { return clock_; }
    DesktopSize offeredDesktop(DesktopSize boxed) const override {
        return options_.offered.width > 0 || options_.offered.height > 0 ? options_.offered : boxed;
    }

    // Hosting, handed to host() (see HeadlessHost.h).
    bool hostsTopLevels() const override { return host_ != nullptr; }
    void createTopLevel(const TopLevel& d) override;
    void updateTopLevel(const TopLevel& d) override;
    void configureTopLevel(HWND window, const RECTL& rect) override;
    void showTopLevel(HWND window, bool shown) override;
    void restackTopLevel(HWND window, HWND insertBehind) override;
    void activateTopLevel(HWND window) override;
    void destroyTopLevel(HWND window) override;
    void presentTopLevel(HWND window, const Surface& pixels, std::span<const RECTL> dirty) override;
    bool beginHostMove(HWND window, POINTL pointer) override;
    void cancelHostMove(HWND window) override;
    void grabPointer(HWND menu) override;

    // Lets virtual time pass, as a script's pause does. The clock wraps
    // like the host's millisecond counter, after 2^32 ms.
    void advanceClock(ULONG ms) { clock_ += ms; }

private:
    Options options_;
    std::unique_ptr<HeadlessHost> host_;
    std::deque<InputEvent> pending_;
    IdleHook idleHook_;
    std::vector<BeepRecord> beeps_;
    std::string clipboard_;
    ULONG clock_ = 0;
    KeptFrame presented_;
};

}  // namespace platform
