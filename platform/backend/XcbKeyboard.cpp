#include "platform/backend/XcbKeyboard.h"

#include <xcb/xcb.h>
// The XKB protocol header names a structure field `explicit`, which C++
// reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cassert>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/backend/SharedLibrary.h"

namespace platform {

namespace {

// libxkbcommon, its X11 half and XCB's XKB protocol, opened when the
// keyboard is first needed (after the first frame): linked, the three
// libraries cost every start about 0.5 ms before main, for nothing the
// first frame needs. What we call of them:
#define CALCUL_XKB_FUNCTIONS(X)            \
    X(xcb_xkb_per_client_flags)            \
    X(xcb_xkb_select_events_aux)           \
    X(xkb_compose_state_feed)              \
    X(xkb_compose_state_get_status)        \
    X(xkb_compose_state_get_utf8)          \
    X(xkb_compose_state_new)               \
    X(xkb_compose_state_reset)             \
    X(xkb_compose_state_unref)             \
    X(xkb_compose_table_new_from_locale)   \
    X(xkb_compose_table_unref)             \
    X(xkb_context_new)                     \
    X(xkb_context_set_log_fn)              \
    X(xkb_context_unref)                   \
    X(xkb_keymap_key_get_name)             \
    X(xkb_keymap_key_get_syms_by_level)    \
    X(xkb_keymap_new_from_names)           \
    X(xkb_keymap_num_layouts_for_key)      \
    X(xkb_keymap_unref)                    \
    X(xkb_keysym_to_lower)                 \
    X(xkb_keysym_to_upper)                 \
    X(xkb_keysym_to_utf32)                 \
    X(xkb_state_key_get_layout)            \
    X(xkb_state_key_get_one_sym)           \
    X(xkb_state_key_get_utf8)              \
    X(xkb_state_new)                       \
    X(xkb_state_serialize_layout)          \
    X(xkb_state_serialize_mods)            \
    X(xkb_state_unref)                     \
    X(xkb_state_update_key)                \
    X(xkb_state_update_mask)               \
    X(xkb_x11_get_core_keyboard_device_id) \
    X(xkb_x11_keymap_new_from_device)      \
    X(xkb_x11_setup_xkb_extension)         \
    X(xkb_x11_state_new_from_device)

struct XkbLibrary {
#define CALCUL_XKB_POINTER(name) decltype(&::name) name = nullptr;
    CALCUL_XKB_FUNCTIONS(CALCUL_XKB_POINTER)
#undef CALCUL_XKB_POINTER

