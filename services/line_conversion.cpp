#include "services/line_conversion.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quinzelot {

namespace {

using Outcome = LineConversion::Outcome;

enum class Suffix { none, integer, long_integer, single, double_precision };

// A decimal number held exactly: value = 0.d1d2d3... x 10^point_position, with the significant
// digits free of leading and trailing zeros (none at all for zero). No floating point is
// involved, so halves such as 2.5 or 32767.5 are decided exactly.
struct DecimalNumber {
    bool negative = false;
    std::string digits;
    std::int64_t point_position = 0;
    bool has_point = false;
    bool has_exponent = false;
};

// Exponents beyond this put every nonzero number far outside the 16-bit range or below one
// half, so larger ones need not be told apart; the clamp keeps the arithmetic bounded.
constexpr std::int64_t kExponentLimit = 100000;
// The magnitudes a 16-bit integer takes: 32767 up, 32768 down.
constexpr std::uint32_t kLargestPositive = 32767;
constexpr std::uint32_t kLargestNegativeMagnitude = 32768;

bool is_line_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool is_number_blank(char c) {
    return is_line_blank(c) || c == '\r';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<unsigned> digit_value(char c, unsigned radix) {
    unsigned value = 0;
    if (is_digit(c)) {
        value = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<unsigned>(c - 'a' + 10);
    } else {
        return std::nullopt;
    }
    if (value >= radix) {
        return std::nullopt;
    }
    return value;
}

// Reads the line from left to right; `peek` is '\0' at its end (a NUL inside the line is not a
// character any number takes, so it ends up as trailing junk either way).
class LineReader {
  public:
    explicit LineReader(std::string_view line) : m_line(line) {}

    char peek() const { return m_position < m_line.size() ? m_line[m_position] : '\0'; }
    bool at_end() const { return m_position >= m_line.size(); }
    void advance() { ++m_position; }

    void skip_line_blanks() {
        while (!at_end() && is_line_blank(peek())) {
            advance();
        }
    }
    // Inside a decimal number carriage returns are skipped too.
    char peek_in_number() {
        while (!at_end() && is_number_blank(peek())) {
            advance();
        }
        return peek();
    }

  private:
    std::string_view m_line;
    std::size_t m_position = 0;
};

void add_digit(DecimalNumber& number, char digit, bool in_fraction) {
    if (number.digits.empty() && digit == '0') {
        // A leading zero of the fraction moves the first significant digit one place down.
        if (in_fraction) {
            --number.point_position;
        }
        return;
    }
    number.digits.push_back(digit);
    if (!in_fraction) {
        ++number.point_position;
    }
}

std::int64_t read_exponent(LineReader& reader) {
    bool negative = false;
    const char sign = reader.peek_in_number();
    if (sign == '+' || sign == '-') {
        negative = sign == '-';
        reader.advance();
    }
    std::int64_t exponent = 0;
    while (is_digit(reader.peek_in_number())) {
        if (exponent < kExponentLimit) {
            exponent = exponent * 10 + (reader.peek() - '0');
        }
        reader.advance();
    }
    return negative ? -exponent : exponent;
}

DecimalNumber read_decimal(LineReader& reader) {
    DecimalNumber number;
    const char sign = reader.peek_in_number();
    if (sign == '+' || sign == '-') {
        number.negative = sign == '-';
        reader.advance();
    }
    for (char c = reader.peek_in_number();; c = reader.peek_in_number()) {
        if (is_digit(c)) {
            add_digit(number, c, number.has_point);
        } else if (c == '.' && !number.has_point) {
            number.has_point = true;
        } else {
            break;
        }
        reader.advance();
    }
    const char letter = reader.peek_in_number();
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        reader.advance();
        number.has_exponent = true;
        number.point_position += read_exponent(reader);
    }
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
    }
    return number;
}

