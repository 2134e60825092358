#include "platform/controls/BuiltinClasses.h"

#include "platform/controls/Desktop.h"
#include "platform/controls/EntryField.h"
#include "platform/controls/Frame.h"
#include "platform/controls/Menu.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/SysMenu.h"
#include "platform/controls/TitleBar.h"

namespace platform {

// One list, named in full: every program that starts a session gets every
// class, whatever the linker would otherwise have left out of the archive.
//
// A new control is one file pair and one line here. A check box, say, is
// controls/CheckBox.{h,cpp}: `class CheckBox final : public
// Control<CheckBox>` with its kClassName ("CheckBox"), its kClassStyle
// (CS_FOCUSABLE, as it takes the focus when clicked), a constructor taking
// the window and a handle() that switches to its named handlers; then
// `builtin<CheckBox>(),` below.
const std::vector<BuiltinClass>& builtinClasses() {
    static const std::vector<BuiltinClass> classes = {
        {Frame::kClassName, &Frame::procedure, CS_SIZEREDRAW | CS_FRAME},
        builtin<TitleBar>(),    // a frame's FID_TITLEBAR
        builtin<SysMenu>(),     // its FID_SYSMENU
        builtin<Menu>(),        // its FID_MENU, and the pull-downs of both
        builtin<EntryField>(),  // in dialogs
        builtin<StaticText>(),  // in dialogs
        builtin<PushButton>(),  // in dialogs and message boxes
    };
    return classes;
}

BuiltinClass desktopClass() {
    return {Desktop::kClassName, &Desktop::procedure, 0};
}

}  // namespace platform
