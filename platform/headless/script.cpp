/*
 * Reads a headless script into a list of commands, or into one diagnostic with the place of the
 * first problem. load_script reads the file under size limits and hands the text to parse_script,
 * which cuts it into lines, deals with `clock` itself and gives the others to a Parser. The Parser
 * carries state from line to line: the modifiers held down and the clocks waited so far, so lines
 * must be parsed once and in order. Key events go into one vector shared by the whole script,
 * while commands refer to them by index.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/headless/key_names.h"
#include "platform/host/cp437.h"
#include "platform/host/pc_keyboard.h"
#include "platform/host/shown_text.h"

namespace quinzelot {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// An empty text is not a number, so callers that allow a missing part have to test for it
// themselves.
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The words are views into `text` and are valid only as long as it is. A run of blanks separates
// words once and never yields an empty one.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !is_blank(text[i])) {
            ++i;
        }
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

constexpr std::string_view kWaitTooLong =
    "the wait is too long (a line may wait at most a day: 86400000 or 103090752000clk)";
constexpr std::string_view kScriptTooLong =
    "the wait is too long (the script may run at most 2^62 clocks)";

// Problems of a line; the parser adds the line's place.
Diagnostic problem(std::string text) {
    return Diagnostic{"", std::move(text)};
}

// A whole number of at most kLongestWaitClocks written in decimal digits.
std::optional<MachineTime> bounded_number(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    MachineTime value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Covers both a number too large for MachineTime, which from_chars reports as an error, and
    // one that fits but exceeds the limit.
    if (error != std::errc() || end != digits.data() + digits.size() ||
        value > kLongestWaitClocks) {
        return std::nullopt;
    }
    return value;
}

// Milliseconds with `fraction_digits` decimals, as the digit string `digits`, in clocks: the
// exact value digits * 1193180 / (1000 * 10^fraction_digits) = digits * 119318 / 10^(k + 2),
// worked out on decimal digits so that no length of number can overflow, and rounded half up.
std::optional<MachineTime> milliseconds_to_clocks(std::string_view digits,
                                                  std::size_t fraction_digits) {
    constexpr std::uint32_t kClocksPer100Ms = 119318;
    std::vector<std::uint8_t> product;  // least significant digit first
    std::uint64_t carry = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // The carry never grows past 119318, since 9 * 119318 plus such a carry, divided by 10, is
        // at most that again. The length of the number therefore has no effect on its size.
        carry += static_cast<std::uint64_t>(*it - '0') * kClocksPer100Ms;
        product.push_back(static_cast<std::uint8_t>(carry % 10));
        carry /= 10;
    }
    for (; carry > 0; carry /= 10) {
        product.push_back(static_cast<std::uint8_t>(carry % 10));
    }
    // For "1.5" the digits are 15 with one decimal: 15 * 119318 = 1789770, and dropping 3 digits
    // leaves 1789. The highest dropped digit is 7, so the result is 1790 clocks.
    const std::size_t dropped = fraction_digits + 2;
    // A product with fewer digits than are dropped is below a tenth of a clock and rounds down;
    // the size test also keeps the index in range.
    const bool round_up = product.size() >= dropped && product[dropped - 1] >= 5;
    std::string whole;
    for (std::size_t i = product.size(); i > dropped; --i) {
        whole.push_back(static_cast<char>('0' + product[i - 1]));
    }
    // Happens for times under one clock, such as 0; bounded_number would refuse an empty text.
    if (whole.empty()) {
        whole = "0";
    }
    std::optional<MachineTime> clocks = bounded_number(whole);
    if (clocks && round_up) {
        *clocks += 1;
        // The limit is tested again because a value exactly at it passes bounded_number and may
        // then be rounded past it.
        if (*clocks > kLongestWaitClocks) {
            return std::nullopt;
        }
    }
    return clocks;
}

// The key events of `key`, `press` or `release` lines, and of `type`, built with the modifiers
// that earlier `press` lines hold down.
class KeyEvents {
  public:
    // `key NAME`: the prefixes' modifiers go down first and come up last, around the key.
    Checked<std::vector<KeyEvent>> stroke(const KeyName& name) const {
        std::vector<KeyEvent> events;
        // A copy, so that a stroke leaves the modifiers of earlier `press` lines as they were. For
        // Ctrl+Shift+Left the events are Shift down, Ctrl down, Left down, Left up, Ctrl up, Shift
        // up, whichever prefix was written first.
        Modifiers held = m_held;
        std::vector<PcKey> pressed_modifiers;
        const auto hold = [&](bool wanted, bool Modifiers::*flag, PcKey key) {
            // A modifier that is already down is neither pressed again nor released at the end, so
            // it stays down until its own `release` line.
            if (wanted && !(held.*flag)) {
                // The press is built with the modifiers that were down before it; its own flag is
                // set only afterwards.
                events.push_back(key_press(key, held));
                held.*flag = true;
                pressed_modifiers.push_back(key);
            }
        };
        Modifiers prefixes = name.prefixes;
        std::optional<PcKey> key;
        if (const PcKey* named = std::get_if<PcKey>(&name.key)) {
            key = *named;
        } else {
            const std::uint8_t code = std::get<std::uint8_t>(name.key);
            const bool combined = prefixes != Modifiers{} || m_held != Modifiers{};
            if (!combined) {
                // Without modifiers the character needs no key of the US layout, so "ü" works here
                // although key_for_character finds nothing for it.
                return std::vector<KeyEvent>{character_press(code), character_release(code)};
            }
            const std::optional<CharacterKey> found = key_for_character(code);
            if (!found) {
                return problem("this character has no key to hold Shift, Ctrl or Alt with");
            }
            key = found->key;
            // Under Ctrl or Alt a letter stands for its key, whatever its case (Ctrl+C); any
            // other character brings the Shift it needs.
            const bool letter = (code | 0x20) >= 'a' && (code | 0x20) <= 'z';
            const bool ctrl_or_alt = prefixes.ctrl || prefixes.alt || m_held.ctrl || m_held.alt;
            // Ctrl+C brings no Shift although 'C' needs one, while Ctrl++ does, because '+' is not
            // a letter. Under Shift alone a capital still asks for Shift, which hold() skips if it
            // is already down.
            if (found->needs_shift && !(letter && ctrl_or_alt)) {
                prefixes.shift = true;
            }
        }
        hold(prefixes.shift, &Modifiers::shift, PcKey::left_shift);
        hold(prefixes.ctrl, &Modifiers::ctrl, PcKey::left_ctrl);
        hold(prefixes.alt, &Modifiers::alt, PcKey::left_alt);
        events.push_back(key_press(*key, held));
        events.push_back(key_release(*key));
        // Released in the reverse of the order in which they were pressed.
        for (auto it = pressed_modifiers.rbegin(); it != pressed_modifiers.rend(); ++it) {
            events.push_back(key_release(*it));
        }
        return events;
    }

    // `press NAME` or `release NAME`: one key alone.
    Checked<std::vector<KeyEvent>> single(const KeyName& name, bool pressed) {
        if (name.prefixes != Modifiers{}) {
            return problem("press and release take one key without Shift+, Ctrl+ or Alt+");
        }
        if (const PcKey* key = std::get_if<PcKey>(&name.key)) {
            // Built before set_held, so the press of a modifier does not yet count that modifier
            // as held, just as in stroke().
            const KeyEvent event = pressed ? key_press(*key, m_held) : key_release(*key);
            if (const std::optional<Modifiers> modifier = modifier_of(*key)) {
                set_held(*modifier, pressed);
            }
            return std::vector<KeyEvent>{event};
        }
        const std::uint8_t code = std::get<std::uint8_t>(name.key);
        // The same split as in stroke(): characters without a US key can be pressed and released
        // only while no modifier is held.
        if (m_held == Modifiers{}) {
            return std::vector<KeyEvent>{pressed ? character_press(code) : character_release(code)};
        }
        const std::optional<CharacterKey> found = key_for_character(code);
        if (!found) {
            return problem("this character has no key to hold Shift, Ctrl or Alt with");
        }
        // needs_shift is not used: the modifiers held by earlier lines decide alone. With Ctrl
        // held, `press A` and `press a` give the same event.
        return std::vector<KeyEvent>{pressed ? key_press(found->key, m_held)
                                             : key_release(found->key)};
    }

  private:
    // Changes only the flags set in `modifier` and leaves the other held modifiers alone.
    void set_held(Modifiers modifier, bool pressed) {
        if (modifier.shift) {
            m_held.shift = pressed;
        }
        if (modifier.ctrl) {
            m_held.ctrl = pressed;
        }
        if (modifier.alt) {
            m_held.alt = pressed;
        }
    }

    // Changed only by single(), through `press` and `release` lines that name a modifier key.
    Modifiers m_held;
};

using LineResult = Checked<ScriptCommand>;

// Converts the whole text before making a command, so one character outside code page 437 refuses
// the line instead of typing part of it.
LineResult parse_type(std::string_view text) {
    const std::optional<std::u32string> characters = decode_utf8(text);
    if (!characters) {
        return problem("the text to type is not valid UTF-8");
    }
    if (characters->empty()) {
        return problem("type needs a text to type");
    }
    std::string codes;
    codes.reserve(characters->size());
    for (const char32_t character : *characters) {
        const std::optional<std::uint8_t> code = unicode_to_cp437(character);
        if (!code) {
            std::string shown;
            append_utf8(shown, character);
            return problem(quoted_text(shown) + " is not a character of code page 437");
        }
        codes.push_back(static_cast<char>(*code));
    }
    // Only the characters are stored. typed_event makes their events when asked, so a long `type`
    // line adds nothing to the script's key events.
    return ScriptCommand{TypeCommand{std::make_unique<const std::string>(std::move(codes))}};
}

std::optional<std::int32_t> parse_integer(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be used up: "-5" is read, while "5x" and "+5" are refused, as is a
    // number beyond 32 bits.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

LineResult parse_mouse(const std::vector<std::string_view>& words) {
    if (words.size() != 4) {
        return problem("mouse takes three numbers: X Y BUTTONS");
    }
    const std::optional<std::int32_t> x = parse_integer(words[1]);
    const std::optional<std::int32_t> y = parse_integer(words[2]);
    const std::optional<std::int32_t> buttons = parse_integer(words[3]);
    // Tested on the 32-bit values, before the casts below narrow them; 40000 would otherwise turn
    // into a different position. A word that was no number at all fails here too.
    const auto in_16_bits = [](std::optional<std::int32_t> v) {
        return v && *v >= -32768 && *v <= 32767;
    };
    if (!in_16_bits(x) || !in_16_bits(y)) {
        return problem("mouse X and Y must be whole numbers from -32768 to 32767");
    }
    if (!buttons || *buttons < 0 || *buttons > 7) {
        return problem("mouse BUTTONS must be a whole number from 0 to 7");
    }
    return ScriptCommand{MouseCommand{{static_cast<std::int16_t>(*x), static_cast<std::int16_t>(*y),
                                       static_cast<std::uint16_t>(*buttons)}}};
}

std::optional<std::uint8_t> parse_hex_byte(std::string_view text) {
    std::uint8_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The length test is needed because from_chars would also take a single digit. Lower-case
    // digits are accepted.
    if (text.size() != 2 || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// `keycode down|up [E0] MAKE [CHAR SCAN]`: one key event exactly as the keyboard and its BIOS
// give it, in hexadecimal bytes. Recordings use it for keys that have no name.
Checked<KeyEvent> parse_keycode(const std::vector<std::string_view>& words) {
    constexpr std::string_view kUsage =
        "keycode takes down or up, an optional E0, the make code and, for a down that stores a "
        "key, its character and scan code, all as two hexadecimal digits";
    // Three words are the least there can be, which makes words[2] safe to read below.
    if (words.size() < 3 || (words[1] != "down" && words[1] != "up")) {
        return problem(std::string(kUsage));
    }
    KeyEvent event{.pressed = words[1] == "down"};
    std::size_t next = 2;
    // E0 is taken as the prefix only if another word follows. In `keycode down E0` it is read as
    // the make code instead and refused as too large.
    if (words.size() > 3 && words[2] == "E0") {
        event.extended = true;
        ++next;
    }
    const std::optional<std::uint8_t> make = parse_hex_byte(words[next]);
    // Make codes use seven bits; on a PC keyboard the eighth marks a release, which `down` and
    // `up` express here.
    if (!make || *make == 0 || *make >= 0x80) {
        return problem("keycode: the make code must be 01 to 7F");
    }
    event.make_code = *make;
    // The words behind the make code. `keycode down E0 48 00 48` has 6 words with the make code at
    // index 3, which leaves 2: the character and the scan code. A single extra word, or two after
    // `up`, is an error.
    const std::size_t rest = words.size() - next - 1;
    if (rest == 2 && event.pressed) {
        const std::optional<std::uint8_t> char_code = parse_hex_byte(words[next + 1]);
        const std::optional<std::uint8_t> scan_code = parse_hex_byte(words[next + 2]);
        if (!char_code || !scan_code) {
            return problem(std::string(kUsage));
        }
        event.stores_entry = true;
        event.char_code = *char_code;
        event.scan_code = *scan_code;
    } else if (rest != 0) {
        return problem(std::string(kUsage));
    }
    return event;
}

std::optional<int> two_digits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
        text[at + 1] > '9') {
        return std::nullopt;
    }
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// `clock HH:MM:SS.cc`: the time of day at start, so a recording replays at the time of day it
// was made. It comes once, before every other command; returns an error message or "".
std::string read_clock(const std::vector<std::string_view>& words, Script& script) {
    // Blank and comment lines add nothing to script.lines, so they may stand before the clock, as
    // the heading of a recording does.
    if (!script.lines.empty() || script.start_time_of_day_hundredths) {
        return "clock comes once, before every other command";
    }
    const std::optional<std::uint32_t> time =
        words.size() == 2 ? parse_time_of_day(words[1]) : std::nullopt;
    if (!time) {
        return "clock takes a time of day HH:MM:SS.cc from 00:00:00.00 to 23:59:59.99";
    }
    script.start_time_of_day_hundredths = time;
    return "";
}

// The file name of a `screenshot`, `text` or `frame` line; a NUL byte in it would cut it short.
LineResult parse_dump(std::string_view command, std::string_view path) {
    if (path.empty()) {
        return problem(std::string(command) + " needs a file name");
    }
    // Refused because the name would end at the NUL byte once it is passed to a C function such as
    // fopen.
    if (path.find('\0') != std::string_view::npos) {
        return problem("the file name " + quoted_text(path) + " holds a NUL byte");
    }
    auto text = std::make_unique<const std::string>(path);
    if (command == "text") {
        return ScriptCommand{TextCommand{std::move(text)}};
    }
    if (command == "frame") {
        return ScriptCommand{FrameCommand{std::move(text)}};
    }
    return ScriptCommand{ScreenshotCommand{std::move(text)}};
}

// Parses one line at a time and remembers what later lines depend on. It holds a reference to the
// caller's vector of key events, which must outlive it, and appends to it only when a line with
// keys is accepted.
class Parser {
  public:
    // The key events of the lines go to `key_events`.
    explicit Parser(std::vector<KeyEvent>& key_events) : m_key_events(key_events) {}

    // One line of the script (without its line end); nullopt for a blank or comment line.
    std::optional<LineResult> parse_line(std::string_view line) {
        const std::string_view content = trim(line);
        if (content.empty() || content.front() == '#') {
            return std::nullopt;
        }
        const std::vector<std::string_view> words = split_words(content);
        const std::string_view command = words.front();
        if (command == "type") {
            // Everything after the one blank behind the word, trailing blanks included.
            const std::string_view after = line.substr(line.find("type") + 4);
            // Works on `line`, not on the trimmed `content`, so blanks at the end are typed. Only
            // the first blank is a separator: with two blanks after the word, the second one is
            // typed. A tab in its place is refused.
            if (after.empty() || after.front() != ' ') {
                return LineResult{problem("type needs a text to type")};
            }
            return parse_type(after.substr(1));
        }
        if (command == "wait") {
            return parse_wait(words);
        }
        if (command == "key" || command == "press" || command == "release") {
            return parse_key(command, words);
        }
        if (command == "mouse") {
            return parse_mouse(words);
        }
        if (command == "keycode") {
            const Checked<KeyEvent> event = parse_keycode(words);
            if (!event.ok()) {
                return LineResult{event.diagnostic()};
            }
            // Goes past m_keys, so a modifier pressed by a keycode line does not count as held for
            // later `key` and `press` lines.
            return keys_command({event.value()});
        }
        if (command == "screenshot" || command == "text" || command == "frame") {
            // Takes the rest of the line rather than the next word, so a file name may contain
            // blanks, though not begin or end with them.
            return parse_dump(command, trim(content.substr(command.size())));
        }
        return LineResult{problem("unknown command " + quoted_text(command))};
    }

  private:
    LineResult parse_wait(const std::vector<std::string_view>& words) {
        if (words.size() != 2) {
            return problem("wait takes one time: milliseconds, or clocks as in 2048clk");
        }
        const Checked<MachineTime> clocks = parse_wait_clocks(words[1]);
        if (!clocks.ok()) {
            return clocks.diagnostic();
        }
        // Written as a subtraction so that it cannot overflow: the sum so far never exceeds the
        // limit, and the difference is what may still be waited.
        if (clocks.value() > kLongestScriptClocks - m_script_clocks) {
            return problem(std::string(kScriptTooLong));
        }
        m_script_clocks += clocks.value();
        return ScriptCommand{WaitCommand{clocks.value()}};
    }

    LineResult parse_key(std::string_view command, const std::vector<std::string_view>& words) {
        if (words.size() != 2) {
            return problem(std::string(command) + " takes one key name");
        }
        const Checked<KeyName> name = parse_key_name(words[1]);
        if (!name.ok()) {
            return name.diagnostic();
        }
        // A `key` line leaves the held modifiers unchanged, while `press` and `release` may change
        // them for the lines that follow.
        Checked<std::vector<KeyEvent>> events =
            command == "key" ? m_keys.stroke(name.value())
                             : m_keys.single(name.value(), command == "press");
        if (!events.ok()) {
            return events.diagnostic();
        }
        return keys_command(events.value());
    }

    // The key events of one line, added to the script's.
    ScriptCommand keys_command(const std::vector<KeyEvent>& events) {
        // The index has to be taken before the events are added. With 10 events stored, a line
        // with 2 more becomes index 10, count 2. An index stays valid when the vector grows and
        // moves its contents, which a pointer would not.
        const KeysCommand keys{static_cast<std::uint32_t>(m_key_events.size()),
                               static_cast<std::uint32_t>(events.size())};
        m_key_events.insert(m_key_events.end(), events.begin(), events.end());
        return ScriptCommand{keys};
    }

    std::vector<KeyEvent>& m_key_events;
    KeyEvents m_keys;
    // The sum of the accepted `wait` lines, kept at or below kLongestScriptClocks.
    MachineTime m_script_clocks = 0;
};

// The diagnostic of line `line_number` of the script `name`.
Diagnostic at_line(std::string_view name, std::int64_t line_number, std::string problem) {
    return Diagnostic{shown_text(name) + ":" + std::to_string(line_number), std::move(problem)};
}

std::string too_large_script() {
    // The shift by 20 divides by 1048576, the bytes in a MiB.
    return "the script is larger than " + std::to_string(kLargestScriptBytes >> 20) + " MiB";
}

std::string too_long_line() {
    return "the line is longer than " + std::to_string(kLongestLineBytes) + " bytes";
}

}  // namespace

// Each character makes two events, its press at the even index and its release at the odd one. For
// "ab", index 2 is the press of 'b' and 3 its release. The index must be less than twice the
// number of characters; beyond that, at() throws.
KeyEvent typed_event(const TypeCommand& type, std::size_t index) {
    const auto code = static_cast<std::uint8_t>(type.characters->at(index / 2));
    return index % 2 == 0 ? character_press(code) : character_release(code);
}

Checked<MachineTime> parse_wait_clocks(std::string_view text) {
    const Diagnostic bad = problem(quoted_text(text) +
                                   " is no time: write milliseconds (0, 250, 1.5) or clocks "
                                   "(2048clk)");
    // Clocks are whole numbers: "1.5clk" and a bare "clk" both fail the digit test.
    if (text.ends_with("clk")) {
        const std::string_view digits = text.substr(0, text.size() - 3);
        if (!all_digits(digits)) {
            return bad;
        }
        const std::optional<MachineTime> clocks = bounded_number(digits);
        if (!clocks) {
            return problem(std::string(kWaitTooLong));
        }
        return *clocks;
    }
    // Without a point, `whole` is the entire text, because substr takes npos as "to the end". A
    // second point lands in `fraction` and fails the digit test.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const bool whole_ok = whole.empty() || all_digits(whole);
    const bool fraction_ok = fraction.empty() || all_digits(fraction);
    // Either side of the point may be missing, so ".5" and "5." are times, but "." alone is not.
    if (!whole_ok || !fraction_ok || (whole.empty() && fraction.empty())) {
        return bad;
    }
    const std::optional<MachineTime> clocks =
        milliseconds_to_clocks(std::string(whole) + std::string(fraction), fraction.size());
    if (!clocks) {
        return problem(std::string(kWaitTooLong));
    }
    return *clocks;
}

Checked<Script> parse_script(std::string_view name, std::string_view text) {
    Script script;
    // Beyond it a KeysCommand's 32-bit index could overflow: a line of 5 bytes has 8 events at
    // most.
    static_assert(kLargestScriptBytes / 5 * 8 <= UINT32_MAX);
    // Tested here as well as in load_script, since parse_script can be called with a text that did
    // not come from a file.
    if (text.size() > kLargestScriptBytes) {
        return at_line(name, 1, too_large_script());
    }
    Parser parser(script.key_events);
    std::int64_t line_number = 0;
    // Some editors begin a UTF-8 file with a byte order mark; it is no part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // The last line needs no line end, and a line end at the close of the text does not start
    // another line.
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Tested while a '\r' is still on the line, so that it counts towards the length just as
        // it does in load_script.
        if (line.size() > kLongestLineBytes) {
            return at_line(name, line_number, too_long_line());
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // `clock` is handled outside the Parser because it sets a field of the script and does not
        // become a command.
        if (const std::vector<std::string_view> words = split_words(trim(line));
            !words.empty() && words.front() == "clock") {
            if (std::string error = read_clock(words, script); !error.empty()) {
                return at_line(name, line_number, std::move(error));
            }
            continue;
        }
        std::optional<LineResult> result = parser.parse_line(line);
        if (!result) {
            continue;
        }
        if (!result->ok()) {
            return at_line(name, line_number, result->diagnostic().problem);
        }
        // Lines without a command leave no entry but are still counted, so the stored number is
        // the line's place in the file.
        script.lines.push_back({line_number, std::move(result->value())});
    }
    return script;
}

Checked<Script> load_script(const std::string& path) {
    // Reads errno when it is called, so nothing that could change errno may come between the
    // failure and this call.
    const auto cannot_read = [&] {
        return Diagnostic{shown_text(path),
                          std::string("cannot read the script: ") + std::strerror(errno)};
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return cannot_read();
    }
    // Read with the limits checked as the bytes come, so that an endless file is refused as
    // soon as its first line or its size is too long.
    std::string contents;
    std::array<char, 65536> buffer{};
    std::int64_t line_number = 1;
    std::size_t line_bytes = 0;
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        // How many more bytes are allowed. `contents` never exceeds the limit, so this cannot wrap
        // around.
        const std::size_t room = kLargestScriptBytes - contents.size();
        for (std::size_t i = 0; i < count; ++i) {
            // The byte at index `room` is the first one too many; a file of exactly the largest
            // size passes.
            if (i == room) {
                std::fclose(file);
                return at_line(path, line_number, too_large_script());
            }
            if (buffer[i] == '\n') {
                ++line_number;
                line_bytes = 0;
            } else if (++line_bytes > kLongestLineBytes) {
                std::fclose(file);
                return at_line(path, line_number, too_long_line());
            }
        }
        contents.append(buffer.data(), count);
    }
    const bool failed = std::ferror(file) != 0;
    // fclose may overwrite errno, so the value is saved here and put back for cannot_read.
    const int read_errno = errno;
    std::fclose(file);
    if (failed) {
        errno = read_errno;
        return cannot_read();
    }
    return parse_script(path, contents);
}

std::optional<std::uint32_t> parse_time_of_day(std::string_view text) {
    // With the length and the separators fixed, the four pairs of digits can only be at 0, 3, 6
    // and 9.
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') {
        return std::nullopt;
    }
    const std::optional<int> hours = two_digits(text, 0);
    const std::optional<int> minutes = two_digits(text, 3);
    const std::optional<int> seconds = two_digits(text, 6);
    const std::optional<int> hundredths = two_digits(text, 9);
    if (!hours || !minutes || !seconds || !hundredths || *hours > 23 || *minutes > 59 ||
        *seconds > 59) {
        return std::nullopt;
    }
    // 12:34:56.78 gives ((12 * 60 + 34) * 60 + 56) * 100 + 78 = 4529678. The largest result is
    // 8639999, for 23:59:59.99.
    return static_cast<std::uint32_t>(((*hours * 60 + *minutes) * 60 + *seconds) * 100 +
                                      *hundredths);
}

std::string format_time_of_day(std::uint32_t hundredths) {
    std::array<char, 16> text{};
    // The reverse of parse_time_of_day: 4529678 / 360000 gives 12 hours, and the other parts are
    // remainders in the same way. Hours wrap at 24, so 8640000 is shown as 00:00:00.00.
    std::snprintf(text.data(), text.size(), "%02u:%02u:%02u.%02u", hundredths / 360000 % 24,
                  hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100);
    return text.data();
}

}  // namespace quinzelot
