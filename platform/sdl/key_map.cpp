/*
 * Translates the host keyboard's physical key positions, as SDL scancodes, into the game's PC
 * keys. A hand-written list of pairs is unfolded at compile time into an array indexed by
 * scancode, so a lookup at run time is one range check and one array read. InputTranslator asks
 * for the key on each press and release and drops the event when no PC key comes back. Nothing
 * here changes after compilation, so lookups need no lock and no setup call.
 */
#include "platform/sdl/key_map.h"

#include <array>
#include <utility>

namespace quinzelot {

namespace {

// One pair of the list. Several scancodes may lead to the same PC key, as both backslash positions
// do, so the mapping cannot be turned round to find the host key from a PC key. The order of the
// pairs doesn't affect lookups as long as no scancode is listed twice; of two pairs with one
// scancode the later would win.
struct KeyPlace {
    // A position named after the US layout, whatever the key's label says: on a German keyboard
    // the key labelled Z reports SDL_SCANCODE_Y and so becomes PcKey::y. The character it types
    // comes separately, through SDL's text input.
    SDL_Scancode scancode;
    PcKey key;
};

// clang-format off
constexpr std::array kKeyPlaces{
    KeyPlace{SDL_SCANCODE_ESCAPE, PcKey::esc},
    KeyPlace{SDL_SCANCODE_1, PcKey::digit1}, KeyPlace{SDL_SCANCODE_2, PcKey::digit2},
    KeyPlace{SDL_SCANCODE_3, PcKey::digit3}, KeyPlace{SDL_SCANCODE_4, PcKey::digit4},
    KeyPlace{SDL_SCANCODE_5, PcKey::digit5}, KeyPlace{SDL_SCANCODE_6, PcKey::digit6},
    KeyPlace{SDL_SCANCODE_7, PcKey::digit7}, KeyPlace{SDL_SCANCODE_8, PcKey::digit8},
    KeyPlace{SDL_SCANCODE_9, PcKey::digit9}, KeyPlace{SDL_SCANCODE_0, PcKey::digit0},
    KeyPlace{SDL_SCANCODE_MINUS, PcKey::minus}, KeyPlace{SDL_SCANCODE_EQUALS, PcKey::equals},
    KeyPlace{SDL_SCANCODE_BACKSPACE, PcKey::backspace}, KeyPlace{SDL_SCANCODE_TAB, PcKey::tab},
    KeyPlace{SDL_SCANCODE_Q, PcKey::q}, KeyPlace{SDL_SCANCODE_W, PcKey::w},
    KeyPlace{SDL_SCANCODE_E, PcKey::e}, KeyPlace{SDL_SCANCODE_R, PcKey::r},
    KeyPlace{SDL_SCANCODE_T, PcKey::t}, KeyPlace{SDL_SCANCODE_Y, PcKey::y},
    KeyPlace{SDL_SCANCODE_U, PcKey::u}, KeyPlace{SDL_SCANCODE_I, PcKey::i},
    KeyPlace{SDL_SCANCODE_O, PcKey::o}, KeyPlace{SDL_SCANCODE_P, PcKey::p},
    KeyPlace{SDL_SCANCODE_LEFTBRACKET, PcKey::left_bracket},
    KeyPlace{SDL_SCANCODE_RIGHTBRACKET, PcKey::right_bracket},
    KeyPlace{SDL_SCANCODE_RETURN, PcKey::enter}, KeyPlace{SDL_SCANCODE_LCTRL, PcKey::left_ctrl},
    KeyPlace{SDL_SCANCODE_A, PcKey::a}, KeyPlace{SDL_SCANCODE_S, PcKey::s},
    KeyPlace{SDL_SCANCODE_D, PcKey::d}, KeyPlace{SDL_SCANCODE_F, PcKey::f},
    KeyPlace{SDL_SCANCODE_G, PcKey::g}, KeyPlace{SDL_SCANCODE_H, PcKey::h},
    KeyPlace{SDL_SCANCODE_J, PcKey::j}, KeyPlace{SDL_SCANCODE_K, PcKey::k},
    KeyPlace{SDL_SCANCODE_L, PcKey::l}, KeyPlace{SDL_SCANCODE_SEMICOLON, PcKey::semicolon},
    KeyPlace{SDL_SCANCODE_APOSTROPHE, PcKey::apostrophe}, KeyPlace{SDL_SCANCODE_GRAVE, PcKey::grave},
    KeyPlace{SDL_SCANCODE_LSHIFT, PcKey::left_shift},
    KeyPlace{SDL_SCANCODE_BACKSLASH, PcKey::backslash},
    // The key left of Enter on the ISO layouts sits where the US layout has the backslash, and
    // sends the same code.
    KeyPlace{SDL_SCANCODE_NONUSHASH, PcKey::backslash},
    KeyPlace{SDL_SCANCODE_Z, PcKey::z}, KeyPlace{SDL_SCANCODE_X, PcKey::x},
    KeyPlace{SDL_SCANCODE_C, PcKey::c}, KeyPlace{SDL_SCANCODE_V, PcKey::v},
    KeyPlace{SDL_SCANCODE_B, PcKey::b}, KeyPlace{SDL_SCANCODE_N, PcKey::n},
    KeyPlace{SDL_SCANCODE_M, PcKey::m}, KeyPlace{SDL_SCANCODE_COMMA, PcKey::comma},
    KeyPlace{SDL_SCANCODE_PERIOD, PcKey::period}, KeyPlace{SDL_SCANCODE_SLASH, PcKey::slash},
    KeyPlace{SDL_SCANCODE_RSHIFT, PcKey::right_shift},
    KeyPlace{SDL_SCANCODE_KP_MULTIPLY, PcKey::keypad_multiply},
    KeyPlace{SDL_SCANCODE_LALT, PcKey::left_alt}, KeyPlace{SDL_SCANCODE_SPACE, PcKey::space},
    KeyPlace{SDL_SCANCODE_CAPSLOCK, PcKey::caps_lock},
    KeyPlace{SDL_SCANCODE_F1, PcKey::f1}, KeyPlace{SDL_SCANCODE_F2, PcKey::f2},
    KeyPlace{SDL_SCANCODE_F3, PcKey::f3}, KeyPlace{SDL_SCANCODE_F4, PcKey::f4},
    KeyPlace{SDL_SCANCODE_F5, PcKey::f5}, KeyPlace{SDL_SCANCODE_F6, PcKey::f6},
    KeyPlace{SDL_SCANCODE_F7, PcKey::f7}, KeyPlace{SDL_SCANCODE_F8, PcKey::f8},
    KeyPlace{SDL_SCANCODE_F9, PcKey::f9}, KeyPlace{SDL_SCANCODE_F10, PcKey::f10},
    KeyPlace{SDL_SCANCODE_NUMLOCKCLEAR, PcKey::num_lock},
    KeyPlace{SDL_SCANCODE_SCROLLLOCK, PcKey::scroll_lock},
    KeyPlace{SDL_SCANCODE_KP_7, PcKey::keypad_7}, KeyPlace{SDL_SCANCODE_KP_8, PcKey::keypad_8},
    KeyPlace{SDL_SCANCODE_KP_9, PcKey::keypad_9},
    KeyPlace{SDL_SCANCODE_KP_MINUS, PcKey::keypad_minus},
    KeyPlace{SDL_SCANCODE_KP_4, PcKey::keypad_4}, KeyPlace{SDL_SCANCODE_KP_5, PcKey::keypad_5},
    KeyPlace{SDL_SCANCODE_KP_6, PcKey::keypad_6},
    KeyPlace{SDL_SCANCODE_KP_PLUS, PcKey::keypad_plus},
    KeyPlace{SDL_SCANCODE_KP_1, PcKey::keypad_1}, KeyPlace{SDL_SCANCODE_KP_2, PcKey::keypad_2},
    KeyPlace{SDL_SCANCODE_KP_3, PcKey::keypad_3}, KeyPlace{SDL_SCANCODE_KP_0, PcKey::keypad_0},
    KeyPlace{SDL_SCANCODE_KP_PERIOD, PcKey::keypad_period},
    KeyPlace{SDL_SCANCODE_NONUSBACKSLASH, PcKey::less_greater},
    KeyPlace{SDL_SCANCODE_F11, PcKey::f11}, KeyPlace{SDL_SCANCODE_F12, PcKey::f12},
    KeyPlace{SDL_SCANCODE_KP_ENTER, PcKey::keypad_enter},
    KeyPlace{SDL_SCANCODE_RCTRL, PcKey::right_ctrl},
    KeyPlace{SDL_SCANCODE_KP_DIVIDE, PcKey::keypad_divide},
    KeyPlace{SDL_SCANCODE_PRINTSCREEN, PcKey::print_screen},
    KeyPlace{SDL_SCANCODE_RALT, PcKey::right_alt},
    KeyPlace{SDL_SCANCODE_HOME, PcKey::home}, KeyPlace{SDL_SCANCODE_UP, PcKey::up},
    KeyPlace{SDL_SCANCODE_PAGEUP, PcKey::page_up}, KeyPlace{SDL_SCANCODE_LEFT, PcKey::left},
    KeyPlace{SDL_SCANCODE_RIGHT, PcKey::right}, KeyPlace{SDL_SCANCODE_END, PcKey::end},
    KeyPlace{SDL_SCANCODE_DOWN, PcKey::down}, KeyPlace{SDL_SCANCODE_PAGEDOWN, PcKey::page_down},
    KeyPlace{SDL_SCANCODE_INSERT, PcKey::insert}, KeyPlace{SDL_SCANCODE_DELETE, PcKey::del},
    KeyPlace{SDL_SCANCODE_PAUSE, PcKey::pause},
};
// clang-format on

// A direct index from scancode to key, built once from the list above.
struct KeyIndex {
    // Every slot starts empty, and that is what marks a scancode without a PC key: one missing
    // from the list, such as SDL_SCANCODE_F13, stays empty and its events are ignored. Supporting
    // another key takes just one more pair in the list.
    std::array<std::optional<PcKey>, SDL_NUM_SCANCODES> keys{};
    constexpr KeyIndex() {
        for (const KeyPlace& place : kKeyPlaces) {
            // The scancode is used as the index unchecked. Because the constructor runs in a
            // constant expression, a pair whose scancode lay outside the array would stop the
            // build instead of writing past its end.
            keys[place.scancode] = place.key;
        }
    }
};
// Being constexpr, the index is finished before any code runs, so it does not depend on the order
// in which static objects are initialised.
constexpr KeyIndex kKeyIndex;

}  // namespace

std::optional<PcKey> pc_key_of(SDL_Scancode scancode) {
    // The array has exactly SDL_NUM_SCANCODES slots and its operator[] is not required to check
    // bounds, so this test has to come before the read. SDL_NUM_SCANCODES itself is a count, not a
    // key, hence >= and not >.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return std::nullopt;
    }
    return kKeyIndex.keys[scancode];
}

}  // namespace quinzelot
