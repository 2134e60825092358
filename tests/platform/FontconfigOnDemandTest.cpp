// fontconfig is a fallback: a run whose built-in font files open never loads
// it, and the fallback loads it when it is needed.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "platform/graphics/Surface.h"
#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "tools/bake-glyphs/FontLocator.h"
#include "tools/bake-glyphs/FreeTypeFont.h"

namespace {

using namespace platform;
using namespace platform::text;

bool fontconfigLoaded() {
    void* handle = dlopen(FontLocator::fontconfigLibraryName(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);  // only the reference that RTLD_NOLOAD took
    return true;
}

// Draws with the system font, then asks fontconfig on purpose, and exits
// with what it saw: 1 loaded before the question, 2 the question found a
// face, 4 loaded after it.
[[noreturn]] void drawThenAskFontconfig() {
    Surface surface(200, 40);
    const RECTL all{0, 0, 200, 40};
    drawText(surface, {&all, 1}, all, "Calcul", DT_LEFT | DT_VCENTER, Font::system(), 0);
    const int before = fontconfigLoaded() ? 1 : 0;
    const int found = FontLocator::matchWithFontconfig("sans-serif") ? 2 : 0;
    const int after = fontconfigLoaded() ? 4 : 0;
    std::exit(before | found | after);
}

// Run in a process of its own (the death-test machinery starts one), since
// an earlier test of this executable may have asked fontconfig already.
TEST(FontconfigOnDemand, DrawingWithTheBuiltInFilesLeavesTheLibraryUnloaded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(drawThenAskFontconfig(), ::testing::ExitedWithCode(2 | 4), "")
        << "exit code bits: 1 = loaded at start, 2 = the fallback found a face, 4 = loaded by the fallback";
}

TEST(FontconfigOnDemand, LibraryNameIsAVersionedSoname) {
    const std::string name = FontLocator::fontconfigLibraryName();
    EXPECT_EQ(name.rfind("libfontconfig.so.", 0), 0u) << name;
    EXPECT_TRUE(FontLocator::fontconfigAvailable());
}

}  // namespace
