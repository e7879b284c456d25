#include "game/target_field.h"

namespace quinzelot {
namespace {

// round_to_integer(next_random() x scale + offset), exact in double precision.
std::int16_t random_in_range(Pc& pc, double scale, double offset) {
    return pc.numbers.round_to_integer(static_cast<double>(pc.numbers.next_random()) * scale +
                                       offset);
}

void place_target(Pc& pc, const GameState& game) {
    const Point centre{game.target_x, game.target_y};
    const auto position_sum = static_cast<std::int16_t>(game.target_y + game.target_x + 90);
    const std::int16_t chirp_hz = pc.numbers.round_to_integer(
        pc.numbers.floor_real(pc.numbers.integer_to_real(position_sum)) * 3.0);
    pc.tones.play_tone(chirp_hz, 0.1F);
    const auto radius = static_cast<float>(
        pc.numbers.integer_to_real(static_cast<std::int16_t>(18 - game.target_colour)));
    pc.shapes.draw_circle(centre, radius, game.target_colour);
    pc.shapes.fill_area(centre, game.target_colour, game.target_colour);
    // The outline again in the background colour: the ring that separates this target from
    // every later one and keeps the erasing fill of a hit inside its piece.
    pc.shapes.draw_circle(centre, radius, 0);
}

}  // namespace

void place_targets(Pc& pc, GameState& game) {
    const std::int16_t attempts = game.target_count;
    for (std::int16_t attempt = 1; attempt <= attempts; ++attempt) {
        // Three draws per attempt, whether or not it places a target.
        game.target_x = random_in_range(pc, 300.0, 10.0);
        game.target_y = random_in_range(pc, 150.0, 10.0);
        game.target_colour = random_in_range(pc, 13.0, 2.0);
        if (pc.graphics.read_pixel(game.target_x, game.target_y) != 0) {
            continue;  // the centre already lies on a target
        }
        place_target(pc, game);
    }
}

}  // namespace quinzelot
