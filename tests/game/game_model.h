#pragma once

// An independent model of the game's field and shots, written from the game's rules and not from
// its code: the generator and its rounding, the squeezed midpoint circle, a plain four-neighbour
// flood fill, the centre test, and the shot climbing column by column. The tests compare the
// program's screenshots and traces with it.

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace quinzelot::model {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;

// The pixel screen as colour indices, row 0 first, and for each pixel the placement attempt
// that painted it last (-1: none), so that the pieces of one target can be told apart from
// other targets of its colour.
struct Screen {
    std::array<std::uint8_t, kWidth * kHeight> pixels{};
    std::array<std::int16_t, kWidth* kHeight> owners = blank_owners();
    int painter = -1;  // the attempt now drawing

    static bool on_screen(int x, int y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }
    int at(int x, int y) const { return on_screen(x, y) ? pixels[y * kWidth + x] : -1; }
    int owner(int x, int y) const { return on_screen(x, y) ? owners[y * kWidth + x] : -1; }
    void set(int x, int y, int colour) {
        if (on_screen(x, y)) {
            pixels[y * kWidth + x] = static_cast<std::uint8_t>(colour);
            owners[y * kWidth + x] = static_cast<std::int16_t>(painter);
        }
    }

    // Equal when the colours are: who painted them does not show.
    bool operator==(const Screen& other) const { return pixels == other.pixels; }

  private:
    static std::array<std::int16_t, kWidth * kHeight> blank_owners() {
        std::array<std::int16_t, kWidth * kHeight> blank{};
        blank.fill(-1);
        return blank;
    }
};

// The linear congruential generator: 24-bit state, fixed start.
struct Random {
    std::uint32_t state = 327680;

    double next() {
        state =
            static_cast<std::uint32_t>((std::uint64_t{state} * 16598013u + 12820163u) % 16777216u);
        return static_cast<double>(state) / 16777216.0;
    }
};

// Nearest whole number, ties to even (the default rounding mode of the host).
inline int round_even(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The vertical distance of the 213/256 aspect for a horizontal distance d, halves upward.
inline int squeezed(int d) {
    return (213 * d + 128) / 256;
}

inline void draw_circle(Screen& screen, int cx, int cy, int r, int colour) {
    int x = 0;
    int y = r;
    int e = 1 - r;
    while (true) {
        const int points[8][2] = {{cx + y, cy - squeezed(x)}, {cx - x, cy - squeezed(y)},
                                  {cx - y, cy + squeezed(x)}, {cx + x, cy + squeezed(y)},
                                  {cx + x, cy - squeezed(y)}, {cx - y, cy - squeezed(x)},
                                  {cx - x, cy + squeezed(y)}, {cx + y, cy + squeezed(x)}};
        for (const auto& point : points) {
            screen.set(point[0], point[1], colour);
        }
        if (x >= y) {
            return;
        }
        if (e >= 0) {
            e = e - 2 * y + 2;
            --y;
        }
        e = e + 2 * x + 3;
        ++x;
    }
}

// Paints every pixel joined to the start through left, right, upper and lower neighbours
// without crossing the border colour.
inline void flood_fill(Screen& screen, int x, int y, int paint, int border) {
    if (!Screen::on_screen(x, y) || screen.at(x, y) == border) {
        return;
    }
    std::vector<bool> seen(kWidth * kHeight, false);
    std::deque<std::array<int, 2>> pending{{x, y}};
    seen[y * kWidth + x] = true;
    while (!pending.empty()) {
        const auto [px, py] = pending.front();
        pending.pop_front();
        screen.set(px, py, paint);
        const int neighbours[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& n : neighbours) {
            if (Screen::on_screen(n[0], n[1]) && !seen[n[1] * kWidth + n[0]] &&
                screen.at(n[0], n[1]) != border) {
                seen[n[1] * kWidth + n[0]] = true;
                pending.push_back({n[0], n[1]});
            }
        }
    }
}

inline int divisor_of(int hz) {
    return 1193180 / hz;
}

struct Attempt {
    int x = 0;
    int y = 0;
    int colour = 0;
    bool placed = false;
    int chirp_divisor = 0;  // of the chirp a placed target sounds
};

// One round's placement attempts on `screen`, drawing from `random`.
inline std::vector<Attempt> place_targets(Screen& screen, Random& random, int attempts) {
    std::vector<Attempt> result;
    for (int i = 0; i < attempts; ++i) {
        Attempt attempt;
        attempt.x = round_even(random.next() * 300.0 + 10.0);
        attempt.y = round_even(random.next() * 150.0 + 10.0);
        attempt.colour = round_even(random.next() * 13.0 + 2.0);
        if (screen.at(attempt.x, attempt.y) == 0) {
            attempt.placed = true;
            screen.painter = i;
            attempt.chirp_divisor = divisor_of((attempt.x + attempt.y + 90) * 3);
            const int radius = 18 - attempt.colour;
            draw_circle(screen, attempt.x, attempt.y, radius, attempt.colour);
            flood_fill(screen, attempt.x, attempt.y, attempt.colour, attempt.colour);
            draw_circle(screen, attempt.x, attempt.y, radius, 0);
        }
        result.push_back(attempt);
    }
    screen.painter = -1;
    return result;
}

inline int target_count(int difficulty) {
    return 260 - 50 * difficulty;
}
inline int round_seconds(int difficulty) {
    return 34 - 6 * difficulty;
}

struct Shot {
    int column = 0;
    int target = -1;     // the attempt that painted the pixel hit
    int last_row = 1;    // the row the shot pixel reached: 1, or the row below its hit
    int hit_colour = 0;  // 0: no hit
};

// A shot from row 198 up in `column`: each row is lit, the pixel above tested, and on a colour
// above 1 the piece is erased from there; otherwise the row is dark again.
inline Shot fire(Screen& screen, int column) {
    Shot shot{column};
    for (int row = 198; row >= 1; --row) {
        screen.set(column, row, 10);
        const int above = screen.at(column, row - 1);
        if (above > 1) {
            shot.last_row = row;
            shot.hit_colour = above;
            shot.target = screen.owner(column, row - 1);
            flood_fill(screen, column, row - 1, 0, 0);
            return shot;
        }
        screen.set(column, row, 0);
    }
    return shot;
}

// The divisors of a shot's one-tick notes, row 198 first, and of its hit's two notes.
inline std::vector<int> shot_divisors(const Shot& shot) {
    std::vector<int> divisors;
    for (int row = 198; row >= shot.last_row; --row) {
        divisors.push_back(divisor_of(3 * row + 50));
    }
    return divisors;
}

// The gun as it shows between the two exclusive-or draws of an idle pass: its tip above the
// middle of its three-pixel foot, the foot on row 199.
inline void draw_gun(Screen& screen, int column) {
    screen.set(column + 1, 198, 15);
    for (int x = column; x <= column + 2; ++x) {
        screen.set(x, 199, 15);
    }
}

// The score line's cells: "Punkte:" and the number with its sign blank and trailing blank.
inline int score_line_cells(int score) {
    int digits = 1;
    for (int rest = score / 10; rest > 0; rest /= 10) {
        ++digits;
    }
    return 7 + 1 + digits + 1;
}

// Blanks the cells the score line covers; the tests compare text there through the text dump.
inline void clear_score_line(Screen& screen, int score) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8 * score_line_cells(score); ++x) {
            screen.set(x, y, 0);
        }
    }
}

}  // namespace quinzelot::model
