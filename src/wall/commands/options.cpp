// The command's own options: help, version and copying the sample
// installation. They run before anything of a visit is set up, so they
// never touch the terminal, the line or the door's files.
#include "wall/commands/options.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <system_error>

#include "ibol/ftn.h"
#include "platform/base/text.h"
#include "wall/commands/init_host.h"

namespace wall {

namespace fs = std::filesystem;

namespace {

// Shared by two callers: UsageError sends it to the error stream after the reason, and --help puts
// it on standard output ahead of the long text. An option added to ReadInitArguments has to be
// added here and in kHelp by hand, as nothing ties the three together.
const char kUsage[] =
    "usage: scrawl CONFIG [DROPFILE] [/IRQ]\n"
    "       scrawl LOCAL\n"
    "       scrawl --sync CONFIG | --web CONFIG | --list CONFIG\n"
    "       scrawl --remove N CONFIG [TEXT] | --help | --version\n"
    "       scrawl --init DIR [--user USER] [--ibol-jam BASE --ibol-address ADDRESS\n"
    "                         [--tosser USER]]\n";

// Follows kUsage and a blank line when --help prints it. It goes out through a stream, not as a
// printf format, so the percent signs of %IRQ% stand as they are.
const char kHelp[] =
    "Wall Scrawls 2.0, a door for bulletin-board hosts: callers write one line\n"
    "on a wall of ten and read the wall.\n"
    "\n"
    "  scrawl CONFIG [DROPFILE] [/IRQ]\n"
    "        run the door for one caller. CONFIG is the configuration file\n"
    "        (SCRAWL.CFG); its line 1 names the host's drop file, or DROPFILE\n"
    "        does, so that one configuration serves every node. Eleven kinds,\n"
    "        told by the end of the name: PCBOARD.SYS, USERS.SYS, DOOR.SYS,\n"
    "        CALLINFO.BBS, CHAIN.TXT, DORINFOx.DEF, SFDOORS.DAT, USERINFO.DAT,\n"
    "        GTUSER.BBS, TRIBBS.SYS and DOOR32.SYS. /IRQ: the port's IRQ digit,\n"
    "        or %IRQ% for the environment's IRQ.\n"
    "  scrawl LOCAL\n"
    "        a local test on this terminal, no configuration, no drop file\n"
    "  scrawl --sync CONFIG\n"
    "        take the lines other boards posted onto the wall (the inter-board\n"
    "        wall of SCRAWL.INI), for the host's events\n"
    "  scrawl --web CONFIG\n"
    "        write the web page and the JSON that SCRAWL.INI names (web_page,\n"
    "        web_json) from the wall as it stands\n"
    "  scrawl --list CONFIG\n"
    "        the wall's ten lines, numbered 1 (the oldest) to 10, each taken\n"
    "        from another board with that board's address\n"
    "  scrawl --remove N CONFIG [TEXT]\n"
    "        take line N off the wall (with TEXT, only while line N still\n"
    "        reads so); the older lines move down one\n"
    "  scrawl --init DIR [--user USER] [--ibol-jam BASE --ibol-address ADDRESS\n"
    "                    [--tosser USER]]\n"
    "        copy the sample installation into DIR (made when missing; files\n"
    "        already there are never overwritten) and print the next steps.\n"
    "        --user: give DIR to the user (USER or USER:GROUP) the host runs the\n"
    "        door as, and print the schedule's and the logs' set-up for it;\n"
    "        --ibol-jam and --ibol-address: the inter-board wall's JAM base and\n"
    "        this board's FTN address, written to SCRAWL.INI, with the tosser's\n"
    "        area line printed and the base's folder made for --tosser's user\n"
    "  scrawl --help | --version\n"
    "        this text, or the version\n"
    "\n"
    "The door runs in the current directory and finds its files there.\n"
    "LINTEL_COMn=DEVICE names the device of COMn (n = 1 to 4; else /dev/ttyS{n-1});\n"
    "LINTEL_COM1=stdio makes standard input and output the caller's line.\n"
    "Exit status: 0 after a visit, 1 after a reported error, 2 for a bad option.\n"
    "See scrawl(1) and the sysop's guide in /usr/share/doc/scrawl.\n";

// The number is also spelled out in the first line of kHelp, so both change together.
const char kVersion[] = "Wall Scrawls 2.0\n";

// Both sides of a name comparison go through this, so "scrawl.cfg" on disk and "SCRAWL.CFG" in the
// sample give the same key.
std::string Folded(const std::string& name) { return platform::Upper(name); }

// The entry of dir named name in any case, or an empty path.
fs::path FindAnyCase(const fs::path& dir, const fs::path& name) {
  std::error_code ec;
  // The exact spelling wins before the folder is searched. The status is that of the link itself,
  // so a symbolic link whose target is gone still counts as an entry that is there.
  if (fs::exists(fs::symlink_status(dir / name, ec))) return dir / name;
  const std::string want = Folded(name.string());
  // A folder that is missing or can't be read sets ec and ends the loop at once, which gives the
  // same empty path as a name not found.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (Folded(it->path().filename().string()) == want) return it->path();
  return {};
}

// The sample's files, relative to it, in name order.
std::vector<fs::path> SampleFiles(const fs::path& sample, std::error_code& ec) {
  std::vector<fs::path> files;
  // Folders are walked but not listed: the copy makes each file's parent when it needs it, so an
  // empty folder in the sample is not carried over. An error ends the walk early and stays in ec,
  // which the caller must test before it trusts the list.
  for (fs::recursive_directory_iterator it(sample, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), sample));
  // Directory iteration has no defined order; sorting keeps the copy and its messages the same
  // from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// A file of the sample already in dir, under any case of each component.
fs::path Existing(const fs::path& dir, const fs::path& file) {
  // Walks down one component at a time, going on from the spelling found on disk. With "DOCS" in
  // dir, the sample's "docs/a.txt" is looked for as "a.txt" inside "DOCS". The first component not
  // found settles that the file isn't there.
  fs::path at = dir;
  for (const fs::path& part : file) {
    fs::path found = FindAnyCase(at, part);
    if (found.empty()) return {};
    at = found;
  }
  return at;
}

void NextSteps(const fs::path& dir, std::ostream& out) {
  const std::string d = dir.string();
  out << "Copied the sample installation into " << d << ".\n"
      << "Next steps:\n"
      << "  1. Try it on this terminal:  cd " << d << " && scrawl LOCAL\n"
      << "  2. Edit " << d << "/SCRAWL.CFG: line 1 names the host's drop file\n"
      << "     (any of the eleven kinds, DOOR32.SYS among them), lines 2 to 4 hold\n"
      << "     the BBS's name and the sysop's first and last name.\n"
      << "  3. Have the host start the door in that directory for each caller, with\n"
      << "     the node's drop file after the configuration (then one SCRAWL.CFG\n"
      << "     serves every node):\n"
      << "       scrawl SCRAWL.CFG DROPFILE\n"
      << "     The drop file's COM port is the caller's line; LINTEL_COM1=stdio\n"
      << "     before it makes standard I/O the line, for a host that runs doors on\n"
      << "     a pseudo-terminal; a DOOR32.SYS names the line itself.\n"
      << "  4. Point the host's bulletins at BULLG.BLT, BULL.BLT, BULL@.BLT and\n"
      << "     BULLR.BLT, which the door rewrites there whenever a caller adds a line.\n"
      << "More in README.txt there, in scrawl(1) and in the sysop's guide in\n"
      << "/usr/share/doc/scrawl.\n";
}

}  // namespace

const char* UsageText() { return kUsage; }

int UsageError(std::ostream& err, const std::string& why) {
  err << "scrawl: " << why << "\n" << kUsage;
  return kOptionUsage;
}

fs::path FindSample(const fs::path& program) {
  // For /usr/bin/scrawl the candidates are /usr/share/scrawl/sample, then /usr/sample; for
  // /src/build/scrawl the second one gives /src/sample. Asking for SCRAWL.CFG keeps an unrelated
  // folder called sample from being taken.
  const fs::path bin = program.parent_path();
  for (const fs::path& dir : {bin / ".." / "share" / "scrawl" / "sample", bin / ".." / "sample"}) {
    std::error_code ec;
    // Normalising drops the "bin/..", so messages show a plain path and InitInstallation's
    // parent_path() gives the folder that holds the sample.
    if (fs::is_regular_file(dir / "SCRAWL.CFG", ec)) return dir.lexically_normal();
  }
  return {};
}

std::optional<InitRequest> ReadInitArguments(const std::vector<std::string>& args,
                                             std::string& why) {
  InitRequest r;
  // Each option name points at the field of r it fills, so the loop needs no branch per option. An
  // option given twice keeps its last value.
  std::map<std::string, std::string*> values = {{"--user", &r.user},
                                                {"--tosser", &r.tosser},
                                                {"--ibol-jam", &r.ibolJam},
                                                {"--ibol-address", &r.ibolAddress}};
  // Set ahead as the reason for the two returns that give none of their own. It stays in why on
  // success too, so why means something only when nothing is returned.
  why = "--init takes one DIR, then the options below";
  if (args.empty() || args[0].empty() || args[0][0] == '-') return std::nullopt;
  r.dir = args[0];
  // Options come in pairs: in DIR --user bbs, i = 1 is the name, i + 1 = 2 its value, and the next
  // step to 3 ends the loop.
  for (size_t i = 1; i < args.size(); i += 2) {
    auto it = values.find(args[i]);
    if (it == values.end()) return std::nullopt;
    // An empty value is refused because the checks below read an empty field as "option not
    // given".
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      why = args[i] + " takes a value";
      return std::nullopt;
    }
    *it->second = args[i + 1];
  }
  // The two differ only when exactly one was given. Past this test both are set or both are empty,
  // so the --tosser check need look at the base alone.
  if (r.ibolJam.empty() != r.ibolAddress.empty()) {
    why = "--ibol-jam and --ibol-address go together";
  } else if (!r.ibolAddress.empty() && !ibol::ParseAddress(r.ibolAddress)) {
    why = "--ibol-address \"" + r.ibolAddress + "\" is not an FTN address (zone:net/node.point)";
  } else if (!r.tosser.empty() && r.ibolJam.empty()) {
    why = "--tosser goes with --ibol-jam";
  } else {
    return r;
  }
  return std::nullopt;
}

