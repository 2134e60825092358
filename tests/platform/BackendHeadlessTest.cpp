/*
 * Exercises the windowless backend: a virtual clock moved by beeps and explicit steps, an input
 * queue refilled by an idle hook, a byte clipboard, and a kept copy of the presented desktop.
 * Events pushed by a test or by the hook come out through waitEvents or pollEvents. Surfaces go in
 * through present, which copies everything or just the dirty rectangles, and can then be written
 * as PNG. The PNG tests work in a directory of their own and decode the files with libpng itself,
 * so the writer is not checked against its own code. Surface rows count from the bottom and image
 * rows from the top, which the pixel comparisons have to allow for.
 */
#include <png.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/PngWriter.h"

namespace fs = std::filesystem;
using platform::BeepRecord;
using platform::Color;
using platform::HeadlessBackend;
using platform::InputEvent;
using platform::Surface;

namespace {

InputEvent charEvent(UCHAR ch) {
    InputEvent e;
    e.kind = InputEvent::Kind::Char;
    e.ch = ch;
    return e;
}

// A fresh, empty directory per test, removed afterwards.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests running in parallel apart. Clearing the
        // directory first covers leftovers of an earlier run that had the same id.
        dir_ = fs::temp_directory_path() /
               (std::string("calcul-backend-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The order of the names is whatever the file system gives, so a caller expecting several must
    // sort them.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

struct DecodedPng {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = 0;
    std::vector<png_byte> rgb;  // top row first
    // Packs three bytes into 0xRRGGBB for comparison with surface colours. In an image 7 wide,
    // at(2, 1) starts at byte (1 * 7 + 2) * 3 = 27. Coordinates are not checked.
    Color at(int x, int topRow) const {
        const png_byte* p = rgb.data() + (static_cast<std::size_t>(topRow) * width + x) * 3;
        return (Color{p[0]} << 16) | (Color{p[1]} << 8) | Color{p[2]};
    }
};

// Gives nothing when the file cannot be opened or libpng rejects it. A readable file in another
// pixel format still yields its header values, with the pixels left at zero.
std::optional<DecodedPng> readPng(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    DecodedPng out;
    // With no error handler given, libpng reports a failure by jumping back to this point, so this
    // branch has to release everything acquired above.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return std::nullopt;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bitDepth = png_get_bit_depth(png, info);
    out.colorType = png_get_color_type(png, info);
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    // The buffer holds three bytes per pixel, which fits 8-bit RGB only. Rows of a wider format
    // would run past its end, so they are not read.
    if (out.colorType == PNG_COLOR_TYPE_RGB && out.bitDepth == 8) {
        for (int r = 0; r < out.height; ++r)
            png_read_row(png, out.rgb.data() + static_cast<std::size_t>(r) * out.width * 3, nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

}  // namespace

// --- clock, beeps, input --------------------------------------------------

TEST(HeadlessBackend, BeepsAdvanceTheVirtualClockAndAreRecordedInOrder) {
    HeadlessBackend b;
    EXPECT_EQ(b.nowMs(), 0u);
    b.beep(440, 100);
    b.advanceClock(5);
    b.beep(880, 25);
    // 100 for the first beep, 5 for the explicit step and 25 for the second beep make 130. No real
    // time passes.
    EXPECT_EQ(b.nowMs(), 130u);
    EXPECT_EQ(b.takeBeeps(), (std::vector<BeepRecord>{{440, 100}, {880, 25}}));
    EXPECT_TRUE(b.takeBeeps().empty()) << "taking the beeps empties the record";
}

TEST(HeadlessBackend, ClockWrapsLikeAMillisecondCounter) {
    HeadlessBackend b;
    b.advanceClock(0xFFFFFFF0u);
    b.beep(1000, 0x20);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10. Code comparing times must
    // therefore expect the clock to go backwards once.
    EXPECT_EQ(b.nowMs(), 0x10u);
}

TEST(HeadlessBackend, WaitEventsHandsOverPendingInputWithoutCallingTheHook) {
    HeadlessBackend b;
    int hookCalls = 0;
    b.setIdleHook([&](HeadlessBackend&) { ++hookCalls; });
    b.pushEvent(charEvent('a'));
    b.pushEvent(charEvent('b'));
    std::vector<InputEvent> got;
    // One call hands over the whole queue in the order pushed, not just the first event.
    ASSERT_TRUE(b.waitEvents(got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].ch, 'a');
    EXPECT_EQ(got[1].ch, 'b');
    EXPECT_EQ(hookCalls, 0);
}

TEST(HeadlessBackend, IdleHookFeedsTheNextStepUntilItHasNoMore) {
    HeadlessBackend b;
    std::vector<UCHAR> script = {'1', '2'};
    int hookCalls = 0;
    b.setIdleHook([&](HeadlessBackend& self) {
        ++hookCalls;
        // One character per call, then nothing. The third call finds the script empty, and that is
        // what makes waitEvents return false.
        if (!script.empty()) {
            self.pushEvent(charEvent(script.front()));
            script.erase(script.begin());
        }
    });
    // The vector is never cleared between the calls: waitEvents appends, so both characters are
    // still there at the end.
    std::vector<InputEvent> got;
    EXPECT_TRUE(b.waitEvents(got));
    EXPECT_TRUE(b.waitEvents(got));
    EXPECT_FALSE(b.waitEvents(got)) << "a hook that pushes nothing ends the input";
    EXPECT_EQ(hookCalls, 3);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].ch, '2');
}

TEST(HeadlessBackend, WithoutHookOrInputWaitEndsAndPollGivesNothing) {
    HeadlessBackend b;
    std::vector<InputEvent> got;
    // Polling has no result to check, so an untouched vector is the evidence. With no hook set,
    // waiting has to return rather than block.
    b.pollEvents(got);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(b.waitEvents(got));
    EXPECT_TRUE(got.empty());
}

TEST(HeadlessBackend, ClipboardKeepsBytesAsGiven) {
    HeadlessBackend b;
    EXPECT_EQ(b.clipboardText(), "");
    // 0x82 on its own is not valid UTF-8, so any conversion on the way in or out would change or
    // lose it.
    b.setClipboardText("5.000000 \x82");
    EXPECT_EQ(b.clipboardText(), "5.000000 \x82");
}

// --- present ----------------------------------------------------------------

TEST(HeadlessBackend, FirstPresentKeepsTheWholeDesktop) {
    HeadlessBackend b;
    EXPECT_EQ(b.presented(), nullptr);
    Surface desktop(640, 480, 0x408080);
    // Marking the last column of the last row exposes a copy that stops one pixel short.
    desktop.setPixel(639, 479, 0x123456);
    // On the first present there is no earlier frame to update, so even an empty dirty list has to
    // keep everything.
    b.present(desktop, {});
    ASSERT_NE(b.presented(), nullptr);
    EXPECT_EQ(b.presented()->pixels(), desktop.pixels());
}

TEST(HeadlessBackend, LaterPresentsCopyOnlyTheDirtyRectangles) {
    HeadlessBackend b;
    Surface desktop(640, 480, 0xFFFFFF);
    b.present(desktop, {});

    desktop.fill(RECTL{10, 10, 20, 20}, 0xFF0000);      // reported
    desktop.fill(RECTL{100, 100, 110, 110}, 0x00FF00);  // drawn but not reported
    // Only the first of the two fills is reported. The second shows whether present copies more
    // than it was told to, which would hide a missing invalidation elsewhere.
    const RECTL dirty[] = {{10, 10, 20, 20}};
    b.present(desktop, dirty);

    const Surface& kept = *b.presented();
    EXPECT_EQ(kept.pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(kept.pixel(19, 19), 0xFF0000u);
    EXPECT_EQ(kept.pixel(20, 20), 0xFFFFFFu) << "right and top edges are outside the rectangle";
    EXPECT_EQ(kept.pixel(105, 105), 0xFFFFFFu) << "unreported drawing must not appear";
}

TEST(HeadlessBackend, DirtyRectanglesOutsideOrInvertedAreClippedOrIgnored) {
    HeadlessBackend b;
    Surface desktop(64, 48, 0x000000);
    b.present(desktop, {});
    desktop.fill(RECTL{0, 0, 64, 48}, 0xFFFFFF);
    // The members are left, bottom, right, top. Clipped to the 64 by 48 desktop, the first covers
    // 0 to 1 both ways, so (1, 1) turns white and (2, 2) stays black; the second leaves only
    // columns 62 to 63 and rows 46 to 47.
    const RECTL dirty[] = {
        {-50, -50, 2, 2},       // sticks out at the lower left
        {62, 46, 5000, 5000},   // sticks out at the upper right
        {30, 30, 10, 10},       // inverted
        {5, 5, 5, 40},          // empty
        {-100, 100, -10, 200},  // wholly outside
    };
    b.present(desktop, dirty);
    const Surface& kept = *b.presented();
    EXPECT_EQ(kept.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(kept.pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(kept.pixel(2, 2), 0x000000u);
    EXPECT_EQ(kept.pixel(63, 47), 0xFFFFFFu);
    // (20, 20) lies between the swapped edges of the inverted rectangle, so it would be white if
    // the edges were put in order instead of the rectangle being ignored.
    EXPECT_EQ(kept.pixel(20, 20), 0x000000u);
    EXPECT_EQ(kept.pixel(5, 10), 0x000000u);
}

TEST(HeadlessBackend, ADesktopOfAnotherSizeIsKeptWhole) {
    HeadlessBackend b;
    b.present(Surface(32, 32, 0x111111), {});
    Surface bigger(64, 48, 0x222222);
    // The dirty list is empty here too: a change of size alone must replace the kept copy, since
    // the old one has no room for the new pixels.
    b.present(bigger, {});
    EXPECT_EQ(b.presented()->width(), 64);
    EXPECT_EQ(b.presented()->pixels(), bigger.pixels());
}

// --- PNG --------------------------------------------------------------------

using PngWriter = TempDir;

TEST_F(PngWriter, RoundTripsEveryPixelAsEightBitRgbTopRowFirst) {
    Surface s(7, 5, 0x000000);
    // Red depends on x alone and green on y alone, so no two pixels are alike and a swapped,
    // mirrored or shifted image cannot pass. The largest values, 6 * 37 = 222 and 4 * 51 = 204,
    // still fit a byte.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            s.setPixel(x, y, static_cast<Color>((x * 37) << 16 | (y * 51) << 8 | (x + y)));
    s.setPixel(0, 4, 0xFFFFFF);  // platform top-left is the image's first pixel
    const fs::path file = dir_ / "shot.png";
    ASSERT_TRUE(platform::writePng(s, file.string()));

    const auto png = readPng(file);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 7);
    EXPECT_EQ(png->height, 5);
    EXPECT_EQ(png->bitDepth, 8);
    EXPECT_EQ(png->colorType, PNG_COLOR_TYPE_RGB);
    // Image row 0 is surface row 4 and image row 4 is surface row 0, hence 4 - row.
    for (int row = 0; row < 5; ++row)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(png->at(x, row), s.pixel(x, 4 - row)) << x << "," << row;
    EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"}) << "no temporary file stays";
}

TEST_F(PngWriter, ReplacesAnExistingFileWhole) {
    const fs::path file = dir_ / "shot.png";
    ASSERT_TRUE(platform::writePng(Surface(100, 100, 0x0000FF), file.string()));
    // The second image is far smaller than the first, so the new file has to replace the old one
    // rather than overwrite its beginning.
    ASSERT_TRUE(platform::writePng(Surface(3, 2, 0xFF0000), file.string()));
    const auto png = readPng(file);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 3);
    EXPECT_EQ(png->at(2, 1), 0xFF0000u);
}

TEST_F(PngWriter, UnwritablePathsFailAndLeaveNothing) {
    {
        std::FILE* f = std::fopen((dir_ / "plain-file").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    fs::create_directory(dir_ / "a-directory");
    // Each path fails for a different reason: no name, a missing parent, a file in the parent's
    // place, a directory in the target's place.
    const std::string cases[] = {
        "", (dir_ / "no-such-dir" / "shot.png").string(),
        (dir_ / "plain-file" / "shot.png").string(),  // parent is not a directory
        (dir_ / "a-directory").string(),              // cannot replace a directory
    };
    for (const std::string& path : cases) {
        EXPECT_FALSE(platform::writePng(Surface(4, 4), path)) << path;
    }
    // Sorted because directory order is unspecified. The exact list also proves that no failed
    // attempt left a temporary file behind.
    auto names = entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a-directory", "plain-file"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "a-directory"));
}

using HeadlessPng = TempDir;

TEST_F(HeadlessPng, WritesTheLastPresentedFrameAndNothingBefore) {
    HeadlessBackend b;
    const fs::path file = dir_ / "frame.png";
    EXPECT_FALSE(b.writePng(file.string())) << "nothing presented yet";
    EXPECT_FALSE(fs::exists(file));

    Surface desktop(640, 480, 0x408080);
    // This block touches the top edge in surface coordinates, so it must appear at image row 0.
    // The opposite corner keeps the background colour.
    desktop.fill(RECTL{0, 470, 10, 480}, 0x000080);
    b.present(desktop, {});
    ASSERT_TRUE(b.writePng(file.string()));
    const auto png = readPng(file);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 640);
    EXPECT_EQ(png->height, 480);
    EXPECT_EQ(png->at(0, 0), 0x000080u);
    EXPECT_EQ(png->at(639, 479), 0x408080u);
}
