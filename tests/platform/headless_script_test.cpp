/*
 * Parses short scripts from memory and checks the commands, key events and messages that come out.
 * Most tests go through parse to a ScriptOutcome, whose error is empty on success, and then read
 * its lines as variants; keys_of turns a key or type line into a flat list of events for
 * comparison. The wait tests call parse_wait_clocks directly, which gives either a value or a
 * diagnostic. Modifiers pressed on one line stay held for later lines, so the order of lines in a
 * script matters to the events it yields.
 */
#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include "platform/host/pc_keyboard.h"
#include "support/parsed_script.h"

namespace quinzelot {
namespace {

using ScriptOutcome = testing::ParsedScript;

// The key events of a line: those of a `key`, `press` or `release`, or those a `type` gives.
std::vector<KeyEvent> keys_of(const ScriptOutcome& outcome, std::size_t line = 0) {
    // The index counts commands from 0, not lines of text, and at() throws when there is no such
    // command.
    const ScriptCommand& command = outcome.script.lines.at(line).command;
    if (const auto* type = std::get_if<TypeCommand>(&command)) {
        std::vector<KeyEvent> events;
        // Each character gives two events, its press at an even index and its release at the odd
        // index after it.
        for (std::size_t i = 0; i < 2 * type->characters->size(); ++i) {
            events.push_back(typed_event(*type, i));
        }
        return events;
    }
    // std::get throws if the line is neither a type nor a key command, so a wrong index fails the
    // test instead of returning no events.
    const std::span<const KeyEvent> events =
        outcome.script.events_of(std::get<KeysCommand>(command));
    // Copies the events out of the script, so the result stays valid after a temporary outcome is
    // gone, as in keys_of(parse(line)).
    return {events.begin(), events.end()};
}

// The name given here is the prefix of the messages expected below, as in "s.txt:1: ".
ScriptOutcome parse(std::string_view text) {
    return testing::parsed("s.txt", text);
}

TEST(HeadlessScript, WaitRoundsMillisecondsToTheNearestClock) {
    struct Case {
        std::string_view text;
        MachineTime clocks;
    };
    // A millisecond is 1193.18 clocks, so 0.5 gives 596.59 and rounds to 597. The longest wait is
    // a day, 86400 * 1193180 = 103090752000 clocks, and that limit itself is still accepted in
    // either unit.
    const Case cases[] = {
        {"0", 0},
        {"1", 1193},        // 1193.18
        {"1000", 1193180},  // one second exactly
        {"0.5", 597},       // 596.59
        {".5", 597},
        {"2.", 2386},        // 2386.36
        {"0.000419", 0},     // 0.49996 clocks
        {"0.000420", 1},     // 0.50114 clocks
        {"0.00041905", 1},   // 0.5000019 clocks: every digit counts
        {"000250", 298295},  // 298295.0 exactly
        {"2048clk", 2048},
        {"0clk", 0},
        {"007clk", 7},
        {"103090752000clk", kLongestWaitClocks},
        {"86400000", kLongestWaitClocks},  // a day
    };
    for (const Case& c : cases) {
        const auto clocks = parse_wait_clocks(c.text);
        // Stops the test before value() is asked of a result that holds a diagnostic instead.
        ASSERT_TRUE(clocks.ok()) << c.text;
        EXPECT_EQ(clocks.value(), c.clocks) << c.text;
    }
}

TEST(HeadlessScript, WaitRoundsAnExactHalfUpAndKeepsEveryDigitOfLargeValues) {
    struct Case {
        std::string_view text;
        MachineTime clocks;
    };
    // The case 75 tells rounding half up from rounding half to even: 89488.5 must become 89489,
    // where the even neighbour would be 89488. An hour is 4295448000 clocks, already more than 32
    // bits hold, and the small fractions after it must still decide the last clock.
    const Case cases[] = {
        {"25", 29830},                   // 29829.5 exactly
        {"75", 89489},                   // 89488.5 exactly
        {"3600000", 4295448000u},        // one hour
        {"3600000.0004", 4295448000u},   // .477 of a clock over
        {"3600000.00042", 4295448001u},  // .501 of a clock over
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_wait_clocks(c.text).value(), c.clocks) << c.text;
    }
}

TEST(HeadlessScript, WaitRejectsWhatIsNoTimeOrTooLong) {
    // Signs, exponents, a decimal comma, a second point and a bare unit are all refused. A
    // fraction is allowed for milliseconds but not in front of clk.
    const std::string_view bad[] = {"",     "-1",  "1e3",    "1.2.3", ".",  "abc",
                                    "12ms", "clk", "1.5clk", "-5clk", "+3", "1,5"};
    for (const std::string_view text : bad) {
        const auto clocks = parse_wait_clocks(text);
        ASSERT_FALSE(clocks.ok()) << text;
        EXPECT_NE(clocks.diagnostic().problem.find("is no time"), std::string::npos) << text;
    }
    // The limit applies after rounding: 0.0005 ms is 0.597 of a clock, which rounds up to one
    // clock more than a day. The runs of digits that do not fit 64 bits must also be reported as
    // too long, not wrap round to a short wait.
    const std::string too_long[] = {"103090752001clk",        "86400000.0005",
                                    "4611686018427387904clk", "99999999999999999999999clk",
                                    "3865470566400000",       "1" + std::string(40, '0') + ".5"};
    for (const std::string& text : too_long) {
        const auto clocks = parse_wait_clocks(text);
        ASSERT_FALSE(clocks.ok()) << text;
        EXPECT_NE(clocks.diagnostic().problem.find("too long"), std::string::npos) << text;
    }
}

TEST(HeadlessScript, BadLinesNameTheFileLineAndProblem) {
    struct Case {
        std::string_view script;
        std::string_view message;
    };
    const Case cases[] = {
        {"jump 3", "s.txt:1: unknown command \"jump\""},
        {"# fine\n\nwait", "s.txt:3: wait takes one time: milliseconds, or clocks as in 2048clk"},
        {"wait 1 2", "s.txt:1: wait takes one time: milliseconds, or clocks as in 2048clk"},
        {"wait x",
         "s.txt:1: \"x\" is no time: write milliseconds (0, 250, 1.5) or clocks "
         "(2048clk)"},
        {"wait 1\nwait 103090752001clk",
         "s.txt:2: the wait is too long (a line may wait at most a day: 86400000 or "
         "103090752000clk)"},
        {"type", "s.txt:1: type needs a text to type"},
        {"type ", "s.txt:1: type needs a text to type"},
        {"type \xE2\x9C\x93", "s.txt:1: \"\xE2\x9C\x93\" is not a character of code page 437"},
        {"type a\xFF", "s.txt:1: the text to type is not valid UTF-8"},
        {"key", "s.txt:1: key takes one key name"},
        {"key Enter Enter", "s.txt:1: key takes one key name"},
        {"key Return", "s.txt:1: unknown key name \"Return\""},
        {"key F13", "s.txt:1: unknown key name \"F13\""},
        {"key Ctrl+Ctrl+C", "s.txt:1: Ctrl+ is given twice"},
        {"key Ctrl+\xE2\x9C\x93", "s.txt:1: \"\xE2\x9C\x93\" is not a character of code page 437"},
        {"key Alt+\xC3\xBC", "s.txt:1: this character has no key to hold Shift, Ctrl or Alt with"},
        {"press Ctrl+C", "s.txt:1: press and release take one key without Shift+, Ctrl+ or Alt+"},
        {"mouse 1 2", "s.txt:1: mouse takes three numbers: X Y BUTTONS"},
        {"mouse 1 2 x", "s.txt:1: mouse BUTTONS must be a whole number from 0 to 7"},
        {"mouse 1 2 8", "s.txt:1: mouse BUTTONS must be a whole number from 0 to 7"},
        {"mouse 32768 0 0", "s.txt:1: mouse X and Y must be whole numbers from -32768 to 32767"},
        {"mouse 0 1.5 0", "s.txt:1: mouse X and Y must be whole numbers from -32768 to 32767"},
        {"screenshot", "s.txt:1: screenshot needs a file name"},
        {"text   ", "s.txt:1: text needs a file name"},
        {"wait 1\r\nWAIT 1\r\n", "s.txt:2: unknown command \"WAIT\""},
    };
    for (const Case& c : cases) {
        const ScriptOutcome outcome = parse(c.script);
        EXPECT_EQ(outcome.error, c.message) << c.script;
        // One bad line empties the whole script, even when good lines precede it, as the wait 1
        // does before the wait that is too long.
        EXPECT_TRUE(outcome.script.lines.empty()) << c.script;
    }
}

TEST(HeadlessScript, GoodLinesBecomeCommandsWithTheirLineNumbers) {
    // Mixes line endings with and without a carriage return, and leaves the last line without any,
    // since each form must end a line in the same way.
    const ScriptOutcome outcome = parse(
        "\xEF\xBB\xBF# a comment after a byte order mark\r\n"
        "\r\n"
        "   \t\n"
        "wait 2048clk\r\n"
        "  mouse -3 199 5  \n"
        "screenshot shot one.png  \n"
        "text  out.txt\n"
        "wait 1.5");
    ASSERT_EQ(outcome.error, "");
    ASSERT_EQ(outcome.script.lines.size(), 5u);
    EXPECT_EQ(outcome.script.lines[0].line_number, 4);
    EXPECT_EQ(std::get<WaitCommand>(outcome.script.lines[0].command).clocks, 2048u);
    EXPECT_EQ(std::get<MouseCommand>(outcome.script.lines[1].command).state,
              (MouseState{-3, 199, 5}));
    // Blanks at the end are dropped while the one inside the name is kept, so file names need no
    // quotes.
    EXPECT_EQ(*std::get<ScreenshotCommand>(outcome.script.lines[2].command).path, "shot one.png");
    EXPECT_EQ(*std::get<TextCommand>(outcome.script.lines[3].command).path, "out.txt");
    EXPECT_EQ(outcome.script.lines[4].line_number, 8);
    // 1.5 * 1193.18 is 1789.77, which rounds to 1790.
    EXPECT_EQ(std::get<WaitCommand>(outcome.script.lines[4].command).clocks, 1790u);
}

TEST(HeadlessScript, TypeTypesEveryCharacterAfterTheOneBlankIncludingBlanks) {
    // The literal is split because a hex escape takes every hex digit that follows: the c of
    // "cken" would otherwise become part of \xBC. Of the two blanks after type, the first
    // separates and the second is typed; the blank before the line ending is typed too, but the
    // carriage return is not.
    const ScriptOutcome outcome = parse(
        "type  dr\xC3\xBC"
        "cken \r\n");
    ASSERT_EQ(outcome.error, "");
    std::vector<KeyEvent> expected;
    for (const int code :
         std::initializer_list<int>{' ', 'd', 'r', 0x81, 'c', 'k', 'e', 'n', ' '}) {
        expected.push_back(character_press(static_cast<std::uint8_t>(code)));
        expected.push_back(character_release(static_cast<std::uint8_t>(code)));
    }
    EXPECT_EQ(keys_of(outcome), expected);
    // Index 6 is the press of the fourth character, 2 * 3, which arrives as a single code page 437
    // byte.
    EXPECT_EQ(keys_of(outcome)[6].char_code, 0x81);
}

// A type line keeps its characters as the code page 437 bytes they are, a byte each, however
// long the line: its key events are made only when it runs.
TEST(HeadlessScript, TypeKeepsItsCharactersAsCodePage437Bytes) {
    // Long enough to show growth with the line, yet below the limit of 65536 bytes for a line.
    const std::string many(60000, 'x');
    const ScriptOutcome outcome = parse("type \xC3\xBC" + many + "\n");
    ASSERT_EQ(outcome.error, "");
    const auto& type = std::get<TypeCommand>(outcome.script.lines.at(0).command);
    // The two UTF-8 bytes of the first character become the one byte 0x81, so 60001 characters are
    // kept and they give 120002 events.
    EXPECT_EQ(*type.characters, "\x81" + many);
    EXPECT_EQ(keys_of(outcome).size(), 2 * type.characters->size());
}

// Whatever a script holds, a message quotes at most 80 bytes of it, cut where a character
// ends, with every control byte escaped, so that neither a huge line nor a NUL or an escape
// sequence reaches the terminal.
TEST(HeadlessScript, MessagesQuoteLittleOfTheUsersTextAndEscapeControlBytes) {
    const std::string long_word(200, 'w');
    // The limit of 80 bytes falls between the two bytes of the first umlaut, so the quote must
    // stop after the 79 letters.
    const std::string umlauts = std::string(79, 'a') + "\xC3\xBC\xC3\xBC";  // cut inside the first
    struct Case {
        std::string script;
        std::string message;
    };
    // Strings with a NUL inside are built with an explicit length, 8 and 18 bytes, because a plain
    // literal would end at the NUL and the case would test nothing. The three dots stand outside
    // the 80 quoted bytes.
    const Case cases[] = {
        {"jump\x1B[2J", "s.txt:1: unknown command \"jump\\x1B[2J\""},
        {std::string("wait 1\0x", 8),
         "s.txt:1: \"1\\x00x\" is no time: write milliseconds (0, "
         "250, 1.5) or clocks (2048clk)"},
        {long_word, "s.txt:1: unknown command \"" + std::string(80, 'w') + "...\""},
        {"key " + umlauts, "s.txt:1: unknown key name \"" + std::string(79, 'a') + "...\""},
        {std::string("screenshot a\0b.png", 18),
         "s.txt:1: the file name \"a\\x00b.png\" holds a NUL byte"},
        {"wait 1\n" + std::string(kLongestLineBytes + 1, ' '),
         "s.txt:2: the line is longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.script).error, c.message);
    }
    // A line of the longest length is a line like any other.
    EXPECT_EQ(parse(std::string(kLongestLineBytes - 6, ' ') + "wait 1").error, "");
}

TEST(HeadlessScript, KeyNamesGiveThePcKeysWithTheirModifiersAround) {
    // The second argument of key_press holds the modifiers already down at that moment, so a
    // modifier pressed first carries none.
    const KeyEvent ctrl_down = key_press(PcKey::left_ctrl, {});
    const KeyEvent ctrl_up = key_release(PcKey::left_ctrl);
    const KeyEvent shift_down = key_press(PcKey::left_shift, {});
    const KeyEvent shift_up = key_release(PcKey::left_shift);
    const KeyEvent alt_down = key_press(PcKey::left_alt, {});
    const KeyEvent alt_up = key_release(PcKey::left_alt);
    const Modifiers ctrl{.ctrl = true};
    const Modifiers shift{.shift = true};
    struct Case {
        std::string_view line;
        std::vector<KeyEvent> events;
    };
    // A character alone gives character events, and a capital A brings no Shift event with it.
    // With a modifier it becomes the press of a PC key, so Ctrl+C and Ctrl+c give the same four
    // events. Modifiers go down one by one, each press showing those before it, and come up in
    // reverse order: Shift, Ctrl, Alt, Del down, then Del, Alt, Ctrl, Shift up. press and release
    // give just their half of a stroke.
    const Case cases[] = {
        {"key Enter", {key_press(PcKey::enter, {}), key_release(PcKey::enter)}},
        {"key enter", {key_press(PcKey::enter, {}), key_release(PcKey::enter)}},
        {"key PgDn", {key_press(PcKey::page_down, {}), key_release(PcKey::page_down)}},
        {"key F12", {key_press(PcKey::f12, {}), key_release(PcKey::f12)}},
        {"key a", {character_press('a'), character_release('a')}},
        {"key A", {character_press('A'), character_release('A')}},
        {"key \xC3\xBC", {character_press(0x81), character_release(0x81)}},
        {"key Ctrl+C", {ctrl_down, key_press(PcKey::c, ctrl), key_release(PcKey::c), ctrl_up}},
        {"key Ctrl+c", {ctrl_down, key_press(PcKey::c, ctrl), key_release(PcKey::c), ctrl_up}},
        {"key Ctrl+Break",
         {ctrl_down, key_press(PcKey::pause, ctrl), key_release(PcKey::pause), ctrl_up}},
        {"key Shift+Tab",
         {shift_down, key_press(PcKey::tab, shift), key_release(PcKey::tab), shift_up}},
        {"key Ctrl+Left",
         {ctrl_down, key_press(PcKey::left, ctrl), key_release(PcKey::left), ctrl_up}},
        {"key Alt+X",
         {alt_down, key_press(PcKey::x, {.alt = true}), key_release(PcKey::x), alt_up}},
        // Ctrl++ is Ctrl with Shift and the = key: the character brings the Shift it needs.
        {"key Ctrl++",
         {shift_down, key_press(PcKey::left_ctrl, shift),
          key_press(PcKey::equals, {.shift = true, .ctrl = true}), key_release(PcKey::equals),
          key_release(PcKey::left_ctrl), shift_up}},
        {"key Shift+Ctrl+Alt+Del",
         {shift_down, key_press(PcKey::left_ctrl, shift),
          key_press(PcKey::left_alt, {.shift = true, .ctrl = true}),
          key_press(PcKey::del, {.shift = true, .ctrl = true, .alt = true}),
          key_release(PcKey::del), alt_up, ctrl_up, shift_up}},
        {"key Shift", {shift_down, shift_up}},
        {"press Shift", {shift_down}},
        {"release Ctrl", {ctrl_up}},
        {"press Pause", {key_press(PcKey::pause, {})}},
    };
    for (const Case& c : cases) {
        const ScriptOutcome outcome = parse(c.line);
        ASSERT_EQ(outcome.error, "") << c.line;
        EXPECT_EQ(keys_of(outcome), c.events) << c.line;
    }
    // The codes the BIOS stores for the contract's examples.
    const auto stored = [](std::string_view line, std::size_t index) {
        // Index 1 is the key itself in the lines below, since event 0 is the modifier going down.
        const KeyEvent event = keys_of(parse(line)).at(index);
        return std::pair<int, int>(event.char_code, event.scan_code);
    };
    // Ctrl with a letter stores the letter's place in the alphabet, so C gives 3 beside its usual
    // scan code 0x2E.
    EXPECT_EQ(stored("key Ctrl+C", 1), (std::pair<int, int>(3, 0x2E)));
    EXPECT_EQ(stored("key Ctrl+Break", 1), (std::pair<int, int>(0, 0)));
    // Alt leaves no character, so a program can tell this key by its scan code alone.
    EXPECT_EQ(stored("key Alt+X", 1), (std::pair<int, int>(0, 0x2D)));
    EXPECT_EQ(stored("key Shift+Tab", 1), (std::pair<int, int>(0, 0x0F)));
    EXPECT_EQ(stored("key Ctrl+Left", 1), (std::pair<int, int>(0xE0, 0x73)));
}

TEST(HeadlessScript, KeysStrokedWhileAModifierIsPressedCombineWithIt) {
    const ScriptOutcome outcome = parse("press Ctrl\nkey c\nkey Ctrl+Home\nrelease Ctrl\nkey c");
    ASSERT_EQ(outcome.error, "");
    const Modifiers ctrl{.ctrl = true};
    // Two events and not four: Ctrl is held from the line before, so the stroke neither presses
    // nor releases it.
    EXPECT_EQ(keys_of(outcome, 1),
              (std::vector<KeyEvent>{key_press(PcKey::c, ctrl), key_release(PcKey::c)}));
    // Ctrl is already down: no second press, and it stays down.
    EXPECT_EQ(keys_of(outcome, 2),
              (std::vector<KeyEvent>{key_press(PcKey::home, ctrl), key_release(PcKey::home)}));
    // Once Ctrl is released, the same text gives plain character events again, which shows that
    // nothing held is left over.
    EXPECT_EQ(keys_of(outcome, 4),
              (std::vector<KeyEvent>{character_press('c'), character_release('c')}));
}

}  // namespace
}  // namespace quinzelot
