// Menu 100, the main window's menu bar. Texts are code page 850; '~' marks
// the mnemonic letter.
#include "platform/wm/Resources.h"

namespace {

platform::MenuTemplate menu100() {
    using platform::MenuItemTemplate;
    MenuItemTemplate calcul{"~Calcul",
                            110,
                            MIS_TEXT | MIS_SUBMENU,
                            0,
                            {
                                {"~Hypot\x82nuse", 111, MIS_TEXT, 0, {}},
                                {"~Exposant", 112, MIS_TEXT, 0, {}},
                            }};
    MenuItemTemplate termine{"~Termine", 120, MIS_TEXT, 0, {}};
    // Style 0x0090: a help item that opens a submenu. It has no MIS_TEXT bit
    // and is still shown as its text.
    MenuItemTemplate aide{"~Aide",
                          0,
                          MIS_SUBMENU | MIS_HELP,
                          0,
                          {
                              {"\x8E ~propos/About...", 301, MIS_TEXT, 0, {}},
                          }};
    return platform::MenuTemplate{100, {calcul, termine, aide}};
}

const struct Menu100Registration {
    Menu100Registration() { platform::ResourceRegistry::instance().add(menu100()); }
} registration;

}  // namespace
