#include "platform/controls/ControlSemantics.h"

#include <string>
#include <string_view>

#include "platform/controls/ControlSupport.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/EntryField.h"
#include "platform/controls/Frame.h"
#include "platform/controls/MapRect.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuBar.h"
#include "platform/controls/MenuItems.h"
#include "platform/controls/MessageBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/SysMenu.h"
#include "platform/text/Font.h"
#include "platform/wm/Semantics.h"

namespace platform {

namespace {

using controls::isClass;
using controls::mnemonicOf;
using controls::windowStyle;
using controls::windowText;

std::string withoutMnemonic(std::string_view cp850) {
    return text::stripMnemonic(cp850).text;
}

// The key that a "~" letter stands for, as a screen reader announces it:
// "Alt+C" on a menu bar, "H" in a pull-down or on a button. "" when none.
std::string shortcutOf(std::string_view cp850, bool withAlt) {
    const char letter = mnemonicOf(cp850);
    if (letter == 0) return {};
    const char shown = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    return (withAlt ? std::string("Alt+") : std::string()) + shown;
}

// The system menu's button shows no text: it is named as the desktop
// speaks, and opened by the keys that open it.
constexpr const char* kSystemMenuName = "Menu syst\x8Ame";
constexpr const char* kSystemMenuKeys = "Alt+Space";

bool isSystemMenu(HWND hwnd) {
    return isClass(hwnd, SysMenu::kClassName);
}

void place(AccessibleNode& node, const Rect& desktop) {
    node.left = desktop.xLeft;
    node.bottom = desktop.yBottom;
    node.right = desktop.xRight;
    node.top = desktop.yTop;
}

// An item's name; the system menu's one item is the button itself.
std::string itemName(HWND menu, const MenuItemTemplate& item) {
    return isSystemMenu(menu) ? std::string(kSystemMenuName) : withoutMnemonic(menuitems::label(item));
}

AccessibleNode itemNode(HWND menu, int index, const MenuItemTemplate& item, bool withAlt) {
    AccessibleNode n;
    n.id = Semantics::itemId(menu, index);
    n.parent = menu;
    n.role = AccessibleRole::MenuItem;
    n.name = itemName(menu, item);
    n.shortcut =
        isSystemMenu(menu) ? std::string(kSystemMenuKeys) : shortcutOf(menuitems::label(item), withAlt);
    // A key that works anywhere in the frame ("Alt+F4") is a second way.
    if (const std::string_view key = menuitems::accelerator(item); !key.empty()) {
        if (!n.shortcut.empty()) n.shortcut += ' ';
        n.shortcut.append(key);
    }
    if (menuitems::isDisabled(item)) n.states |= kAccDisabled;
    if (menuitems::opensSubmenu(item)) n.states |= kAccHasPopup;
    return n;
}

// A bar's items (the system menu's button is a bar of one item); in menu
// mode the lit item holds the focus rather than the bar, unless the lit item
// of its open pull-down does.
bool describeBar(HWND hwnd, const MenuBar& bar, AccessibleNode& node, std::vector<AccessibleNode>& items) {
    node.role = AccessibleRole::MenuBar;
    const MenuMode& mode = bar.mode();
    const bool pullDownLit = mode.openItem() >= 0 && mode.pullDownSelected() >= 0;
    if (mode.active()) node.states &= ~kAccFocused;
    const std::span<const MenuItemTemplate> line = bar.items();
    for (int i = 0; i < static_cast<int>(line.size()); ++i) {
        const MenuItemTemplate& item = line[static_cast<std::size_t>(i)];
        if (menuitems::isSeparator(item)) continue;
        AccessibleNode n = itemNode(hwnd, i, item, true);
        if (mode.openItem() == i) n.states |= kAccExpanded;
        if (mode.active() && mode.selected() == i && !pullDownLit) n.states |= kAccFocused;
        if (const std::optional<Rect> r = bar.itemRect(i)) place(n, mapRect(hwnd, HWND_DESKTOP, *r));
        items.push_back(std::move(n));
    }
    return true;
}

bool describePullDown(HWND hwnd, const PopupMenu& popup, AccessibleNode& node,
                      std::vector<AccessibleNode>& items) {
    node.role = AccessibleRole::Menu;
    // Named by the item that opened it.
    const HWND opener = WinQueryWindow(hwnd, QW_OWNER);
    if (const MenuBar* bar = menuBarOf(opener); bar && bar->mode().openItem() >= 0) {
        node.labelledBy = Semantics::itemId(opener, bar->mode().openItem());
        node.name = itemName(opener, bar->items()[static_cast<std::size_t>(bar->mode().openItem())]);
    }
    const std::span<const MenuItemTemplate> list = popup.items();
    const std::vector<Rect> rects = popup.itemRects();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const MenuItemTemplate& item = list[static_cast<std::size_t>(i)];
        if (menuitems::isSeparator(item)) continue;
        AccessibleNode n = itemNode(hwnd, i, item, false);
        if (popup.lit() == i) n.states |= kAccFocused;
        if (static_cast<std::size_t>(i) < rects.size())
            place(n, mapRect(hwnd, HWND_DESKTOP, rects[static_cast<std::size_t>(i)]));
        items.push_back(std::move(n));
    }
    return true;
}

bool describeFrame(HWND hwnd, PFNWP procedure, AccessibleNode& node) {
    const bool dialog = Dialog::find(hwnd) != nullptr;
    const HWND title = WinWindowFromID(hwnd, FID_TITLEBAR);
    if (!dialog && !title) return false;  // a bordered box the program draws in: its client speaks
    node.role = procedure == &MessageBox::procedure ? AccessibleRole::AlertDialog
                : dialog                            ? AccessibleRole::Dialog
                                                    : AccessibleRole::Window;
    // Without a title bar the layer names it by its heading.
    if (title) node.name = withoutMnemonic(windowText(title));
    return true;
}

}  // namespace

bool describeControl(HWND hwnd, PFNWP procedure, AccessibleNode& node, std::vector<AccessibleNode>& items) {
    const ULONG style = windowStyle(hwnd);
    if (isClass(hwnd, Frame::kClassName)) return describeFrame(hwnd, procedure, node);
    if (const MenuBar* bar = menuBarOf(hwnd)) return describeBar(hwnd, *bar, node, items);
    if (const Menu* menu = Menu::find(hwnd); menu && menu->pullDown())
        return describePullDown(hwnd, *menu->pullDown(), node, items);
    if (const EntryFieldEditor* editor = EntryField::editor(hwnd)) {
        node.role = AccessibleRole::TextBox;
        node.value = editor->text();
        node.cursor = static_cast<std::uint32_t>(editor->cursor());
        node.anchor = static_cast<std::uint32_t>(editor->anchor());
        if (editor->readOnly() || (style & ES_READONLY) != 0) node.states |= kAccReadOnly;
        return true;
    }
    if (PushButton::find(hwnd)) {
        const std::string text = windowText(hwnd);
        node.role = AccessibleRole::Button;
        node.name = withoutMnemonic(text);
        node.shortcut = shortcutOf(text, false);
        if ((style & BS_DEFAULT) != 0) node.states |= kAccDefault;
        return true;
    }
    if (StaticText::find(hwnd) && (style & SS_KINDMASK) == SS_TEXT) {
        node.role = AccessibleRole::Text;
        node.name = withoutMnemonic(windowText(hwnd));
        return !node.name.empty();
    }
    return false;
}

}  // namespace platform
