#include "platform/sdl/input_translator.h"

#include "platform/host/cp437.h"
#include "platform/host/pc_keyboard.h"
#include "platform/sdl/key_map.h"

namespace quinzelot {

namespace {

Modifiers modifiers_of(Uint16 mod) {
    return Modifiers{.shift = (mod & KMOD_SHIFT) != 0,
                     .ctrl = (mod & KMOD_CTRL) != 0,
                     .alt = (mod & KMOD_ALT) != 0};
}

// Whether this press types a character: a text key with neither Ctrl nor the left Alt. The right
// Alt is AltGr on most layouts, which types characters such as @ and \ on a German keyboard. The
// keypad types digits only with Num Lock on; with it off it moves the cursor.
bool press_types_text(PcKey key, Uint16 mod) {
    if (!types_text(key) || (mod & (KMOD_CTRL | KMOD_LALT)) != 0) {
        return false;
    }
    return !is_keypad_digit(key) || (mod & KMOD_NUM) != 0;
}

unsigned button_bit(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

void InputTranslator::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            key_down(event.key);
            break;
        case SDL_KEYUP:
            key_up(event.key);
            break;
        case SDL_TEXTINPUT:
            text_typed(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            pointer_at(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            button_changed(event.button);
            break;
        default:
            break;
    }
}

void InputTranslator::picture_moved(Rect picture, Size points, Size pixels) {
    m_picture = picture;
    m_points = points;
    m_pixels = pixels;
    push_pointer();
}

void InputTranslator::key_down(const SDL_KeyboardEvent& key) {
    const std::optional<PcKey> pc_key = pc_key_of(key.keysym.scancode);
    if (!pc_key) {
        return;
    }
    if (press_types_text(*pc_key, key.keysym.mod)) {
        // The character comes with the text input event that follows.
        m_text_is_keystroke_echo = false;
        return;
    }
    m_text_is_keystroke_echo = true;
    m_queue.push_key(key_press(*pc_key, modifiers_of(key.keysym.mod)));
}

void InputTranslator::key_up(const SDL_KeyboardEvent& key) {
    if (const std::optional<PcKey> pc_key = pc_key_of(key.keysym.scancode)) {
        m_queue.push_key(key_release(*pc_key));
    }
}

void InputTranslator::text_typed(const char* utf8) {
    if (m_text_is_keystroke_echo) {
        return;
    }
    const std::optional<std::u32string> characters = decode_utf8(utf8);
    if (!characters) {
        return;
    }
    for (const char32_t character : *characters) {
        // Characters that code page 437 lacks cannot be typed on the PC either.
        const std::optional<std::uint8_t> code = unicode_to_cp437(character);
        if (code && *code != 0) {
            m_queue.push_key(character_press(*code));
        }
    }
}

void InputTranslator::pointer_at(int x, int y) {
    m_pointer_x = x;
    m_pointer_y = y;
    push_pointer();
}

void InputTranslator::button_changed(const SDL_MouseButtonEvent& event) {
    const unsigned bit = button_bit(event.button);
    m_buttons = event.state == SDL_PRESSED ? (m_buttons | bit) : (m_buttons & ~bit);
    m_pointer_x = event.x;
    m_pointer_y = event.y;
    push_pointer();
}

void InputTranslator::push_pointer() {
    const PixelPoint pixel = renderer_pixel_at(m_pointer_x, m_pointer_y, m_points, m_pixels);
    m_queue.push_mouse(game_pixel_at(pixel.x, pixel.y, m_picture, m_buttons));
}

}  // namespace quinzelot