    // Null when a library or one of the functions is missing. The libraries
    // stay loaded: they are the process's, like any linked one.
    static const XkbLibrary* get() {
        static const std::optional<XkbLibrary> loaded = []() -> std::optional<XkbLibrary> {
            const SharedLibrary::Opened opened =
                SharedLibrary::open({"libxkbcommon.so.0", "libxkbcommon-x11.so.0", "libxcb-xkb.so.1"});
            if (!opened) return std::nullopt;
            XkbLibrary library;
            bool complete = true;
#define CALCUL_XKB_FIND(name) complete = opened->find(library.name, #name) && complete;
            CALCUL_XKB_FUNCTIONS(CALCUL_XKB_FIND)
#undef CALCUL_XKB_FIND
            if (!complete) return std::nullopt;
            return library;
        }();
        return loaded ? &*loaded : nullptr;
    }
};

// Only a keyboard that exists calls this, and none exists without the library.
const XkbLibrary& lib() {
    const XkbLibrary* library = XkbLibrary::get();
    assert(library != nullptr && "a keyboard is only made once the XKB libraries are loaded");
    return *library;
}

// The core modifier bits of an event's state mask, as every X keymap of
// today assigns them (xkeyboard-config puts Num Lock on Mod2, the level-3
// shift on Mod5).
constexpr std::uint16_t kCoreShift = 0x01;
constexpr std::uint16_t kCoreControl = 0x04;
constexpr std::uint16_t kCoreMod1 = 0x08;  // Alt
constexpr std::uint16_t kCoreMod2 = 0x10;  // Num Lock
constexpr std::uint16_t kCoreMod5 = 0x80;  // AltGr

// xkbcommon reports what it cannot compile on stderr; a keymap we cannot
// read is an answer here, and the program says nothing on stderr.
void quietLog(xkb_context*, xkb_log_level, const char*, va_list) {}

xkb_context* newContext(xkb_context_flags flags) {
    xkb_context* context = lib().xkb_context_new(flags);
    if (context != nullptr) lib().xkb_context_set_log_fn(context, quietLog);
    return context;
}

bool isDeadOrCompose(xkb_keysym_t sym) {
    return (sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_longsolidusoverlay) || sym == XKB_KEY_Multi_key;
}

HostKey hostKeyOf(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_BackSpace:
            return HostKey::Backspace;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab:
        case XKB_KEY_KP_Tab:
            return HostKey::Tab;
        case XKB_KEY_Return:
            return HostKey::Enter;
        case XKB_KEY_Escape:
            return HostKey::Escape;
        case XKB_KEY_Prior:
            return HostKey::PageUp;
        case XKB_KEY_Next:
            return HostKey::PageDown;
        case XKB_KEY_End:
            return HostKey::End;
        case XKB_KEY_Home:
            return HostKey::Home;
        case XKB_KEY_Left:
            return HostKey::ArrowLeft;
        case XKB_KEY_Up:
            return HostKey::ArrowUp;
        case XKB_KEY_Right:
            return HostKey::ArrowRight;
        case XKB_KEY_Down:
            return HostKey::ArrowDown;
        case XKB_KEY_Insert:
            return HostKey::Insert;
        case XKB_KEY_Delete:
            return HostKey::Delete;
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R:
            return HostKey::Shift;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R:
            return HostKey::Control;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R:
            return HostKey::Alt;
        // The keypad by key, whatever Num Lock makes of it: the normaliser
        // gives each key its meaning from the Num Lock state.
        case XKB_KEY_KP_0:
        case XKB_KEY_KP_Insert:
            return HostKey::Numpad0;
        case XKB_KEY_KP_1:
        case XKB_KEY_KP_End:
            return HostKey::Numpad1;
        case XKB_KEY_KP_2:
        case XKB_KEY_KP_Down:
            return HostKey::Numpad2;
        case XKB_KEY_KP_3:
        case XKB_KEY_KP_Next:
            return HostKey::Numpad3;
        case XKB_KEY_KP_4:
        case XKB_KEY_KP_Left:
            return HostKey::Numpad4;
        case XKB_KEY_KP_5:
        case XKB_KEY_KP_Begin:
            return HostKey::Numpad5;
        case XKB_KEY_KP_6:
        case XKB_KEY_KP_Right:
            return HostKey::Numpad6;
        case XKB_KEY_KP_7:
        case XKB_KEY_KP_Home:
            return HostKey::Numpad7;
        case XKB_KEY_KP_8:
        case XKB_KEY_KP_Up:
            return HostKey::Numpad8;
        case XKB_KEY_KP_9:
        case XKB_KEY_KP_Prior:
            return HostKey::Numpad9;
        case XKB_KEY_KP_Decimal:
        case XKB_KEY_KP_Separator:
        case XKB_KEY_KP_Delete:
            return HostKey::NumpadDecimal;
        case XKB_KEY_KP_Divide:
            return HostKey::NumpadDivide;
        case XKB_KEY_KP_Multiply:
            return HostKey::NumpadMultiply;
        case XKB_KEY_KP_Subtract:
            return HostKey::NumpadSubtract;
        case XKB_KEY_KP_Add:
            return HostKey::NumpadAdd;
        case XKB_KEY_KP_Enter:
            return HostKey::NumpadEnter;
        default:
            break;
    }
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12)
        return static_cast<HostKey>(static_cast<int>(HostKey::F1) + static_cast<int>(sym - XKB_KEY_F1));
    return lib().xkb_keysym_to_utf32(sym) >= 0x20 ? HostKey::Character : HostKey::Unknown;
}

// The letters of a US keyboard by XKB key name (rows D, C and B: the
// letter rows, the same on every keycode set).
char usLetterAt(const char* keyName) {
    if (keyName == nullptr || std::strlen(keyName) != 4 || keyName[0] != 'A') return 0;
    constexpr std::string_view rowD = "qwertyuiop", rowC = "asdfghjkl", rowB = "zxcvbnm";
    const int n = (keyName[2] - '0') * 10 + (keyName[3] - '0') - 1;
    const std::string_view row = keyName[1] == 'D'   ? rowD
                                 : keyName[1] == 'C' ? rowC
                                 : keyName[1] == 'B' ? rowB
                                                     : "";
    return n >= 0 && static_cast<std::size_t>(n) < row.size() ? row[static_cast<std::size_t>(n)] : 0;
}

