// The program as a player meets it, measured from outside in a real X server: input injected
// with XTest, the picture read back from the X framebuffer. Nothing here asserts a time.
//
//   quinzelot_window_latency_bench pointer [--moves N] [--still-ms MS] [--log FILE] -- PROGRAM ARGS
//       XTest pointer move -> gun in X framebuffer, in play at difficulty 1.
//   quinzelot_window_latency_bench startup [--runs N] [--cold] [--log FILE] -- PROGRAM ARGS
//       exec -> window mapped, and exec -> the difficulty prompt's pixels in X framebuffer;
//       --cold drops the page cache before each run (root only; it slows every process on the
//       machine for a moment). The runs follow one start that is not counted, as a player's
//       follow earlier ones (the window keeps its caches).
//       --evict FILE instead evicts from the page cache only the files FILE names (one a line;
//       files mapped by running processes stay, as they do with --cold), so that the other
//       processes on the machine do not all read theirs again and compete for the disk.
//       --as-user NAME (as root) runs the program as that user, in its home.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/option_values.h"
#include "bench/x11/latency_figures.h"
#include "bench/x11/launched_program.h"
#include "bench/x11/x_client.h"

namespace quinzelot::x11_bench {
namespace {

constexpr std::string_view kUsage =
    "usage: quinzelot_window_latency_bench pointer|startup [--moves N] [--still-ms MS] "
    "[--runs N] [--cold | --evict FILE] [--as-user NAME] [--log FILE] -- PROGRAM [ARGUMENT]...";

struct Options {
    std::string mode;
    int moves = 200;
    int still_ms = 4;
    int runs = 10;
    bool cold = false;
    std::optional<RunAs> user;
    std::string evict_list;
    std::string log_path;
    std::vector<std::string> command;
};

// The options, or nullopt with `error` naming what is wrong.
std::optional<Options> parse(const std::vector<std::string_view>& arguments, std::string& error) {
    Options options;
    if (arguments.empty() || (arguments[0] != "pointer" && arguments[0] != "startup")) {
        error = "the first argument is the mode: pointer or startup";
        return std::nullopt;
    }
    options.mode = arguments[0];
    std::size_t at = 1;
    for (; at < arguments.size() && arguments[at] != "--"; ++at) {
        const std::string_view name = arguments[at];
        if (name == "--cold") {
            options.cold = true;
            continue;
        }
        if (at + 1 >= arguments.size()) {
            error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        const std::string_view value = arguments[++at];
        if (name == "--log") {
            options.log_path = value;
            continue;
        }
        if (name == "--evict") {
            options.evict_list = value;
            continue;
        }
        if (name == "--as-user") {
            options.user = user_called(std::string(value));
            if (!options.user) {
                error = "no user " + std::string(value);
                return std::nullopt;
            }
            continue;
        }
        int* number = name == "--moves"      ? &options.moves
                      : name == "--still-ms" ? &options.still_ms
                      : name == "--runs"     ? &options.runs
                                             : nullptr;
        const std::optional<int> parsed = whole_number(value, 0, std::numeric_limits<int>::max());
        if (number == nullptr || !parsed) {
            error = number == nullptr
                        ? "unknown option " + std::string(name)
                        : std::string(name) + " takes a whole number, not " + std::string(value);
            return std::nullopt;
        }
        *number = *parsed;
    }
    for (++at; at < arguments.size(); ++at) {
        options.command.emplace_back(arguments[at]);
    }
    if (options.user && options.mode != "startup") {
        error = "--as-user is an option of startup";
        return std::nullopt;
    }
    if (options.command.empty()) {
        error = "no program to run after --";
        return std::nullopt;
    }
    return options;
}

// The game's picture in a window: 4:3, centred, with black bars where the window's shape differs.
RootRect picture_in(const RootRect& area) {
    RootRect picture = area;
    if (area.width * 3 > area.height * 4) {
        picture.width = area.height * 4 / 3;
    } else {
        picture.height = area.width * 3 / 4;
    }
    picture.x += (area.width - picture.width) / 2;
    picture.y += (area.height - picture.height) / 2;
    return picture;
}

// The two images the picture shows: the text screen and the pixel screen.
struct Image {
    int width = 0;
    int height = 0;
};
constexpr Image kTextImage{640, 200};
constexpr Image kPixelImage{320, 200};

// The band of the root window that shows image rows [first, first + count).
RootRect rows_of(const RootRect& picture, Image image, int first, int count) {
    const int top = picture.y + first * picture.height / image.height;
    const int bottom = picture.y + (first + count) * picture.height / image.height;
    return RootRect{picture.x, top, picture.width, bottom - top};
}

int centre_x(const RootRect& picture, Image image, int column) {
    return picture.x + (2 * column + 1) * picture.width / (2 * image.width);
}

int centre_y(const RootRect& picture, Image image, int row) {
    return picture.y + (2 * row + 1) * picture.height / (2 * image.height);
}

// The image pixel's colour at its centre, from `pixels` read over a band that holds it.
Rgb image_pixel(const Pixels& pixels, const RootRect& picture, Image image, int column, int row) {
    return pixels.at(centre_x(picture, image, column) - pixels.rect.x,
                     centre_y(picture, image, row) - pixels.rect.y);
}

bool is_white(Rgb rgb) {
    return rgb.r > 200 && rgb.g > 200 && rgb.b > 200;
}

// The palette's light magenta (the prompt) and yellow (the title), at the centre of a pixel.
bool is_light_magenta(Rgb rgb) {
    return rgb.r > 200 && rgb.g > 60 && rgb.g < 110 && rgb.b > 200;
}
bool is_yellow(Rgb rgb) {
    return rgb.r > 200 && rgb.g > 200 && rgb.b > 60 && rgb.b < 110;
}

bool any_pixel(const Pixels& pixels, const std::function<bool(Rgb)>& wanted) {
    for (const Rgb& rgb : pixels.rgb) {
        if (wanted(rgb)) {
            return true;
        }
    }
    return false;
}

// The gun at `column`, in pixels read over its area: the tip above the middle of three.
bool shows_gun_at(const Pixels& area, const RootRect& picture, int column) {
    const auto white = [&](int x, int y) {
        return is_white(image_pixel(area, picture, kPixelImage, x, y));
    };
    return white(column + 1, 198) && white(column, 199) && white(column + 1, 199) &&
           white(column + 2, 199) && !white(column, 198);
}

// The part of the root window that shows the gun at `column`: small, so that each read is quick.
RootRect gun_area(const RootRect& picture, int column) {
    const RootRect rows = rows_of(picture, kPixelImage, 198, 2);
    const int left = picture.x + column * picture.width / kPixelImage.width;
    const int right = picture.x + (column + 3) * picture.width / kPixelImage.width;
    return RootRect{left, rows.y, right - left, rows.height};
}

constexpr auto kPollPause = std::chrono::microseconds(100);

// Reads `rect` until `shows` holds of it; the time of the read that showed it, or nullopt after
// `limit`. `reads` counts the reads.
std::optional<Clock::time_point> watch(XClient& x, const RootRect& rect,
                                       const std::function<bool(const Pixels&)>& shows,
                                       Clock::time_point limit, long* reads = nullptr) {
    while (Clock::now() < limit) {
        const Pixels pixels = x.read(rect);
        const auto read_at = Clock::now();
        if (reads != nullptr) {
            ++*reads;
        }
        if (shows(pixels)) {
            return read_at;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    return std::nullopt;
}

// The bench's own thread at a real-time priority where it may take one (as root), so that on a
// busy machine its reads of the framebuffer do not come late and add to the figures. The program
// it starts runs at the priority a player's would (the priority is not passed on by fork).
bool take_real_time_priority() {
    sched_param param{};
    param.sched_priority = 10;
    return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

const char* priority_text(bool real_time) {
    return real_time ? "the bench at real-time priority, the program at normal priority"
                     : "the bench and the program at normal priority";
}

std::string user_text(const Options& options) {
    return options.user ? "the program run as " + options.user->name
                        : "the program run as the bench is";
}

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string command_text(const std::vector<std::string>& command) {
    std::string text;
    for (const std::string& part : command) {
        text += (text.empty() ? "" : " ") + part;
    }
    return text;
}

// The window of a program just started, or nullopt with `error` set.
std::optional<MappedWindow> window_of(XClient& x, LaunchedProgram& program, std::string& error) {
    const std::optional<MappedWindow> mapped =
        x.wait_for_map(program.pid(), "Quinzelot", Clock::now() + std::chrono::seconds(60));
    if (!mapped) {
        error = program.running() ? "no window of the program was mapped within 60 s"
                                  : "the program ended before its window was mapped";
    }
    return mapped;
}

RootRect prompt_band(const RootRect& picture) {
    // Text row 18 of the 80 x 25 screen, in 8-pixel cells.
    return rows_of(picture, kTextImage, 17 * 8, 8);
}

const auto kShowsPrompt = [](const Pixels& pixels) { return any_pixel(pixels, is_light_magenta); };

int measure_pointer(const Options& options, XClient& x, bool real_time) {
    std::string error;
    x.watch_new_windows();
    LaunchedProgram program(options.command, options.log_path);
    const std::optional<MappedWindow> mapped = window_of(x, program, error);
    if (!mapped) {
        std::cerr << "quinzelot_window_latency_bench: " << error << "\n";
        return 1;
    }
    const RootRect picture = picture_in(x.area_of(mapped->window));
    const auto patience = [] { return Clock::now() + std::chrono::seconds(60); };
    x.focus(mapped->window);
    if (!watch(x, prompt_band(picture), kShowsPrompt, patience())) {
        std::cerr << "quinzelot_window_latency_bench: the difficulty prompt did not show\n";
        return 1;
    }
    x.type_key("1");
    x.type_key("Return");
    const RootRect title_band = rows_of(picture, kPixelImage, 5 * 8, 8);
    if (!watch(
            x, title_band, [](const Pixels& p) { return any_pixel(p, is_yellow); }, patience())) {
        std::cerr << "quinzelot_window_latency_bench: the title did not show\n";
        return 1;
    }
    int column = 100;
    const int pointer_y = centre_y(picture, kPixelImage, 100);
    x.move_pointer(centre_x(picture, kPixelImage, column), pointer_y);
    x.click_left();
    const auto gun_at = [&](int at) {
        return [&picture, at](const Pixels& area) { return shows_gun_at(area, picture, at); };
    };
    if (!watch(x, gun_area(picture, column), gun_at(column), patience())) {
        std::cerr << "quinzelot_window_latency_bench: no gun showed at column 100 after the "
                     "start click\n";
        return 1;
    }

    std::mt19937 random(15);
    // Uniform over a 60 Hz refresh: the moves fall at every phase of the frame.
    std::uniform_real_distribution<double> phase_ms(0.0, 1000.0 / 60.0);
    std::vector<double> latencies_ms;
    int lost = 0;
    int lost_in_a_row = 0;
    long reads = 0;
    double watched_ms = 0;
    for (int move = 0; move < options.moves && lost_in_a_row < 3; ++move) {
        std::this_thread::sleep_for(
            std::chrono::duration<double, std::milli>(options.still_ms + phase_ms(random)));
        int target = 10 + (move * 97) % 290;
        target += target == column ? 1 : 0;
        const auto moved_at = Clock::now();
        x.move_pointer(centre_x(picture, kPixelImage, target), pointer_y);
        const std::optional<Clock::time_point> seen =
            watch(x, gun_area(picture, target), gun_at(target), moved_at + std::chrono::seconds(1),
                  &reads);
        watched_ms += ms_between(moved_at, Clock::now());
        column = target;
        if (seen) {
            latencies_ms.push_back(ms_between(moved_at, *seen));
            lost_in_a_row = 0;
        } else {
            ++lost;
            ++lost_in_a_row;
        }
    }
    const Spread spread = spread_of(latencies_ms);
    std::printf("XTest pointer move -> gun in X framebuffer (XGetImage of the root window)\n");
    std::printf("  %s, in play at difficulty 1, the pointer still %d-%d ms before each move\n",
                command_text(options.command).c_str(), options.still_ms, options.still_ms + 17);
    std::printf("  %s\n", describe(spread).c_str());
    std::printf("  moves not seen within 1 s: %d; the framebuffer read every %.2f ms; %s\n", lost,
                reads == 0 ? 0.0 : watched_ms / static_cast<double>(reads),
                priority_text(real_time));
    std::printf("  %s\n", load_average_line().c_str());
    if (lost_in_a_row >= 3) {
        std::cerr << "quinzelot_window_latency_bench: the gun stopped following the pointer "
                     "(the round over, or the program gone)\n";
        return 1;
    }
    return 0;
}

// Drops the clean pages of the page cache, so that the next start reads its files from disk.
bool drop_page_cache() {
    sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    control << "3\n";
    control.flush();
    return static_cast<bool>(control);
}

// Evicts the pages of each file `list` names that no process has mapped; false where the list
// cannot be read.
bool evict_files(const std::string& list) {
    std::ifstream in(list);
    if (!in) {
        return false;
    }
    for (std::string file; std::getline(in, file);) {
        const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
            close(descriptor);
        }
    }
    return true;
}

// One start, timed to its window's map and to the prompt's pixels; false with `error` set.
bool time_start(const Options& options, XClient& x, double& mapped_ms, double& prompt_ms,
                std::string& error) {
    x.watch_new_windows();
    LaunchedProgram program(options.command, options.log_path, options.user);
    const std::optional<MappedWindow> mapped = window_of(x, program, error);
    if (!mapped) {
        return false;
    }
    const std::optional<Clock::time_point> prompt =
        watch(x, prompt_band(picture_in(x.area_of(mapped->window))), kShowsPrompt,
              Clock::now() + std::chrono::seconds(60));
    if (!prompt) {
        error = "the difficulty prompt did not show";
        return false;
    }
    mapped_ms = ms_between(program.started_at(), mapped->mapped_at);
    prompt_ms = ms_between(program.started_at(), *prompt);
    return true;
}

int measure_startup(const Options& options, XClient& x, bool real_time) {
    std::vector<double> mapped_ms;
    std::vector<double> prompt_ms;
    // A start before, not counted: a player has started the game before, and the window keeps
    // caches (the compose table, the list of its libraries) in a folder that is new here.
    for (int run = -1; run < options.runs; ++run) {
        if (run >= 0 && options.cold && !drop_page_cache()) {
            std::cerr << "quinzelot_window_latency_bench: cannot drop the page cache "
                         "(/proc/sys/vm/drop_caches needs root)\n";
            return 1;
        }
        if (run >= 0 && !options.evict_list.empty() && !evict_files(options.evict_list)) {
            std::cerr << "quinzelot_window_latency_bench: cannot read " << options.evict_list
                      << "\n";
            return 1;
        }
        double mapped = 0;
        double prompt = 0;
        std::string error;
        if (!time_start(options, x, mapped, prompt, error)) {
            std::cerr << "quinzelot_window_latency_bench: " << error << "\n";
            return 1;
        }
        if (run >= 0) {
            mapped_ms.push_back(mapped);
            prompt_ms.push_back(prompt);
        }
    }
    std::printf("Start-up in the window, %s, %d runs%s\n", command_text(options.command).c_str(),
                options.runs,
                options.cold                 ? ", each from a cold page cache"
                : options.evict_list.empty() ? ""
                                             : ", each with the files of a list evicted");
    std::printf("  exec -> window mapped (MapNotify): %s\n",
                describe(spread_of(mapped_ms)).c_str());
    std::printf("  exec -> prompt's pixels in X framebuffer: %s\n",
                describe(spread_of(prompt_ms)).c_str());
    std::printf("  %s, %s\n", priority_text(real_time), user_text(options).c_str());
    std::printf("  %s\n", load_average_line().c_str());
    return 0;
}

}  // namespace
}  // namespace quinzelot::x11_bench

int main(int argc, char** argv) {
    using namespace quinzelot::x11_bench;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<Options> options = parse(arguments, error);
    if (!options) {
        std::cerr << "quinzelot_window_latency_bench: " << error << "\n" << kUsage << "\n";
        return 2;
    }
    if (options->user && geteuid() != 0) {
        std::cerr << "quinzelot_window_latency_bench: --as-user needs root\n";
        return 2;
    }
    std::optional<XClient> x = XClient::connect(error);
    if (!x) {
        std::cerr << "quinzelot_window_latency_bench: " << error << "\n";
        return 1;
    }
    const bool real_time = take_real_time_priority();
    return options->mode == "pointer" ? measure_pointer(*options, *x, real_time)
                                      : measure_startup(*options, *x, real_time);
}
