/*
 * Converts whole typed lines to 16-bit integers and compares both the outcome and the value.
 * Tables of lines go through one shared loop, each covering a group of rules: decimal forms,
 * rounding, radix forms, junk, type marks and very long numbers. The tables together also fix
 * which outcome wins when a line breaks two rules at once.
 */
#include "services/line_conversion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quinzelot {
namespace {

using Outcome = LineConversion::Outcome;

}  // namespace

// Found by gtest through argument-dependent lookup, so failures name the outcome.
void PrintTo(const LineConversion& conversion, std::ostream* out);
// The outcome's number indexes the names, so the strings must stand in the order of the
// enumerators. An outcome numbered above 3 would read past the end of the array.
void PrintTo(const LineConversion& conversion, std::ostream* out) {
    static const char* const names[] = {"value", "redo", "overflow", "type mismatch"};
    *out << names[static_cast<int>(conversion.outcome)] << ' ' << conversion.value;
}

namespace {

struct Case {
    std::string line;
    LineConversion expected;
};

LineConversion value(std::int16_t v) {
    return {Outcome::value, v};
}
// The three failures are expected to carry 0 as their value, so a number left over from a rejected
// line would not match.
const LineConversion kRedo{Outcome::redo, 0};
const LineConversion kOverflow{Outcome::overflow, 0};
const LineConversion kTypeMismatch{Outcome::type_mismatch, 0};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing line of a table.
void expect_conversions(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(convert_line(c.line), c.expected) << "line \"" << c.line << "\"";
    }
}

TEST(ConvertLine, DecimalFormsBlanksAndSigns) {
    // Blanks, tabs and line ends vanish even between digits, so "3 4" is 34. E and D both start an
    // exponent, and an exponent without digits counts as 0. 12345E-2 is 123.45 and rounds to 123.
    // Lines without a digit, such as "-" or ".", are 0 and not an error.
    expect_conversions({
        {" 3 ", value(3)},        {"+3", value(3)},
        {"3", value(3)},          {"-3", value(-3)},
        {"- 3", value(-3)},       {"3 4", value(34)},
        {"3\t4\n", value(34)},    {"3\r4", value(34)},
        {"\t\n 7", value(7)},     {"", value(0)},
        {"   ", value(0)},        {"-", value(0)},
        {".", value(0)},          {"-0", value(0)},
        {"007", value(7)},        {"-32768", value(-32768)},
        {"32767", value(32767)},  {"1E2", value(100)},
        {"1e+2", value(100)},     {"1D2", value(100)},
        {"12345E-2", value(123)}, {"1 E 2", value(100)},
        {"1E", value(1)},         {"0.0005E4", value(5)},
    });
}

TEST(ConvertLine, RoundsHalvesToEvenExactly) {
    // The digits must be judged as text: 2.50000000000000000000001 would become exactly 2.5 as a
    // double and round to 2 instead of 3. The range applies after rounding, so -32768.5 still fits
    // because it goes to the even -32768.
    expect_conversions({
        {"3.5", value(4)},
        {"2.5", value(2)},
        {"3.7", value(4)},
        {"-2.5", value(-2)},
        {"-3.5", value(-4)},
        {"0.5", value(0)},
        {"1.5", value(2)},
        {"0.49999999999999999999999", value(0)},
        {"2.50000000000000000000001", value(3)},
        {"25E-1", value(2)},
        {"32767.4", value(32767)},
        {"32766.5", value(32766)},
        {"-32768.5", value(-32768)},
        {"-32767.5", value(-32768)},
        {"1.00", value(1)},
        {"3.5!", value(4)},
        {"3.5#", value(4)},
    });
}

