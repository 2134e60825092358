// Which static text labels an entry field, from where the two lie: the
// nearest one left of the field on its row, or above it across its width;
// never one to its right or below it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wm/Semantics.h"
#include "tests/controls/ControlsFixture.h"

namespace {

using platform::AccessibleNode;
using platform::AccessibleRole;

class LabelGeometry : public controlstest::ControlsFixture {
protected:
    // The field lies at x 100..200, y 100..120 in a window over the desktop.
    std::string labelOf(const std::vector<RECTL>& statics) {
        const HWND host = createWindow(HWND_DESKTOP, {0, 0, 640, 480});
        for (std::size_t i = 0; i < statics.size(); ++i) {
            const RECTL& r = statics[i];
            const std::string text = "label " + std::to_string(i);
            WinCreateWindow(host, "Static", text.c_str(), WS_VISIBLE | SS_TEXT, r.xLeft, r.yBottom,
                            r.xRight - r.xLeft, r.yTop - r.yBottom, host, HWND_TOP, 0, nullptr, nullptr);
        }
        WinCreateWindow(host, "EntryField", "", WS_VISIBLE, 100, 100, 100, 20, host, HWND_TOP, 0, nullptr,
                        nullptr);
        pumpUntilIdle();
        std::string label = "no text box";
        for (const AccessibleNode& n : session().painting().semantics().describe(session()))
            if (n.role == AccessibleRole::TextBox) label = n.name;
        WinDestroyWindow(host);
        return label;
    }
};

TEST_F(LabelGeometry, TheNearestTextLeftOrAboveLabelsTheField) {
    struct Case {
        const char* what;
        std::vector<RECTL> statics;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"left on the row", {{60, 104, 90, 116}}, "label 0"},
        {"above, across its width", {{120, 130, 180, 140}}, "label 0"},
        {"right of it", {{210, 104, 240, 116}}, ""},
        {"below it", {{120, 80, 180, 90}}, ""},
        {"above but beside it", {{10, 130, 90, 140}}, ""},
        {"the nearer of two", {{20, 104, 50, 116}, {60, 104, 95, 116}}, "label 1"},
        {"left beats far above", {{120, 200, 180, 210}, {60, 104, 95, 116}}, "label 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(labelOf(c.statics), c.label);
    }
}

}  // namespace