int InitInstallation(const fs::path& sample, const InitRequest& request, std::ostream& out,
                     std::ostream& err) {
  const fs::path& dir = request.dir;
  std::error_code ec;
  std::vector<fs::path> files = SampleFiles(sample, ec);
  if (ec || files.empty()) {
    err << "scrawl: no sample installation at " << sample.string() << "\n";
    return kOptionFailed;
  }
  HostPlan plan;
  // Comes before the clash check and the copy, so a refusal here ends the run with none of the
  // sample copied. The plan is kept for ReadyForHost at the end.
  if (!PlanForHost(request, plan, err)) return kOptionFailed;
  // The loop doesn't stop at the first clash, so one run names every file in the way.
  bool clash = false;
  for (const fs::path& f : files) {
    fs::path there = Existing(dir, f);
    if (!there.empty()) {
      err << "scrawl: " << there.string() << " is there already\n";
      clash = true;
    }
  }
  if (clash) {
    err << "scrawl: nothing copied; move those files away or choose another directory\n";
    return kOptionFailed;
  }
  for (const fs::path& f : files) {
    fs::create_directories((dir / f).parent_path(), ec);
    // With no copy option set, an existing target is an error, so a file that appeared after the
    // clash check is reported and not overwritten.
    if (!ec) fs::copy_file(sample / f, dir / f, fs::copy_options::none, ec);
    if (ec) {
      err << "scrawl: cannot write " << (dir / f).string() << ": " << ec.message() << "\n";
      return kOptionFailed;
    }
  }
  // Printed before the host's set-up, so the steps are shown even when ReadyForHost then fails and
  // the status is kOptionFailed.
  NextSteps(dir, out);
  std::vector<std::string> copied(files.begin(), files.end());
  // The packaged templates: share/scrawl beside the sample, or the source
  // tree's dist/.
  fs::path templates = sample.parent_path();
  // The logrotate entry tells the two layouts apart: /usr/share/scrawl is kept when it has one,
  // while /src without one becomes /src/dist.
  if (!fs::exists(templates / "logrotate", ec)) templates /= "dist";
  return ReadyForHost(request, plan, copied, templates, out, err) ? kOptionOk : kOptionFailed;
}

