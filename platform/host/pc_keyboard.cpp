/*
 * Turns keys and characters into keyboard events by way of one constant table with a row per
 * PcKey. A press finds its row by the key's enum value, picks one of four buffer entries by the
 * modifiers held, and event_for joins that entry to the row's make code; a release takes the same
 * path without an entry. Characters go the other way: the table is searched for an entry holding
 * the code. Both depend on the order of the rows, and the first dependence is checked at compile
 * time.
 */
#include "platform/host/pc_keyboard.h"

#include <array>

namespace quinzelot {
namespace {

// A keyboard buffer entry, or none where the BIOS stores nothing for that combination.
struct Entry {
    // Needed beside the codes because 0, 0 is itself a real entry, the one Ctrl+Break stores.
    bool stored = false;
    std::uint8_t char_code = 0;
    std::uint8_t scan_code = 0;
};

constexpr Entry e(std::uint8_t char_code, std::uint8_t scan_code) {
    return {true, char_code, scan_code};
}
constexpr Entry kNone{};

// What one key sends and what the BIOS stores for it alone and with Shift, Ctrl or Alt held.
struct KeyCodes {
    PcKey key;
    std::uint8_t make_code;
    // Tells apart keys that share a make code: enter and keypad_enter are both 1Ch, and only the
    // second is extended.
    bool extended;
    Entry plain, shift, ctrl, alt;
};

// `lower` must be a lower-case ASCII letter, since the other codes are offsets from it: 'q' is
// 71h, less 32 gives 'Q' (51h), less 96 gives the control code 11h. With Alt the character is 0
// and only the scan code names the key.
constexpr KeyCodes letter(PcKey key, std::uint8_t make, char lower) {
    const auto code = static_cast<std::uint8_t>(lower);
    return {key,
            make,
            false,
            e(code, make),
            e(static_cast<std::uint8_t>(code - 32), make),
            e(static_cast<std::uint8_t>(code - 96), make),
            e(0, make)};
}

// The Ctrl entry is passed in because it follows no rule along the row: only 2 and 6 store one.
constexpr KeyCodes digit(PcKey key, std::uint8_t make, char plain, char shifted, Entry ctrl) {
    // Alt with the digits 1..9, 0 gives the scan codes 78h..81h.
    return {key,
            make,
            false,
            e(static_cast<std::uint8_t>(plain), make),
            e(static_cast<std::uint8_t>(shifted), make),
            ctrl,
            e(0, static_cast<std::uint8_t>(0x78 + make - 0x02))};
}

// Ctrl and Alt entries are given one by one, as some keys lack either. For minus and equals the
// Alt codes 82h and 83h carry on from the digits' 78h..81h. Keys that Shift does not change, such
// as space, pass the same character twice.
constexpr KeyCodes symbol(PcKey key, std::uint8_t make, char plain, char shifted, Entry ctrl,
                          Entry alt) {
    return {key,
            make,
            false,
            e(static_cast<std::uint8_t>(plain), make),
            e(static_cast<std::uint8_t>(shifted), make),
            ctrl,
            alt};
}

// The character code is 0 in all four entries, so a reader tells the combinations apart by scan
// code alone: F1 gives 3Bh, 54h, 5Eh and 68h. F11 and F12 lie outside the runs of the first ten,
// hence four explicit arguments.
constexpr KeyCodes function_key(PcKey key, std::uint8_t make, std::uint8_t plain,
                                std::uint8_t shifted, std::uint8_t ctrl, std::uint8_t alt) {
    return {key, make, false, e(0, plain), e(0, shifted), e(0, ctrl), e(0, alt)};
}

// The separate cursor keys of the enhanced keyboard: the BIOS marks them with E0h.
constexpr KeyCodes grey_key(PcKey key, std::uint8_t make, std::uint8_t ctrl) {
    // With Alt the E0h marker gives way to 0 and the scan code moves up by 50h: home, 47h, becomes
    // 97h.
    return {key,
            make,
            true,
            e(0xE0, make),
            e(0xE0, make),
            e(0xE0, ctrl),
            e(0, static_cast<std::uint8_t>(make + 0x50))};
}

// The keypad with Num Lock off: the cursor functions with character code 0.
constexpr KeyCodes keypad_key(PcKey key, std::uint8_t make, std::uint8_t ctrl) {
    // Alt has no entry here because digits typed on the pad with Alt held spell out a character
    // code, the case character_press falls back on.
    return {key, make, false, e(0, make), e(0, make), e(0, ctrl), kNone};
}

// The event still carries the make code, so the key can be followed going down and up; it just
// never puts anything in the buffer.
constexpr KeyCodes modifier(PcKey key, std::uint8_t make, bool extended) {
    return {key, make, extended, kNone, kNone, kNone, kNone};
}

using P = PcKey;

// Row i belongs to the enumerator with value i. The order also settles which key character_press
// finds for a character that several rows hold: '*' comes from digit8 and not keypad_multiply, 8
// from backspace and not Ctrl+H, and 10 from Ctrl+Enter and not Ctrl+J.
constexpr std::array kKeys{
    symbol(P::esc, 0x01, 27, 27, e(27, 0x01), e(0, 0x01)),
    digit(P::digit1, 0x02, '1', '!', kNone),
    digit(P::digit2, 0x03, '2', '@', e(0, 0x03)),
    digit(P::digit3, 0x04, '3', '#', kNone),
    digit(P::digit4, 0x05, '4', '$', kNone),
    digit(P::digit5, 0x06, '5', '%', kNone),
    digit(P::digit6, 0x07, '6', '^', e(0x1E, 0x07)),
    digit(P::digit7, 0x08, '7', '&', kNone),
    digit(P::digit8, 0x09, '8', '*', kNone),
    digit(P::digit9, 0x0A, '9', '(', kNone),
    digit(P::digit0, 0x0B, '0', ')', kNone),
    symbol(P::minus, 0x0C, '-', '_', e(0x1F, 0x0C), e(0, 0x82)),
    symbol(P::equals, 0x0D, '=', '+', kNone, e(0, 0x83)),
    symbol(P::backspace, 0x0E, 8, 8, e(0x7F, 0x0E), e(0, 0x0E)),
    KeyCodes{P::tab, 0x0F, false, e(9, 0x0F), e(0, 0x0F), e(0, 0x94), e(0, 0xA5)},
    letter(P::q, 0x10, 'q'),
    letter(P::w, 0x11, 'w'),
    letter(P::e, 0x12, 'e'),
    letter(P::r, 0x13, 'r'),
    letter(P::t, 0x14, 't'),
    letter(P::y, 0x15, 'y'),
    letter(P::u, 0x16, 'u'),
    letter(P::i, 0x17, 'i'),
    letter(P::o, 0x18, 'o'),
    letter(P::p, 0x19, 'p'),
    symbol(P::left_bracket, 0x1A, '[', '{', e(0x1B, 0x1A), e(0, 0x1A)),
    symbol(P::right_bracket, 0x1B, ']', '}', e(0x1D, 0x1B), e(0, 0x1B)),
    symbol(P::enter, 0x1C, 13, 13, e(10, 0x1C), e(0, 0x1C)),
    modifier(P::left_ctrl, 0x1D, false),
    letter(P::a, 0x1E, 'a'),
    letter(P::s, 0x1F, 's'),
    letter(P::d, 0x20, 'd'),
    letter(P::f, 0x21, 'f'),
    letter(P::g, 0x22, 'g'),
    letter(P::h, 0x23, 'h'),
    letter(P::j, 0x24, 'j'),
    letter(P::k, 0x25, 'k'),
    letter(P::l, 0x26, 'l'),
    symbol(P::semicolon, 0x27, ';', ':', kNone, e(0, 0x27)),
    symbol(P::apostrophe, 0x28, '\'', '"', kNone, e(0, 0x28)),
    symbol(P::grave, 0x29, '`', '~', kNone, e(0, 0x29)),
    modifier(P::left_shift, 0x2A, false),
    symbol(P::backslash, 0x2B, '\\', '|', e(0x1C, 0x2B), e(0, 0x2B)),
    letter(P::z, 0x2C, 'z'),
    letter(P::x, 0x2D, 'x'),
    letter(P::c, 0x2E, 'c'),
    letter(P::v, 0x2F, 'v'),
    letter(P::b, 0x30, 'b'),
    letter(P::n, 0x31, 'n'),
    letter(P::m, 0x32, 'm'),
    symbol(P::comma, 0x33, ',', '<', kNone, e(0, 0x33)),
    symbol(P::period, 0x34, '.', '>', kNone, e(0, 0x34)),
    symbol(P::slash, 0x35, '/', '?', kNone, e(0, 0x35)),
    modifier(P::right_shift, 0x36, false),
    symbol(P::keypad_multiply, 0x37, '*', '*', e(0, 0x96), e(0, 0x37)),
    modifier(P::left_alt, 0x38, false),
    symbol(P::space, 0x39, ' ', ' ', e(' ', 0x39), e(' ', 0x39)),
    modifier(P::caps_lock, 0x3A, false),
    function_key(P::f1, 0x3B, 0x3B, 0x54, 0x5E, 0x68),
    function_key(P::f2, 0x3C, 0x3C, 0x55, 0x5F, 0x69),
    function_key(P::f3, 0x3D, 0x3D, 0x56, 0x60, 0x6A),
    function_key(P::f4, 0x3E, 0x3E, 0x57, 0x61, 0x6B),
    function_key(P::f5, 0x3F, 0x3F, 0x58, 0x62, 0x6C),
    function_key(P::f6, 0x40, 0x40, 0x59, 0x63, 0x6D),
    function_key(P::f7, 0x41, 0x41, 0x5A, 0x64, 0x6E),
    function_key(P::f8, 0x42, 0x42, 0x5B, 0x65, 0x6F),
    function_key(P::f9, 0x43, 0x43, 0x5C, 0x66, 0x70),
    function_key(P::f10, 0x44, 0x44, 0x5D, 0x67, 0x71),
    modifier(P::num_lock, 0x45, false),
    modifier(P::scroll_lock, 0x46, false),
    keypad_key(P::keypad_7, 0x47, 0x77),
    keypad_key(P::keypad_8, 0x48, 0x8D),
    keypad_key(P::keypad_9, 0x49, 0x84),
    symbol(P::keypad_minus, 0x4A, '-', '-', e(0, 0x8E), e(0, 0x4A)),
    keypad_key(P::keypad_4, 0x4B, 0x73),
    keypad_key(P::keypad_5, 0x4C, 0x8F),
    keypad_key(P::keypad_6, 0x4D, 0x74),
    symbol(P::keypad_plus, 0x4E, '+', '+', e(0, 0x90), e(0, 0x4E)),
    keypad_key(P::keypad_1, 0x4F, 0x75),
    keypad_key(P::keypad_2, 0x50, 0x91),
    keypad_key(P::keypad_3, 0x51, 0x76),
    keypad_key(P::keypad_0, 0x52, 0x92),
    keypad_key(P::keypad_period, 0x53, 0x93),
    symbol(P::less_greater, 0x56, '<', '>', kNone, kNone),
    function_key(P::f11, 0x57, 0x85, 0x87, 0x89, 0x8B),
    function_key(P::f12, 0x58, 0x86, 0x88, 0x8A, 0x8C),
    KeyCodes{P::keypad_enter, 0x1C, true, e(13, 0xE0), e(13, 0xE0), e(10, 0xE0), e(0, 0xA6)},
    modifier(P::right_ctrl, 0x1D, true),
    KeyCodes{P::keypad_divide, 0x35, true, e('/', 0xE0), e('/', 0xE0), e(0, 0x95), e(0, 0xA4)},
    // Print Screen alone prints the screen and Alt+PrtSc is SysRq: neither is stored.
    KeyCodes{P::print_screen, 0x37, true, kNone, kNone, e(0, 0x72), kNone},
    modifier(P::right_alt, 0x38, true),
    grey_key(P::home, 0x47, 0x77),
    grey_key(P::up, 0x48, 0x8D),
    grey_key(P::page_up, 0x49, 0x84),
    grey_key(P::left, 0x4B, 0x73),
    grey_key(P::right, 0x4D, 0x74),
    grey_key(P::end, 0x4F, 0x75),
    grey_key(P::down, 0x50, 0x91),
    grey_key(P::page_down, 0x51, 0x76),
    grey_key(P::insert, 0x52, 0x92),
    grey_key(P::del, 0x53, 0x93),
    // Pause alone holds the machine and stores nothing; Ctrl+Pause is Ctrl+Break, whose buffer
    // entry is 0, 0. Ctrl+Break sends E0 46.
    KeyCodes{P::pause, 0x46, true, kNone, kNone, e(0, 0), kNone},
};

// Counts on `pause` being the last enumerator; a key added after it must be named here instead.
static_assert(kKeys.size() == static_cast<std::size_t>(PcKey::pause) + 1);

// Evaluated by the compiler, so a row put in the wrong place stops the build, where it would
// otherwise give one key the codes of another.
constexpr bool table_is_in_key_order() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (static_cast<std::size_t>(kKeys[i].key) != i) {
            return false;
        }
    }
    return true;
}
static_assert(table_is_in_key_order());

