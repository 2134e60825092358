// The desktop kept in memory: input is fed by the caller, beeps advance a
// virtual clock instead of sleeping and are recorded, and the frame can be
// written to PNG. Tests and calcul-session run on it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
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

    // `offered` is the desktop it offers the session; none (zero) keeps the
    // boxed one.
    explicit HeadlessBackend(DesktopSize offered = {}) : offered_(offered) {}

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
        return offered_.width > 0 || offered_.height > 0 ? offered_ : boxed;
    }

    // Lets virtual time pass, as a script's pause does. The clock wraps
    // like the host's millisecond counter, after 2^32 ms.
    void advanceClock(ULONG ms) { clock_ += ms; }

private:
    DesktopSize offered_;
    std::deque<InputEvent> pending_;
    IdleHook idleHook_;
    std::vector<BeepRecord> beeps_;
    std::string clipboard_;
    ULONG clock_ = 0;
    KeptFrame presented_;
};

}  // namespace platform