bool isAsciiPrintable(char32_t c) {
    return c >= 0x20 && c < 0x7F;
}

// The core bit that a modifier key sets while held.
std::uint16_t coreBitOf(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R:
            return kCoreShift;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R:
            return kCoreControl;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R:
            return kCoreMod1;
        case XKB_KEY_ISO_Level3_Shift:
        case XKB_KEY_Mode_switch:
            return kCoreMod5;
        default:
            return 0;
    }
}

// The locale whose compose table applies: the C library's rule for
// LC_CTYPE, read from the environment (the program never calls setlocale).
const char* composeLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

}  // namespace

std::unique_ptr<XcbKeyboard> XcbKeyboard::fromServer(xcb_connection_t* connection) {
    if (XkbLibrary::get() == nullptr) return nullptr;
    std::uint8_t eventBase = 0;
    if (!lib().xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr))
        return nullptr;
    const std::int32_t device = lib().xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return nullptr;
    // The keymap comes whole from the server: no include path is read.
    xkb_context* context = newContext(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (context == nullptr) return nullptr;
    xkb_keymap* keymap =
        lib().xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state =
        keymap != nullptr ? lib().xkb_x11_state_new_from_device(keymap, connection, device) : nullptr;
    if (state == nullptr) {
        lib().xkb_keymap_unref(keymap);
        lib().xkb_context_unref(context);
        return nullptr;
    }
    std::unique_ptr<XcbKeyboard> keyboard(new XcbKeyboard(context, keymap, state));
    keyboard->connection_ = connection;
    keyboard->deviceId_ = device;
    keyboard->xkbEventBase_ = eventBase;
    keyboard->noteState();

    constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                       XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                       XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                       XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    constexpr std::uint16_t stateParts = XCB_XKB_STATE_PART_MODIFIER_BASE |
                                         XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                         XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                                         XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    // setxkbmap replaces the whole keyboard, with the same key codes: any
    // new keyboard means a new map.
    constexpr std::uint16_t newKeyboard =
        XCB_XKB_NKN_DETAIL_KEYCODES | XCB_XKB_NKN_DETAIL_GEOMETRY | XCB_XKB_NKN_DETAIL_DEVICE_ID;
    details.affectNewKeyboard = newKeyboard;
    details.newKeyboardDetails = newKeyboard;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    lib().xcb_xkb_select_events_aux(connection, static_cast<xcb_xkb_device_spec_t>(device), events, 0, 0,
                                    mapParts, mapParts, &details);
    // A held key then sends presses only and one release; without it the
    // server sends a release before every repeated press.
    constexpr std::uint32_t repeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_discard_reply(connection,
                      lib()
                          .xcb_xkb_per_client_flags(connection, static_cast<xcb_xkb_device_spec_t>(device),
                                                    repeat, repeat, 0, 0, 0)
                          .sequence);
    return keyboard;
}

