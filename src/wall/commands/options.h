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

// What --init makes ready: the folder, and for its host the user the host
// runs the door as, the inter-board wall's base and address, and the user
// the tosser runs as. Users are "USER" or "USER:GROUP".
struct InitRequest {
  std::filesystem::path dir;
  std::string user, tosser;
  std::string ibolJam, ibolAddress;
};

// --init's arguments: DIR, then --user, --tosser, --ibol-jam and
// --ibol-address, each with its value, in any order. Nothing, with why,
// for a misuse.
std::optional<InitRequest> ReadInitArguments(const std::vector<std::string>& args,
                                             std::string& why);

// Copies every file of sample into the request's folder (made when
// missing), or nothing at all when any of them is there already under any
// case of its name, since the door finds its files whatever their case;
// then makes it ready for the host as asked, and prints the next steps.
int InitInstallation(const std::filesystem::path& sample, const InitRequest& request,
                     std::ostream& out, std::ostream& err);

}  // namespace wall
