// Resources compiled into the executable: menus, dialog templates and icons,
// found by numeric id. The program's own resources register themselves from
// resources/ at static-initialisation time through ResourceRegistration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/graphics/Icon.h"

namespace platform {

struct MenuItemTemplate {
    std::string text;  // code page 850, '~' before the mnemonic letter
    USHORT id = 0;
    USHORT style = MIS_TEXT;  // MIS_*
    USHORT attribute = 0;     // MIA_*
    std::vector<MenuItemTemplate> submenu;
};

struct MenuTemplate {
    ULONG id = 0;
    std::vector<MenuItemTemplate> items;
};

// Window kinds a dialog template can name.
enum class DialogItemKind : std::uint8_t { Frame, EntryField, Static, PushButton };

struct PresParam {
    ULONG id = 0;       // PP_*
    std::string value;  // e.g. "8.Helv" for PP_FONTNAMESIZE
};

struct DialogItemTemplate {
    DialogItemKind kind = DialogItemKind::Static;
    ULONG id = 0;          // 0xFFFF for "no id"
    std::string text;      // code page 850
    LONG x = 0, y = 0;     // dialog units, lower-left corner, from the parent's lower-left corner
    LONG cx = 0, cy = 0;   // dialog units
    ULONG style = 0;       // WS_* | class style bits
    ULONG frameFlags = 0;  // FCF_* (frames only)
    std::vector<PresParam> presParams;
};

// An item of the usual form: kind, id, text, position and size, style.
DialogItemTemplate dialogItem(DialogItemKind kind, ULONG id, std::string text, LONG x, LONG y, LONG cx,
                              LONG cy, ULONG style);

struct DialogTemplate {
    ULONG id = 0;
    DialogItemTemplate frame;               // the dialog frame itself (kind Frame)
    std::vector<DialogItemTemplate> items;  // in template order = keyboard order
};

class ResourceRegistry {
public:
    static ResourceRegistry& instance();

    void add(MenuTemplate menu);
    void add(DialogTemplate dialog);
    void add(IconTemplate icon);

    // Null when no resource has that id.
    const MenuTemplate* menu(ULONG id) const;
    const DialogTemplate* dialog(ULONG id) const;
    const IconTemplate* icon(ULONG id) const;

private:
    std::vector<MenuTemplate> menus_;
    std::vector<DialogTemplate> dialogs_;
    std::vector<IconTemplate> icons_;
};

}  // namespace platform