std::unique_ptr<XcbKeyboard> XcbKeyboard::fromNames(const char* layout, const char* variant,
                                                    const char* options) {
    if (XkbLibrary::get() == nullptr) return nullptr;
    xkb_context* context = newContext(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (context == nullptr) return nullptr;
    const xkb_rule_names names{"evdev", "pc105", layout, variant, options};
    xkb_keymap* keymap = lib().xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap != nullptr ? lib().xkb_state_new(keymap) : nullptr;
    if (state == nullptr) {
        lib().xkb_keymap_unref(keymap);
        lib().xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<XcbKeyboard>(new XcbKeyboard(context, keymap, state));
}

XcbKeyboard::XcbKeyboard(xkb_context* context, xkb_keymap* keymap, xkb_state* state)
    : context_(context), keymap_(keymap), state_(state) {}

XcbKeyboard::~XcbKeyboard() {
    lib().xkb_compose_state_unref(compose_);
    lib().xkb_compose_table_unref(composeTable_);
    lib().xkb_state_unref(state_);
    lib().xkb_keymap_unref(keymap_);
    lib().xkb_context_unref(context_);
}

bool XcbKeyboard::reloadFromServer() {
    xkb_keymap* keymap =
        lib().xkb_x11_keymap_new_from_device(context_, connection_, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state =
        keymap != nullptr ? lib().xkb_x11_state_new_from_device(keymap, connection_, deviceId_) : nullptr;
    if (state == nullptr) {
        lib().xkb_keymap_unref(keymap);
        return false;  // keep the old map: better than none
    }
    lib().xkb_state_unref(state_);
    lib().xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    remembered_.clear();  // another map: every key means something else
    noteState();
    return true;
}

void XcbKeyboard::noteState() {
    stateKey_ = std::uint64_t{lib().xkb_state_serialize_mods(state_, XKB_STATE_MODS_EFFECTIVE)} << 32 |
                lib().xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
}

void XcbKeyboard::handleXkbEvent(const void* event) {
    if (connection_ == nullptr) return;
    // Every XKB event starts with these fields.
    struct Any {
        std::uint8_t responseType;
        std::uint8_t xkbType;
        std::uint16_t sequence;
        xcb_timestamp_t time;
        std::uint8_t deviceId;
    };
    const auto* any = static_cast<const Any*>(event);
    if (any->deviceId != deviceId_) return;
    switch (any->xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            reloadFromServer();
            break;
        case XCB_XKB_STATE_NOTIFY: {
            const auto* s = static_cast<const xcb_xkb_state_notify_event_t*>(event);
            lib().xkb_state_update_mask(state_, s->baseMods, s->latchedMods, s->lockedMods,
                                        static_cast<xkb_layout_index_t>(s->baseGroup),
                                        static_cast<xkb_layout_index_t>(s->latchedGroup),
                                        static_cast<xkb_layout_index_t>(s->lockedGroup));
            noteState();
            break;
        }
        default:
            break;
    }
}

std::uint16_t XcbKeyboard::modifiers(std::uint16_t coreState) const {
    std::uint16_t mods = 0;
    if (coreState & kCoreShift) mods |= hostmod::kShift;
    if (coreState & kCoreControl) mods |= hostmod::kCtrl;
    if (coreState & kCoreMod1) {
        // Alt held since before we looked counts as the left one.
        if (leftAlt_ || !rightAlt_) mods |= hostmod::kLeftAlt;
        if (rightAlt_) mods |= hostmod::kRightAlt;
    }
    if ((coreState & kCoreMod5) || altGr_) mods |= hostmod::kAltGr;
    if (coreState & kCoreMod2) mods |= hostmod::kNumLock;
    return mods;
}

void XcbKeyboard::forgetHeldKeys() {
    held_.clear();
    leftAlt_ = rightAlt_ = altGr_ = false;
    if (compose_ != nullptr) lib().xkb_compose_state_reset(compose_);
}

void XcbKeyboard::loadCompose() {
    composeTried_ = true;
    composeTable_ =
        lib().xkb_compose_table_new_from_locale(context_, composeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    // The C locale has no table of its own; dead keys should still work there.
    if (composeTable_ == nullptr)
        composeTable_ =
            lib().xkb_compose_table_new_from_locale(context_, "C.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable_ != nullptr)
        compose_ = lib().xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
}

char32_t XcbKeyboard::unshiftedOf(std::uint32_t keycode, std::uint32_t levelOneSym) const {
    const char32_t own = lib().xkb_keysym_to_utf32(levelOneSym);
    // Latin letters and marks (é, ß) are the key's own, even when not ASCII.
    if (own <= 0xFF || lib().xkb_keysym_to_upper(levelOneSym) == lib().xkb_keysym_to_lower(levelOneSym))
        return own;
    const xkb_layout_index_t layouts = lib().xkb_keymap_num_layouts_for_key(keymap_, keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_keysym_t* syms = nullptr;
        if (lib().xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &syms) == 1) {
            const char32_t c = lib().xkb_keysym_to_utf32(syms[0]);
            if (isAsciiPrintable(c)) return c;
        }
    }
    if (const char letter = usLetterAt(lib().xkb_keymap_key_get_name(keymap_, keycode))) return letter;
    return own;
}

std::string XcbKeyboard::textOf(std::uint32_t keycode, std::uint32_t sym) {
    if (compose_ == nullptr && !composeTried_ && isDeadOrCompose(sym)) loadCompose();
    if (compose_ != nullptr && lib().xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (lib().xkb_compose_state_get_status(compose_)) {
            case XKB_COMPOSE_COMPOSING:
                return {};
            case XKB_COMPOSE_COMPOSED: {
                std::array<char, 64> buffer{};
                lib().xkb_compose_state_get_utf8(compose_, buffer.data(), buffer.size());
                lib().xkb_compose_state_reset(compose_);
                return buffer.data();
            }
            case XKB_COMPOSE_CANCELLED:
                lib().xkb_compose_state_reset(compose_);
                return {};
            case XKB_COMPOSE_NOTHING:
                break;
        }
    }
    if (isDeadOrCompose(sym)) return {};  // without a table, a dead key types nothing
    std::array<char, 64> buffer{};
    lib().xkb_state_key_get_utf8(state_, keycode, buffer.data(), buffer.size());
    return buffer.data();
}

const XcbKeyboard::Meaning& XcbKeyboard::meaningOf(std::uint32_t keycode) {
    // Remembered only while the server keeps the state (our own state moves
    // with every key) and no dead key has brought in the compose table.
    const bool remember = connection_ != nullptr && compose_ == nullptr;
    if (remember) {
        for (const Meaning& m : remembered_)
            if (m.keycode == keycode && m.state == stateKey_) return m;
    }
    Meaning m;
    m.keycode = keycode;
    m.state = stateKey_;
    m.sym = lib().xkb_state_key_get_one_sym(state_, keycode);
    const xkb_layout_index_t layout = lib().xkb_state_key_get_layout(state_, keycode);
    const xkb_keysym_t* levelOne = nullptr;
    m.baseSym = lib().xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &levelOne) == 1
                    ? levelOne[0]
                    : m.sym;
    // Which key it is comes from what it does now (Shift+Tab is still Tab,
    // the keypad's keys either meaning); its character from level one.
    m.hostKey = hostKeyOf(m.sym);
    if (m.hostKey == HostKey::Unknown || m.hostKey == HostKey::Character) m.hostKey = hostKeyOf(m.baseSym);
    if (m.hostKey == HostKey::Character) m.unshifted = unshiftedOf(keycode, m.baseSym);
    // The text of a key that is no dead key and no Compose is the state's
    // alone (textOf without a compose table).
    m.plainText = remember && !isDeadOrCompose(m.sym);
    if (m.plainText) m.text = textOf(keycode, m.sym);
    scratch_ = std::move(m);
    if (!remember) return scratch_;
    if (remembered_.size() < kRemembered) {
        remembered_.push_back(std::move(scratch_));
        return remembered_.back();
    }
    // The oldest goes.
    Meaning& slot = remembered_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % kRemembered;
    slot = std::move(scratch_);
    return slot;
}

XcbKeyboard::Press XcbKeyboard::key(std::uint32_t keycode, bool down, std::uint16_t coreState) {
    Press press;
    press.key.down = down;
    press.key.repeat = down && held_.count(keycode) != 0;
    if (down) {
        held_.insert(keycode);
    } else {
        held_.erase(keycode);
    }

    const Meaning& meaning = meaningOf(keycode);
    const xkb_keysym_t sym = meaning.sym;
    const xkb_keysym_t baseSym = meaning.baseSym;
    press.key.key = meaning.hostKey;
    press.key.unshifted = meaning.unshifted;

    // A held key types again with each repeat; a held dead key does not.
    if (down && !(press.key.repeat && isDeadOrCompose(sym)))
        press.text = meaning.plainText ? meaning.text : textOf(keycode, sym);

    // The modifiers as held after this event.
    if (baseSym == XKB_KEY_Alt_L || baseSym == XKB_KEY_Meta_L) leftAlt_ = down;
    if (baseSym == XKB_KEY_Alt_R || baseSym == XKB_KEY_Meta_R) rightAlt_ = down;
    if (baseSym == XKB_KEY_ISO_Level3_Shift || baseSym == XKB_KEY_Mode_switch) altGr_ = down;
    std::uint16_t after = coreState;
    if (connection_ == nullptr) {
        // No server reports the state: keep it ourselves.
        lib().xkb_state_update_key(state_, keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        after = static_cast<std::uint16_t>(lib().xkb_state_serialize_mods(state_, XKB_STATE_MODS_EFFECTIVE) &
                                           0xFF);
    } else if (const std::uint16_t bit = coreBitOf(baseSym)) {
        after = down ? static_cast<std::uint16_t>(after | bit) : static_cast<std::uint16_t>(after & ~bit);
    } else if (baseSym == XKB_KEY_Num_Lock && down) {
        after ^= kCoreMod2;
    }
    press.key.mods = modifiers(after);
    return press;
}

}  // namespace platform
