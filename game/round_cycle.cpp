#include "game/round_cycle.h"

#include "game/play_loop.h"
#include "game/target_field.h"
#include "services/strings.h"

namespace quinzelot {
namespace {

bool is(std::string_view a, std::string_view b) {
    return compare_strings(a, b) == std::strong_ordering::equal;
}

void wait_for_start_click(Pc& pc, GameState& game) {
    // The first call is function 0 (the registers are all zero), whose button count is tested
    // like a button state; every later call is function 3.
    do {
        game.start_wait_interrupt = 0x33;
        pc.interrupts.call_interrupt(game.start_wait_interrupt, game.in_regs, game.out_regs);
        game.in_regs.ax = 3;
    } while (game.out_regs.bx != 1);
}

void start_round(Pc& pc, GameState& game) {
    pc.text.clear_screen();
    game.score = 0;
    const auto product = static_cast<std::int16_t>(50 * game.difficulty);
    game.target_count = pc.numbers.round_to_integer(
        260.0 - pc.numbers.floor_real(pc.numbers.integer_to_real(product)));
    place_targets(pc, game);
    play_round(pc, game);
}

void wait_for_key(Pc& pc) {
    while (is(pc.keyboard.poll_key(), "")) {
    }
}

void show_round_result(Pc& pc, GameState& game) {
    pc.text.locate_cursor(10, 11);
    pc.text.print_text("Die Zeit ist um...", LineEnd::yes);
    pc.clock.sleep_seconds(2);
    pc.text.locate_cursor(10, 11);
    pc.text.print_text("   Punkte:", LineEnd::no);
    pc.text.print_number(game.score, LineEnd::no);
    // The blanks cover what the shorter score line leaves of the time-up message.
    pc.text.print_text("      ", LineEnd::yes);
    if (game.high_score < game.score) {
        game.high_score = game.score;
    }
    wait_for_key(pc);
    pc.text.locate_cursor(10, 11);
    pc.text.print_text("Highscore:", LineEnd::no);
    pc.text.print_number(game.high_score, LineEnd::no);
    pc.text.print_text("   ", LineEnd::yes);
    wait_for_key(pc);
}

void busy_pause(Pc& pc, GameState& game) {
    for (game.pause_counter = 1.0F;
         pc.numbers.compare_reals(static_cast<double>(game.pause_counter), 1500.0) !=
         Comparison::greater;
         game.pause_counter += 1.0F) {
    }
}

// Returns on "j" or "J"; ends the program on "n" or "N".
void ask_play_again(Pc& pc, GameState& game) {
    pc.text.clear_screen();
    pc.text.locate_cursor(10, 1);
    pc.text.print_text("Nochmal spielen<J/N>?", LineEnd::yes);
    while (true) {
        assign_string(game.answer, pc.keyboard.poll_key());
        // Every key shows for a moment at column 23, control codes acting as they print.
        pc.text.locate_cursor(10, 23);
        pc.text.print_text(game.answer, LineEnd::yes);
        if (is(game.answer, "j") || is(game.answer, "J")) {
            busy_pause(pc, game);
            return;
        }
        if (is(game.answer, "n") || is(game.answer, "N")) {
            busy_pause(pc, game);
            pc.text.clear_screen();
            pc.frame.end_program();
        }
        pc.text.locate_cursor(10, 23);
        pc.text.print_text(" ", LineEnd::yes);
    }
}

}  // namespace

void round_cycle(Pc& pc, GameState& game) {
    wait_for_start_click(pc, game);
    pc.text.clear_screen();
    build_gun_sprite(pc, game);
    while (true) {
        start_round(pc, game);
        show_round_result(pc, game);
        ask_play_again(pc, game);
    }
}

}  // namespace quinzelot