// The number rounded to the nearest integer, halves to even, as a magnitude; nullopt when it
// is certainly beyond every 16-bit magnitude.
std::optional<std::uint32_t> rounded_magnitude(const DecimalNumber& number) {
    if (number.digits.empty()) {
        return 0;
    }
    // At least 100000: out of range, however many digits follow.
    if (number.point_position > 5) {
        return std::nullopt;
    }
    std::uint32_t whole = 0;
    for (std::int64_t i = 0; i < number.point_position; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const char digit = index < number.digits.size() ? number.digits[index] : '0';
        whole = whole * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    // Compare the fraction with one half. Below 0.1 it is less; otherwise its first digit
    // decides, and a first digit 5 is an exact half only when nothing follows it.
    bool above_half = false;
    bool exactly_half = false;
    if (number.point_position >= 0) {
        const auto first = static_cast<std::size_t>(number.point_position);
        if (first < number.digits.size()) {
            const char digit = number.digits[first];
            above_half = digit > '5' || (digit == '5' && first + 1 < number.digits.size());
            exactly_half = digit == '5' && first + 1 == number.digits.size();
        }
    }
    if (above_half || (exactly_half && whole % 2 != 0)) {
        ++whole;
    }
    return whole;
}

Suffix read_suffix(LineReader& reader) {
    Suffix suffix = Suffix::none;
    switch (reader.peek()) {
        case '%':
            suffix = Suffix::integer;
            break;
        case '&':
            suffix = Suffix::long_integer;
            break;
        case '!':
            suffix = Suffix::single;
            break;
        case '#':
            suffix = Suffix::double_precision;
            break;
        default:
            return Suffix::none;
    }
    reader.advance();
    return suffix;
}

// The digits after "&H", "&O" or "&": a 16-bit pattern, or nullopt when it takes more bits.
std::optional<std::uint16_t> read_radix_digits(LineReader& reader, unsigned radix) {
    std::uint32_t value = 0;
    bool too_large = false;
    while (const std::optional<unsigned> digit = digit_value(reader.peek(), radix)) {
        if (!too_large) {
            value = value * radix + *digit;
            too_large = value > 0xFFFF;
        }
        reader.advance();
    }
    if (too_large) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// The rest of the line after the number: an optional suffix and blanks, or nullopt when
// anything else is there.
std::optional<Suffix> read_line_end(LineReader& reader) {
    const Suffix suffix = read_suffix(reader);
    reader.skip_line_blanks();
    if (!reader.at_end()) {
        return std::nullopt;
    }
    return suffix;
}

LineConversion convert_radix(LineReader& reader) {
    reader.advance();  // '&'
    unsigned radix = 8;
    const char letter = reader.peek();
    if (letter == 'H' || letter == 'h') {
        radix = 16;
        reader.advance();
    } else if (letter == 'O' || letter == 'o') {
        reader.advance();
    }
    const std::optional<std::uint16_t> pattern = read_radix_digits(reader, radix);
    // Any suffix fits a 16-bit pattern, so only the shape of the line's end matters here.
    if (!read_line_end(reader)) {
        return {Outcome::redo, 0};
    }
    if (!pattern) {
        return {Outcome::overflow, 0};
    }
    // Two's complement: FFFFh is -1, 8000h is -32768.
    return {Outcome::value, static_cast<std::int16_t>(*pattern)};
}

LineConversion convert_decimal(LineReader& reader) {
    const DecimalNumber number = read_decimal(reader);
    const std::optional<Suffix> line_end = read_line_end(reader);
    if (!line_end) {
        return {Outcome::redo, 0};
    }
    const Suffix suffix = *line_end;
    const bool is_whole_literal = !number.has_point && !number.has_exponent;
    if ((suffix == Suffix::integer || suffix == Suffix::long_integer) && !is_whole_literal) {
        return {Outcome::type_mismatch, 0};
    }
    const std::optional<std::uint32_t> magnitude = rounded_magnitude(number);
    const std::uint32_t limit = number.negative ? kLargestNegativeMagnitude : kLargestPositive;
    if (!magnitude || *magnitude > limit) {
        // A whole literal with "%" names an integer that does not exist.
        return {suffix == Suffix::integer ? Outcome::type_mismatch : Outcome::overflow, 0};
    }
    const auto value = static_cast<std::int32_t>(*magnitude);
    return {Outcome::value, static_cast<std::int16_t>(number.negative ? -value : value)};
}

}  // namespace

LineConversion convert_line(std::string_view line) {
    LineReader reader(line);
    reader.skip_line_blanks();
    if (reader.peek() == '&') {
        return convert_radix(reader);
    }
    return convert_decimal(reader);
}

}  // namespace quinzelot