// `key` must be a named enumerator: the index is not checked at run time.
const KeyCodes& codes_of(PcKey key) {
    return kKeys[static_cast<std::size_t>(key)];
}

// Alt outranks Ctrl and Ctrl outranks Shift, so Ctrl+Shift+2 gives the Ctrl entry 0, 03h. There is
// no falling back to a lower rank: Ctrl+1 has no entry and stores nothing, although 1 alone does.
Entry entry_for(const KeyCodes& codes, Modifiers held) {
    if (held.alt) {
        return codes.alt;
    }
    if (held.ctrl) {
        return codes.ctrl;
    }
    return held.shift ? codes.shift : codes.plain;
}

// Codes of 0 do not mean that nothing is stored; only stores_entry says so, and it is true for
// presses alone.
KeyEvent event_for(const KeyCodes& codes, bool pressed, Entry entry) {
    return {.pressed = pressed,
            .make_code = codes.make_code,
            .extended = codes.extended,
            .stores_entry = pressed && entry.stored,
            .char_code = entry.char_code,
            .scan_code = entry.scan_code};
}

}  // namespace

KeyEvent key_press(PcKey key, Modifiers held) {
    const KeyCodes& codes = codes_of(key);
    return event_for(codes, true, entry_for(codes, held));
}

// Takes no modifiers, because they only choose a buffer entry and a release stores none.
KeyEvent key_release(PcKey key) {
    return event_for(codes_of(key), false, kNone);
}

