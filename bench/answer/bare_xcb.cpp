// calcul_bare_xcb: the least a program can do to answer a key or a click on
// X11, as the floor under the answering bench. A plain window; each digit
// key and each button press fills the next glyph-sized box (7 × 13 pixels
// times the scale) in black, BackSpace and Delete clear the last one, Expose
// repaints them all. It draws straight into the window, one request a box.
// The scale is CALCUL_SCALE when set (1 to 8), else the largest whole one at
// which 640 × 480 fits the screen with room for a title bar, as calcul's.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kGlyphWidth = 7;
constexpr int kGlyphHeight = 13;
constexpr int kBoxes = 20;
// X11's keysyms for the keys the program takes; the map is read once.
constexpr uint32_t kBackSpace = 0xff08;
constexpr uint32_t kDelete = 0xffff;

int scaleFor(const xcb_screen_t* screen) {
    if (const char* s = std::getenv("CALCUL_SCALE")) {
        const int k = std::atoi(s);
        if (k >= 1 && k <= 8) return k;
    }
    const int k = std::min(screen->width_in_pixels / 640, (screen->height_in_pixels - 40) / 480);
    return std::max(k, 1);
}

struct Keymap {
    xcb_keycode_t min = 0;
    int perCode = 0;
    std::vector<uint32_t> syms;
};

}  // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const int k = scaleFor(screen);

    Keymap map;
    map.min = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    if (xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr)) {
        map.perCode = r->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        map.syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r));
        std::free(r);
    }
    auto symOf = [&](xcb_keycode_t code) -> uint32_t {
        const std::size_t i =
            static_cast<std::size_t>(code - map.min) * static_cast<std::size_t>(map.perCode);
        return map.perCode > 0 && i < map.syms.size() ? map.syms[i] : 0;
    };

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS |
                                                        XCB_EVENT_MASK_BUTTON_PRESS};
    const auto width = static_cast<uint16_t>(320 * k);
    const auto height = static_cast<uint16_t>(240 * k);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "bare";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    const xcb_gcontext_t ink = xcb_generate_id(c);
    const xcb_gcontext_t paper = xcb_generate_id(c);
    xcb_create_gc(c, ink, window, XCB_GC_FOREGROUND, &screen->black_pixel);
    xcb_create_gc(c, paper, window, XCB_GC_FOREGROUND, &screen->white_pixel);
    xcb_map_window(c, window);
    xcb_flush(c);

    int filled = 0;
    auto box = [&](int i) {
        return xcb_rectangle_t{static_cast<int16_t>((8 + i * (kGlyphWidth + 1)) * k),
                               static_cast<int16_t>(8 * k), static_cast<uint16_t>(kGlyphWidth * k),
                               static_cast<uint16_t>(kGlyphHeight * k)};
    };
    auto fill = [&](int i, xcb_gcontext_t gc) {
        const xcb_rectangle_t r = box(i);
        xcb_poly_fill_rectangle(c, window, gc, 1, &r);
        xcb_flush(c);
    };
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7f) {
            case XCB_EXPOSE:
                for (int i = 0; i < filled; ++i) fill(i, ink);
                break;
            case XCB_KEY_PRESS: {
                const uint32_t sym = symOf(reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
                if ((sym == kBackSpace || sym == kDelete) && filled > 0) {
                    fill(--filled, paper);
                } else if (sym >= '0' && sym <= '9') {
                    fill(filled, ink);
                    filled = std::min(filled + 1, kBoxes - 1);
                }
                break;
            }
            case XCB_BUTTON_PRESS:
                fill(filled, ink);
                filled = std::min(filled + 1, kBoxes - 1);
                break;
            default:
                break;
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
