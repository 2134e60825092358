// What a host's assistive technology (a screen reader, touch exploration,
// switch access) is told about the desktop: a flat list of nodes, one for
// each visible window that means something to a person (a field, a button,
// a dialog, a menu) and one for each item of a menu. The windowing layer
// builds it (wm/Semantics) only for a backend whose host has such a tree to
// fill, so it costs nothing anywhere else.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/Platform.h"

namespace platform {

enum class AccessibleRole : std::uint8_t {
    Window,       // a frame that is not a dialog: a named region
    Dialog,       // a dialog, named by its title or heading
    AlertDialog,  // a message box: a question to answer
    MenuBar,
    Menu,  // an open pull-down
    MenuItem,
    TextBox,
    Button,
    Text,   // static text
    Image,  // a window the program draws in, with a text alternative
};

// State bits of a node.
enum AccessibleState : std::uint16_t {
    kAccFocused = 1 << 0,   // the window with the keyboard focus, or the lit item of a menu in menu mode
    kAccDisabled = 1 << 1,  // the window or one of its parents is disabled, or the item is
    kAccReadOnly = 1 << 2,  // an entry field that cannot be edited
    kAccActive = 1 << 3,    // the active frame (the one whose title is lit)
    kAccHasPopup = 1 << 4,  // a menu item that opens a pull-down
    kAccExpanded = 1 << 5,  // ... whose pull-down is open
    kAccDefault = 1 << 6,   // the button Enter presses
};

struct AccessibleNode {
    // Stable while the window lives: a window's node is its handle, an
    // item's the handle times 65536 plus its index plus one. 0 is no node.
    std::uint64_t id = 0;
    std::uint64_t parent = 0;  // 0 for a top-level node
    AccessibleRole role = AccessibleRole::Window;
    std::uint16_t states = 0;
    std::string name;              // code page 850, without the mnemonic's '~'
    std::string value;             // a text box's text
    std::string description;       // a message box's question
    std::string shortcut;          // a mnemonic as a key chord: "Alt+C" on a menu bar, "H" in a pull-down
    std::uint64_t labelledBy = 0;  // the node whose text names this one (a field's label, a dialog's heading)
    // The text box's cursor and the other end of its selection, in characters.
    std::uint32_t cursor = 0;
    std::uint32_t anchor = 0;
    // On the desktop, origin lower left.
    LONG left = 0, bottom = 0, right = 0, top = 0;

    bool operator==(const AccessibleNode&) const = default;
};

// The backend's half: it is handed the whole list each time something in it
// has changed since the last one, and never otherwise.
class AccessibilitySink {
public:
    virtual ~AccessibilitySink() = default;
    virtual void describe(std::span<const AccessibleNode> nodes) = 0;
};

}  // namespace platform
