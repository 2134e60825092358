// Opening libraries late: every soname of the list must load, and functions
// are found in any of them, or reported missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/backend/SharedLibrary.h"

using platform::SharedLibrary;

TEST(SharedLibrary, FindsFunctionsInAnyOfItsLibrariesAndReportsThoseMissing) {
    const SharedLibrary::Opened opened = SharedLibrary::open({"libm.so.6", "libc.so.6"});
    ASSERT_TRUE(opened) << opened.error;
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(opened->find(length, "strlen")) << "in the second library";
    EXPECT_EQ(length("calcul"), 6u);
    void (*missing)() = reinterpret_cast<void (*)()>(&std::abort);
    EXPECT_FALSE(opened->find(missing, "calcul_no_such_function"));
    EXPECT_EQ(missing, nullptr);
}

TEST(SharedLibrary, OneSonameThatDoesNotLoadOpensNothing) {
    const SharedLibrary::Opened opened = SharedLibrary::open({"libc.so.6", "libcalcul-absent.so.0"});
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error.find("libcalcul-absent.so.0"), std::string::npos) << opened.error;
}