TEST(ConvertLine, RadixForms) {
    // The digits are read as 16 bits and taken as signed, so &HFFFF is -1 and &H10000 no longer
    // fits. A bare & means octal: &17 is 8 + 7 = 15. Leading zeros do not count towards the size.
    // Unlike in decimal numbers, a blank after the H is rejected.
    expect_conversions({
        {"&H3", value(3)},
        {"&h1f", value(31)},
        {"&HFFFF", value(-1)},
        {"&H8000", value(-32768)},
        {"&H7FFF", value(32767)},
        {"&H10000", kOverflow},
        {"&O17", value(15)},
        {"&o177777", value(-1)},
        {"&17", value(15)},
        {"&200000", kOverflow},
        {"&H", value(0)},
        {"&", value(0)},
        {"  &H3  ", value(3)},
        {"&HFFFF%", value(-1)},
        {"&H3#", value(3)},
        {"&H000000000000000000000000001", value(1)},
        {"&8", kRedo},
        {"&O8", kRedo},
        {"&HG", kRedo},
        {"&H 3", kRedo},
    });
}

TEST(ConvertLine, TrailingJunkAsksForARedo) {
    // Junk outranks range: 40000x asks for a redo, although 40000 alone overflows. Nothing but
    // blanks may follow a type mark, and a zero byte counts as junk too.
    expect_conversions({
        {"abc", kRedo},
        {"3,4", kRedo},
        {"3x", kRedo},
        {"3.5.2", kRedo},
        {"+-3", kRedo},
        {"3%%", kRedo},
        {"3% 4", kRedo},
        {std::string("3\0", 2), kRedo},
        {"40000x", kRedo},
        {"&H10000x", kRedo},
    });
}

TEST(ConvertLine, OverflowAndTypeMismatch) {
    // The marks % and & demand a number without point or exponent, so 3.% and 1E2% fail although
    // their values are whole. 40000% is a type mismatch, while 40000& is accepted as a number and
    // then overflows the 16-bit result.
    expect_conversions({
        {"40000", kOverflow},       {"32768", kOverflow},   {"-32769", kOverflow},
        {"1E5", kOverflow},         {"32767.5", kOverflow}, {"-32768.6", kOverflow},
        {"99999.9", kOverflow},     {"40000&", kOverflow},  {"40000!", kOverflow},
        {"3.5%", kTypeMismatch},    {"3%", value(3)},       {"3 %", value(3)},
        {"1E2%", kTypeMismatch},    {"3.%", kTypeMismatch}, {"40000%", kTypeMismatch},
        {"-32768%", value(-32768)}, {"3&", value(3)},       {"3.5&", kTypeMismatch},
        {"1E2&", kTypeMismatch},
    });
}

TEST(ConvertLine, StaysExactOnLongAndHugeNumbers) {
    // The 250 zeros push the digits far from the point and the exponent brings them back. With
    // 15E251 the value is 15 * 10^-252 * 10^251 = 1.5, which rounds to 2; 25E251 gives 2.5 and
    // also 2, and 251E251 gives 2.51 and so 3. Dropping far digits or capping the exponent early
    // would change these results.
    const std::string zeros(250, '0');
    expect_conversions({
        {"1E99999", kOverflow},
        {"1E99999999999999999999999999", kOverflow},
        {"1E-99999999999999999999999999", value(0)},
        {"0E99999", value(0)},
        {"0." + zeros + "1E300", kOverflow},
        {"0." + zeros + "1E250", value(0)},
        {"0." + zeros + "5E250", value(0)},
        {"0." + zeros + "15E251", value(2)},
        {"0." + zeros + "25E251", value(2)},
        {"0." + zeros + "251E251", value(3)},
        {zeros + "5", value(5)},
        {"1" + zeros + "E-250", value(1)},
        {"3" + zeros + "E-250", value(3)},
        {"32767" + zeros + "E-250", value(32767)},
        {"327675" + zeros + "E-251", kOverflow},
        {"12" + std::string(200, '9'), kOverflow},
        {"&H" + std::string(250, 'F'), kOverflow},
        {"&H" + std::string(250, '0') + "FFFF", value(-1)},
        {std::string(255, '9'), kOverflow},
        {std::string(255, '.'), kRedo},
    });
}

}  // namespace
}  // namespace quinzelot
