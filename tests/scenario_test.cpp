// Scenario tests: each folder of tests/scenarios is one run of the built program, headless.
//
//   script     the script, copied into a fresh directory and run there as "script"
//   args       optional: further arguments, one a line (--trace trace, --clock 23:59:59.99)
//   expected/  every file here must equal, byte for byte, the file of that name the run left;
//              "status", "stdout" and "stderr" stand for the exit status (decimal, line end),
//              standard output and standard error. Without "status" the status must be 0,
//              without "stdout" or "stderr" that output must be empty.
//   pixels     optional: lines "FILE X Y COLOUR" (the PNG FILE shows palette colour COLOUR at
//              X, Y) and "FILE size WIDTH HEIGHT"; # lines are comments.
//
// A run must leave no file that neither expected/ nor pixels names.
// Every scenario runs twice, and both runs must leave the same bytes in every file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/seam/display.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quinzelot {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A readable account of how two texts differ: the first differing lines, both ways.
std::string difference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = lines_of(expected);
    const std::vector<std::string> got = lines_of(actual);
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < std::max(want.size(), got.size()) && shown < 12; ++i) {
        const std::string* w = i < want.size() ? &want[i] : nullptr;
        const std::string* g = i < got.size() ? &got[i] : nullptr;
        if (w != nullptr && g != nullptr && *w == *g) {
            continue;
        }
        ++shown;
        out << "  line " << i + 1 << ":\n    expected: " << (w ? "\"" + *w + "\"" : "(none)")
            << "\n    actual:   " << (g ? "\"" + *g + "\"" : "(none)") << "\n";
    }
    if (shown == 0) {
        out << "  the same lines; the line ends or the last line end differ (" << expected.size()
            << " bytes expected, " << actual.size() << " actual)\n";
    }
    return out.str();
}

std::map<std::string, std::string> files_in(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = read_file(entry.path());
        }
    }
    return files;
}

struct Outcome {
    std::map<std::string, std::string> files;  // what the run left, and status/stdout/stderr
};

Outcome run_scenario(const fs::path& scenario, const fs::path& directory) {
    fs::copy_file(scenario / "script", directory / "script");
    std::vector<std::string> arguments{"--headless", "script"};
    if (fs::exists(scenario / "args")) {
        for (const std::string& line : lines_of(read_file(scenario / "args"))) {
            if (!line.empty()) {
                arguments.push_back(line);
            }
        }
    }
    const testing::ProgramRun run = testing::run_program(QUINZELOT_PROGRAM, arguments, directory);
    Outcome outcome{files_in(directory)};
    outcome.files.erase("script");
    outcome.files["status"] = std::to_string(run.exit_status) + "\n";
    outcome.files["stdout"] = run.out;
    outcome.files["stderr"] = run.err;
    return outcome;
}

// The PNG files the pixels file looks at.
std::set<std::string> probed_files(const fs::path& scenario) {
    std::set<std::string> files;
    if (fs::exists(scenario / "pixels")) {
        for (const std::string& line : lines_of(read_file(scenario / "pixels"))) {
            if (!line.empty() && line.front() != '#') {
                files.insert(line.substr(0, line.find(' ')));
            }
        }
    }
    return files;
}

void check_pixels(const fs::path& scenario, const fs::path& directory) {
    const fs::path probes = scenario / "pixels";
    if (!fs::exists(probes)) {
        return;
    }
    std::map<std::string, FrameImage> images;
    int number = 0;
    for (const std::string& line : lines_of(read_file(probes))) {
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = "pixels:" + std::to_string(number) + ": ";
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
        const std::string& file = words.front();
        if (!images.contains(file)) {
            ASSERT_TRUE(testing::read_png((directory / file).string(), images[file]))
                << where << file << " is no PNG the run left";
        }
        const FrameImage& image = images[file];
        if (words.size() == 4 && words[1] == "size") {
            EXPECT_EQ(std::to_string(image.width), words[2]) << where << line;
            EXPECT_EQ(std::to_string(image.height), words[3]) << where << line;
            continue;
        }
        ASSERT_EQ(words.size(), 4u) << where << "expected: FILE X Y COLOUR or FILE size W H";
        const int x = std::stoi(words[1]);
        const int y = std::stoi(words[2]);
        const int colour = std::stoi(words[3]);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height && colour >= 0 &&
                    colour < 16)
            << where << "outside the picture or the palette";
        const Rgb got = image.pixels[static_cast<std::size_t>(y * image.width + x)];
        const Rgb want = kPalette[static_cast<std::size_t>(colour)];
        EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
            << where << line << ": the pixel is RGB " << int{got.r} << "," << int{got.g} << ","
            << int{got.b};
    }
}

std::vector<std::string> scenario_names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(QUINZELOT_SCENARIOS)) {
        if (entry.is_directory()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, LeavesTheExpectedFiles) {
    const fs::path scenario = fs::path(QUINZELOT_SCENARIOS) / GetParam();
    ASSERT_TRUE(fs::exists(scenario / "script")) << scenario << " has no script";
    const testing::TempDir first_dir;
    const testing::TempDir second_dir;
    Outcome first = run_scenario(scenario, first_dir.path());
    const Outcome second = run_scenario(scenario, second_dir.path());

    std::map<std::string, std::string> expected;
    if (fs::exists(scenario / "expected")) {
        expected = files_in(scenario / "expected");
    }
    expected.try_emplace("status", "0\n");
    expected.try_emplace("stdout", "");
    expected.try_emplace("stderr", "");
    for (const auto& [name, want] : expected) {
        const auto got = first.files.find(name);
        if (got == first.files.end()) {
            ADD_FAILURE() << GetParam() << ": the run left no file " << name;
            continue;
        }
        EXPECT_TRUE(got->second == want) << GetParam() << ": " << name << " differs\n"
                                         << difference(want, got->second);
    }
    const std::set<std::string> probed = probed_files(scenario);
    for (const auto& [name, bytes] : first.files) {
        EXPECT_TRUE(expected.contains(name) || probed.contains(name))
            << GetParam() << ": the run left a file no one expects: " << name;
        const auto again = second.files.find(name);
        EXPECT_TRUE(again != second.files.end() && again->second == bytes)
            << GetParam() << ": " << name << " is not the same in a second run";
    }
    check_pixels(scenario, first_dir.path());
}

INSTANTIATE_TEST_SUITE_P(Headless, Scenario, ::testing::ValuesIn(scenario_names()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) {
                             std::string name = param_info.param;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

}  // namespace
}  // namespace quinzelot
