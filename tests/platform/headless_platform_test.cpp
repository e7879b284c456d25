#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "platform/host/pc_keyboard.h"
#include "services/machine.h"
#include "support/parsed_script.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

using testing::read_file;
using testing::TempDir;

Script script_of(std::string_view text) {
    testing::ParsedScript outcome = testing::parsed("s", text);
    EXPECT_EQ(outcome.error, "");
    return std::move(outcome.script);
}

// When a key event reached the machine: time, make code, press or release.
using Seen = std::tuple<MachineTime, int, bool>;

// Lets machine time run with nothing to do until the platform ends the run.
int wait_for_the_end(Machine& machine) {
    try {
        machine.wait_until([] { return false; });
    } catch (const HostStop& stop) {
        return stop.exit_status;
    }
    ADD_FAILURE() << "the run did not end";
    return -1;
}

TEST(HeadlessPlatform, LinesTakeEffectAtTheMachineTimeTheirWaitsAddUpTo) {
    HeadlessPlatform platform(
        script_of("wait 1000clk\nkey a\nwait 500clk\nmouse 5 6 1\nwait 0.5\ntype b\nwait 100clk"),
        {});
    Machine machine(platform);
    std::vector<Seen> keys;
    std::vector<std::pair<MachineTime, MouseState>> pointer;
    machine.add_key_listener([&](const KeyEvent& key) {
        keys.emplace_back(machine.now(), key.make_code, key.pressed);
        pointer.emplace_back(machine.now(), machine.mouse());
    });
    EXPECT_EQ(wait_for_the_end(machine), 0);
    // A burst of key events reaches the machine one per step, each at the time of its line.
    EXPECT_EQ(
        keys,
        (std::vector<Seen>{
            {1000, 0x1E, true}, {1000, 0x1E, false}, {2097, 0x30, true}, {2097, 0x30, false}}));
    EXPECT_EQ(pointer[0].second, (MouseState{0, 0, 0}));
    EXPECT_EQ(pointer[2].second, (MouseState{5, 6, 1}));
    // The run ends right after the last line: when its wait is over.
    EXPECT_EQ(machine.now(), 2197u);
}

TEST(HeadlessPlatform, WaitsNeverPassALineAndSpendingPastOneTakesItAtOnce) {
    HeadlessPlatform platform(script_of("wait 70000clk\nkey x\nwait 10clk"), {});
    EXPECT_EQ(platform.wait(0, 65536), 65536u);
    EXPECT_EQ(platform.wait(65536, 131072), 70000u);
    // Machine time that jumps past the line (one long call) takes it when it gets there.
    platform.advance(70500);
    EXPECT_EQ(platform.wait(70500, 131072), 70500u);  // events wait: take them now
    EXPECT_TRUE(platform.poll_input(70500).has_value());
    EXPECT_TRUE(platform.poll_input(70500).has_value());
    EXPECT_FALSE(platform.poll_input(70500).has_value());
    // Everything has been handed out and the last wait is over.
    EXPECT_THROW(platform.advance(70510), HostStop);
}

TEST(HeadlessPlatform, TheRunEndsOnlyAfterTheLastEventIsHandedOut) {
    HeadlessPlatform platform(script_of("key Enter"), {});
    platform.advance(10);
    ASSERT_TRUE(platform.poll_input(10).has_value());
    platform.advance(20);
    ASSERT_TRUE(platform.poll_input(20).has_value());
    try {
        platform.advance(30);
        FAIL() << "the run went on after the script";
    } catch (const HostStop& stop) {
        EXPECT_EQ(stop.exit_status, 0);
    }
    // The end steps still spend machine time; only waits for what never comes end again.
    EXPECT_NO_THROW(platform.advance(40));
    EXPECT_THROW(platform.wait(40, 65536), HostStop);
}

TEST(HeadlessPlatform, AnEmptyScriptEndsAtTheFirstStep) {
    HeadlessPlatform platform(Script{}, {});
    EXPECT_THROW(platform.advance(5), HostStop);
}

