// The command's own options, beside the door's command line: --help,
// --version and --init DIR. The door's command line (the configuration
// path, "/" with the IRQ digit, LOCAL) never begins with "-", so a first
// argument that does is an option.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace wall {

// Exit statuses of the options: done, failed, misused.
constexpr int kOptionOk = 0;
constexpr int kOptionFailed = 1;
constexpr int kOptionUsage = 2;

// The usage lines, each within 80 columns.
const char* UsageText();
// Misuse: "scrawl: ", why, then the usage on err; returns kOptionUsage.
int UsageError(std::ostream& err, const std::string& why);

// Runs the option the arguments (without the program name) ask for and
// returns its exit status; nullopt when they are the door's own command
// line and a visit should run. Touches no file except what --init writes.
std::optional<int> RunOptions(const std::vector<std::string>& args, std::ostream& out,
                              std::ostream& err);

// The installed sample installation, found beside the program: first
// PREFIX/share/scrawl/sample for PREFIX/bin/scrawl, then the source tree's
// sample/ for a build folder inside it. Empty when neither holds SCRAWL.CFG.
std::filesystem::path FindSample(const std::filesystem::path& program);

// Copies every file of sample into dir (made when missing), or nothing at
// all when any of them is there already under any case of its name, since
// the door finds its files whatever their case. Prints the next steps.
int InitInstallation(const std::filesystem::path& sample, const std::filesystem::path& dir,
                     std::ostream& out, std::ostream& err);

}  // namespace wall
