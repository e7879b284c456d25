#include "game/play_loop.h"

namespace quinzelot {
namespace {

constexpr std::int16_t kGunRow = 198;
constexpr std::int16_t kRightmostGunColumn = 316;
// A whole day in seconds, for a round that runs across midnight.
constexpr double kSecondsPerDay = 86400.0;

void print_score_line(Pc& pc, const GameState& game) {
    pc.text.set_text_colour(1);
    pc.text.locate_cursor(1, 1);
    pc.text.print_text("Punkte:", LineEnd::no);
    pc.text.print_number(game.score, LineEnd::yes);
}

bool round_goes_on(Pc& pc, const GameState& game) {
    double elapsed = static_cast<double>(pc.clock.seconds_since_midnight()) -
                     static_cast<double>(game.round_start);
    // The clock falls back to 0 at midnight; without this the round would never end.
    if (elapsed < 0.0) {
        elapsed += kSecondsPerDay;
    }
    const auto product = static_cast<std::int16_t>(6 * game.difficulty);
    const double round_length = 34.0 - pc.numbers.floor_real(pc.numbers.integer_to_real(product));
    return pc.numbers.compare_reals(elapsed, round_length) == Comparison::less;
}

void read_pointer(Pc& pc, GameState& game) {
    game.play_interrupt = 0x33;
    pc.interrupts.call_interrupt(game.play_interrupt, game.in_regs, game.out_regs);
    // The clamp writes back into the register block: out_regs.cx is the gun's column.
    if (game.out_regs.cx < 0) {
        game.out_regs.cx = 0;
    }
    if (game.out_regs.cx > kRightmostGunColumn) {
        game.out_regs.cx = kRightmostGunColumn;
    }
    game.in_regs.ax = 3;
}

void score_hit(Pc& pc, GameState& game, Point hit) {
    game.score = static_cast<std::int16_t>(game.score + pc.graphics.read_pixel(hit.x, hit.y));
    game.hit_value = pc.graphics.read_pixel(hit.x, hit.y);
    pc.shapes.fill_area(hit, 0, 0);
    pc.tones.play_tone(static_cast<std::int16_t>(50 * game.hit_value), 0.6F);
    pc.tones.play_tone(static_cast<std::int16_t>(100 * game.hit_value), 0.6F);
    print_score_line(pc, game);
}

// The shot climbs one row per tone tick, paced by its own one-tick tones; the pixel above it
// decides whether it hits.
void fire_shot(Pc& pc, GameState& game) {
    const std::int16_t gun_x = game.out_regs.cx;
    for (game.shot_y = kGunRow; game.shot_y >= 1; --game.shot_y) {
        pc.graphics.set_pixel({gun_x, game.shot_y}, 10);
        pc.tones.play_tone(static_cast<std::int16_t>(3 * game.shot_y + 50), 0.03F);
        const Point above{gun_x, static_cast<std::int16_t>(game.shot_y - 1)};
        if (pc.graphics.read_pixel(above.x, above.y) > 1) {
            score_hit(pc, game, above);
            return;
        }
        pc.graphics.set_pixel({gun_x, game.shot_y}, 0);
    }
}

void flash_gun(Pc& pc, GameState& game) {
    // Drawn and at once removed again: the screen is unchanged after every idle pass.
    const Point at{game.out_regs.cx, kGunRow};
    pc.graphics.put_block(at, game.gun_sprite, 0, kBlockExclusiveOr);
    pc.graphics.put_block(at, game.gun_sprite, 0, kBlockExclusiveOr);
}

}  // namespace

void build_gun_sprite(Pc& pc, GameState& game) {
    pc.graphics.set_pixel({2, 1}, 15);
    pc.graphics.draw_line({1, 2}, {3, 2}, 15, kSolidLine, kLineOnly);
    pc.graphics.get_block({1, 1}, {3, 2}, game.gun_sprite, 0);
}

void play_round(Pc& pc, GameState& game) {
    print_score_line(pc, game);
    game.round_start = pc.clock.seconds_since_midnight();
    while (round_goes_on(pc, game)) {
        read_pointer(pc, game);
        if (game.out_regs.bx == 1) {
            fire_shot(pc, game);
        } else {
            flash_gun(pc, game);
        }
    }
}

}  // namespace quinzelot
