// Dialog template 500, the About box. It has no procedure of its own: the
// default dialog handling closes it on OK.
#include "platform/wm/Resources.h"

namespace {

using platform::dialogItem;
using platform::DialogItemKind;
using platform::DialogItemTemplate;

constexpr ULONG kNoId = 0xFFFF;

platform::DialogTemplate dialog500() {
    platform::DialogTemplate d;
    d.id = 500;
    // A plain border and no title bar: the text is the frame's window text only.
    d.frame = dialogItem(DialogItemKind::Frame, 10000, "\x8E propos / About", 60, 15, 218, 103, 0x90000100);
    d.frame.frameFlags = FCF_NOBYTEALIGN;
    // Every item inherits this font from the frame.
    d.frame.presParams = {{PP_FONTNAMESIZE, "8.Helv"}};

    constexpr ULONG kIcon = 0x80010003;     // WS_GROUP | SS_ICON
    constexpr ULONG kCentred = 0x80010101;  // WS_GROUP | SS_TEXT | DT_CENTER
    constexpr ULONG kLeft = 0x80010001;     // WS_GROUP | SS_TEXT
    d.items = {
        // An icon static's id is the number of its icon.
        dialogItem(DialogItemKind::Static, 1, "", 10, 80, 20, 16, kIcon),
        dialogItem(DialogItemKind::Static, 22, "", 192, 80, 20, 16, kIcon),
        dialogItem(DialogItemKind::Static, kNoId, "Calcul", 50, 88, 126, 7, kCentred),
        dialogItem(DialogItemKind::Static, kNoId, "Exemple de programmation graphique", 50, 80, 126, 7,
                   kCentred),
        dialogItem(DialogItemKind::Static, kNoId, "From/De:", 10, 52, 48, 7, kLeft),
        dialogItem(DialogItemKind::Static, kNoId, "Le Pixel Imaginaire, vol. 2, no 4, 1993", 60, 52, 146, 7,
                   kCentred),
        dialogItem(DialogItemKind::Static, kNoId, "1993, Ana Lyse et Th\x82o R\x8Ame", 60, 44, 146, 7,
                   kCentred),
        dialogItem(DialogItemKind::Static, kNoId, "Pour/For:", 10, 28, 48, 7, kLeft),
        dialogItem(DialogItemKind::Static, kNoId, "les curieux de la programmation", 60, 28, 146, 7,
                   kCentred),
        dialogItem(DialogItemKind::Static, kNoId, "anyone curious about programming", 60, 20, 146, 7,
                   kCentred),
        // Shares id 1 with the first icon; only the button sends a command.
        dialogItem(DialogItemKind::PushButton, 1, "OK", 90, 4, 40, 14, 0x80020000),
    };
    return d;
}

const struct Dialog500Registration {
    Dialog500Registration() { platform::ResourceRegistry::instance().add(dialog500()); }
} registration;

}  // namespace