TEST(HeadlessPlatform, ScreenFilesShowTheDisplayAtTheirLine) {
    TempDir dir;
    HeadlessPlatform platform(
        script_of("wait 100clk\ntext " + dir.file("a.txt") + "\nscreenshot " + dir.file("a.png") +
                  "\nwait 100clk\ntext " + dir.file("b.txt")),
        {});
    Display display;
    display.mode = ScreenMode::pixels;
    platform.attach_display(display);
    Machine machine(platform);
    machine.spend(99);
    display.set_pixel(0, 0, 12);
    machine.spend(1);
    display.set_pixel(0, 0, 0);
    EXPECT_EQ(wait_for_the_end(machine), 0);

    // One light red pixel at the top left is no glyph; after it was cleared the screen is blank.
    EXPECT_EQ(read_file(dir.file("a.txt")), "\xEF\xBF\xBD\n" + std::string(24, '\n'));
    EXPECT_EQ(read_file(dir.file("b.txt")), std::string(25, '\n'));
    FrameImage image;
    ASSERT_TRUE(testing::read_png(dir.file("a.png"), image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.pixels[0].r, 255);
    EXPECT_EQ(image.pixels[0].g, 85);
    EXPECT_EQ(image.pixels[1].r, 0);
}

TEST(HeadlessPlatform, AFileThatCannotBeWrittenEndsTheRunWithStatusOne) {
    TempDir dir;
    const std::string missing = dir.file("no/such/dir/x.txt");
    HeadlessSettings settings;
    settings.script_name = "s.txt";
    HeadlessPlatform platform(script_of("wait 0\ntext " + missing + "\nwait 1000clk"), settings);
    try {
        platform.advance(1);
        FAIL() << "the run went on";
    } catch (const HostStop& stop) {
        EXPECT_EQ(stop.exit_status, 1);
    }
    EXPECT_EQ(platform.failure_status(), 1);
    ASSERT_TRUE(platform.failure());
    EXPECT_EQ(describe(*platform.failure()),
              "s.txt:2: cannot write the text dump " + missing + ": No such file or directory");
    EXPECT_THROW(platform.wait(2, 100), HostStop);
}

class RecordingSink : public SpeakerSink {
  public:
    void note(MachineTime at, std::uint16_t divisor, std::uint16_t ticks) override {
        log += "note " + std::to_string(at) + " " + std::to_string(divisor) + " " +
               std::to_string(ticks) + ";";
    }
    void off(MachineTime at) override { log += "off " + std::to_string(at) + ";"; }
    void bell(MachineTime at) override { log += "bell " + std::to_string(at) + ";"; }
    std::optional<std::string> finish(MachineTime end) override {
        log += "end " + std::to_string(end) + ";";
        return std::nullopt;
    }
    std::string log;
};

TEST(HeadlessPlatform, SpeakerEventsGoToEverySinkAndConsoleBytesToTheConsole) {
    RecordingSink first;
    RecordingSink second;
    std::ostringstream console;
    HeadlessSettings settings;
    settings.start_time_of_day_hundredths = 4529678;
    settings.speaker_sinks = {&first, &second};
    settings.console = &console;
    HeadlessPlatform platform(Script{}, settings);
    platform.speaker_note(4096, 2711, 3);
    platform.bell(5000);
    platform.speaker_off(10240);
    platform.console_write(std::string_view("a\0\x81", 3));
    EXPECT_EQ(first.log, "note 4096 2711 3;bell 5000;off 10240;");
    EXPECT_EQ(second.log, first.log);
    EXPECT_EQ(console.str(), std::string("a\0\x81", 3));
    EXPECT_EQ(platform.start_time_of_day_hundredths(), 4529678u);
    EXPECT_FALSE(platform.console_is_interactive());
}

}  // namespace
}  // namespace quinzelot