// The entry found comes with the make code of its key and no event for Shift: 'A' (41h) gives make
// code 1Eh with character 41h. `code` must not be 0, which marks entries without a character and
// would match Ctrl+2 first.
KeyEvent character_press(std::uint8_t code) {
    // Within a row the plain entry is tried before Shift and Ctrl. The Alt entries are left out:
    // their character is 0, except for space, whose plain entry matches already. Extended rows are
    // passed over whole, so code E0h itself ends at the Alt fallback below.
    for (const KeyCodes& codes : kKeys) {
        for (const Entry& entry : {codes.plain, codes.shift, codes.ctrl}) {
            // The grey keys' E0h marker is no character.
            if (entry.stored && entry.char_code == code && !codes.extended) {
                return event_for(codes, true, entry);
            }
        }
    }
    // Typed on the keypad with Alt held: the BIOS stores the code with scan code 0.
    return event_for(codes_of(PcKey::left_alt), true, e(code, 0));
}

// Repeats the search of the press so that both carry the same make code; for a character the
// layout lacks, that is left Alt going up.
KeyEvent character_release(std::uint8_t code) {
    const KeyEvent press = character_press(code);
    return {.pressed = false, .make_code = press.make_code, .extended = press.extended};
}

bool types_text(PcKey key) {
    switch (key) {
        case PcKey::esc:
        case PcKey::backspace:
        case PcKey::tab:
        case PcKey::enter:
        case PcKey::keypad_enter:
        case PcKey::left_ctrl:
        case PcKey::right_ctrl:
        case PcKey::left_shift:
        case PcKey::right_shift:
        case PcKey::left_alt:
        case PcKey::right_alt:
        case PcKey::caps_lock:
        case PcKey::num_lock:
        case PcKey::scroll_lock:
        case PcKey::print_screen:
        case PcKey::pause:
        case PcKey::f1:
        case PcKey::f2:
        case PcKey::f3:
        case PcKey::f4:
        case PcKey::f5:
        case PcKey::f6:
        case PcKey::f7:
        case PcKey::f8:
        case PcKey::f9:
        case PcKey::f10:
        case PcKey::f11:
        case PcKey::f12:
        case PcKey::home:
        case PcKey::up:
        case PcKey::page_up:
        case PcKey::left:
        case PcKey::right:
        case PcKey::end:
        case PcKey::down:
        case PcKey::page_down:
        case PcKey::insert:
        case PcKey::del:
            return false;
        // Letters, digits, symbols, space and the keypad keys other than keypad_enter end up here,
        // and so would a key added to PcKey without a case above.
        default:
            return true;
    }
}

// The state of Num Lock is not looked at here; a caller has to combine it with this answer.
bool is_keypad_digit(PcKey key) {
    switch (key) {
        case PcKey::keypad_0:
        case PcKey::keypad_1:
        case PcKey::keypad_2:
        case PcKey::keypad_3:
        case PcKey::keypad_4:
        case PcKey::keypad_5:
        case PcKey::keypad_6:
        case PcKey::keypad_7:
        case PcKey::keypad_8:
        case PcKey::keypad_9:
        case PcKey::keypad_period:
            return true;
        default:
            return false;
    }
}

}  // namespace quinzelot