// An empty result sends the caller on to a visit; a value is the exit status and ends the command.
// An empty first argument counts as the door's own command line.
std::optional<int> RunOptions(const std::vector<std::string>& args, std::ostream& out,
                              std::ostream& err) {
  // Only the first argument is an option; a later "-" word belongs to the
  // door's command line.
  if (args.empty() || args[0].empty() || args[0][0] != '-') return std::nullopt;
  const std::string& name = args[0];
  // Words after --help or --version are ignored.
  if (name == "--help" || name == "-h") {
    out << kUsage << "\n" << kHelp;
    return kOptionOk;
  }
  if (name == "--version") {
    out << kVersion;
    return kOptionOk;
  }
  if (name == "--init") {
    std::string why;
    // The option word itself is dropped, so that DIR is the first element ReadInitArguments sees.
    std::optional<InitRequest> request =
        ReadInitArguments(std::vector<std::string>(args.begin() + 1, args.end()), why);
    if (!request) return UsageError(err, why);
    std::error_code ec;
    // On Linux this link names the running binary itself, so the sample is found from where the
    // program is installed, whether it was started through PATH or by a relative path. A failed
    // read leaves the sample empty and ends in the same error as a sample not found.
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    fs::path sample = ec ? fs::path() : FindSample(program);
    if (sample.empty()) {
      err << "scrawl: the sample installation is not installed beside " << program.string() << "\n";
      return kOptionFailed;
    }
    return InitInstallation(sample, *request, out, err);
  }
  return UsageError(err, "unknown option " + name);
}

}  // namespace wall
