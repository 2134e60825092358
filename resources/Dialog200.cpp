// Dialog template 200, the calculation dialog. Dialog units; items in
// template order, which is also the keyboard order.
#include "platform/wm/Resources.h"

namespace {

using platform::dialogItem;
using platform::DialogItemKind;
using platform::DialogItemTemplate;

platform::DialogTemplate dialog200() {
    platform::DialogTemplate d;
    d.id = 200;
    // No frame controls at all (flags 0): "Calcul" is only the frame's text.
    // The FS_ICON and FS_ACCELTABLE bits find nothing with id 201.
    d.frame = dialogItem(DialogItemKind::Frame, 201, "Calcul", 4, 4, 208, 100, 0x94000083);
    d.frame.frameFlags = 0;

    constexpr ULONG kEntry = 0x8003000C;      // WS_GROUP | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN
    constexpr ULONG kLabel = 0x80012501;      // WS_GROUP | SS_TEXT | DT_CENTER | DT_VCENTER | DT_MNEMONIC
    constexpr ULONG kFrameRect = 0x80010008;  // WS_GROUP | SS_FGNDFRAME
    constexpr ULONG kButton = 0x80030000;     // WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON
    d.items = {
        dialogItem(DialogItemKind::EntryField, 206, "", 35, 33, 76, 12, kEntry),
        dialogItem(DialogItemKind::Static, 202, "X:", 18, 34, 12, 8, kLabel),
        dialogItem(DialogItemKind::Static, 203, "Y:", 18, 14, 12, 8, kLabel),
        dialogItem(DialogItemKind::EntryField, 207, "", 35, 12, 76, 12, kEntry),
        dialogItem(DialogItemKind::Static, 210, "", 22, 58, 165, 26, kFrameRect),
        dialogItem(DialogItemKind::Static, 211, "R\x82sultat", 82, 74, 45, 8, 0x80012101),
        // Read-only and without a tab stop: the result is only shown.
        dialogItem(DialogItemKind::EntryField, 212, "", 29, 62, 151, 9, 0x8001002C),
        dialogItem(DialogItemKind::Static, 220, "", 155, 5, 45, 49, kFrameRect),
        dialogItem(DialogItemKind::PushButton, 221, "Termine", 157, 33, 40, 14, kButton),
        dialogItem(DialogItemKind::PushButton, 222, "Aide", 157, 12, 40, 14, kButton),
        // The frame around the operands shares id 230 with OK; only the
        // button sends commands.
        dialogItem(DialogItemKind::Static, 230, "", 8, 5, 141, 49, kFrameRect),
        dialogItem(DialogItemKind::PushButton, 230, "OK", 120, 21, 21, 14, kButton),
        dialogItem(DialogItemKind::Static, 250, "", 39, 90, 135, 9, 0x80012901),
    };
    return d;
}

const struct Dialog200Registration {
    Dialog200Registration() { platform::ResourceRegistry::instance().add(dialog200()); }
} registration;

}  // namespace
