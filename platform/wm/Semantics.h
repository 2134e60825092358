// The description of the desktop for assistive technology (backend/
// Accessibility.h): built from the window tree when the backend has a sink
// for it, at present time, and handed over only when it differs from the
// last one handed over, so an idle program sends nothing.
//
// The tree gives each window's place, focus, activation and enabling; what
// a window is (a field, a button, a menu and its items) comes from its
// class, through the describer the control kit registers, or from a hook
// the program set for one of its own windows (WinSetWindowDescriber). A
// window that neither describes gets no node; its children hang from its
// nearest described ancestor. Two relations are then worked out from the
// geometry, as a person reads a dialog: a text box is labelled by the
// nearest static text left of it on its row or above it, and a dialog
// without a title bar by its topmost static text that labels no field.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Describe.h"
#include "platform/Platform.h"
#include "platform/backend/Accessibility.h"

namespace platform {

class Session;

// Fills in what the window's class knows (role, name, value, its own
// states) on a node that already holds the window's id, parent, place and
// tree states, and appends nodes for its items; false when the window means
// nothing to a person (its children are still described).
using ClassDescriber = bool (*)(HWND hwnd, PFNWP procedure, AccessibleNode& node,
                                std::vector<AccessibleNode>& items);

class Semantics {
public:
    void setDescriber(ClassDescriber describer) { describer_ = describer; }
    // A program's window described by its own function (null removes it).
    void setHook(HWND hwnd, ULONG role, PFNDESCRIBE describe);

    // The whole description of the session's visible windows, in reading
    // order: top-level windows from the bottom of the z-order up, each
    // window before its children.
    std::vector<AccessibleNode> describe(Session& session) const;

    // Builds the description and hands it to `sink` when it differs from
    // the last one handed over; true when it did.
    bool update(Session& session, AccessibilitySink& sink);
    // At each present of a backend that takes a description (it is built
    // for no other): update() in the running session.
    void present(AccessibilitySink& sink);

    static constexpr std::uint64_t itemId(HWND hwnd, int index) {
        return (static_cast<std::uint64_t>(hwnd) << 16) + static_cast<std::uint64_t>(index) + 1;
    }

private:
    struct Hook {
        ULONG role = 0;
        PFNDESCRIBE describe = nullptr;
    };

    void describeTree(Session& session, HWND hwnd, std::uint64_t parent, bool disabled,
                      std::vector<AccessibleNode>& out) const;
    bool describeByHook(HWND hwnd, AccessibleNode& node) const;

    ClassDescriber describer_ = nullptr;
    std::vector<std::pair<HWND, Hook>> hooks_;  // a program has one or two
    std::vector<AccessibleNode> last_;
    bool handedOver_ = false;
};

}  // namespace platform
