#include "game/start_up.h"

#include <string_view>

#include "game/round_cycle.h"
#include "services/line_input.h"

namespace quinzelot {
namespace {

constexpr std::string_view kCredit = "Ein Spiel der Quinzelot-Werkstatt, 1992";
static_assert(kCredit.size() == 39, "the credit fills row 8 but for its last column");

void ask_difficulty(Pc& pc, GameState& game) {
    // A rejected number is asked for again at the same place, over whatever the last entry
    // left there; input that is no number is handled inside the line input itself.
    do {
        pc.text.locate_cursor(18, 16);
        pc.text.set_text_colour(13);
        game.difficulty = input_integer(pc.keyboard, pc.text, "Schwierigkeitsgrad (1 - 5): ");
    } while (game.difficulty < 1 || game.difficulty > 5);
}

void show_title(Pc& pc) {
    pc.text.set_text_colour(14);
    pc.text.locate_cursor(6, 1);
    pc.text.print_text("Quinzelot", LineEnd::yes);
    pc.text.set_text_colour(4);
    pc.text.locate_cursor(8, 1);
    pc.text.print_text(kCredit, LineEnd::yes);
    pc.text.set_text_colour(9);
    pc.text.locate_cursor(12, 1);
    pc.text.print_text("Bitte zum Start bereitmachen,", LineEnd::yes);
    pc.text.locate_cursor(14, 1);
    pc.text.print_text(
        "dann linke Maustaste dr\x81"
        "cken...",
        LineEnd::yes);
}

}  // namespace

void run_game(Pc& pc, GameState& game) {
    pc.text.clear_screen();
    ask_difficulty(pc, game);
    pc.text.set_screen_mode(7);
    pc.text.clear_screen();
    show_title(pc);
    round_cycle(pc, game);
}

}  // namespace quinzelot
