#include "platform/BuiltinClasses.h"

#include "platform/Frame.h"
#include "platform/controls/EntryField.h"
#include "platform/controls/Menu.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"
#include "platform/controls/SysMenu.h"
#include "platform/controls/TitleBar.h"

namespace platform {

// One list, named in full: every program that starts a session gets every
// class, whatever the linker would otherwise have left out of the archive.
const std::vector<BuiltinClass>& builtinClasses() {
    static const std::vector<BuiltinClass> classes = {
        {Frame::kClassName, &Frame::procedure, CS_SIZEREDRAW | CS_FRAME},
        {kTitleBarClassName, &titleBarProcedure, 0},
        {kSysMenuClassName, &sysMenuProcedure, 0},
        {kMenuClassName, &menuProcedure, 0},
        {"EntryField", &EntryField::procedure, CS_FOCUSABLE},
        {"Static", &StaticText::procedure, 0},
        {"Button", &PushButton::procedure, CS_FOCUSABLE},
    };
    return classes;
}

}  // namespace platform
