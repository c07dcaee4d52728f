// A remote ANSI caller adds a line that no entry holds, in an installation
// without SCRAWL.INI and in one whose filter file has 10,000 entries (nine
// in ten single words, the rest two-word phrases) and a filter log,
// visits taken in turns. Two times: ENTER to the view question (the add
// itself), and the add question's Y to the ruler (where the filter file is
// read, before the caller types).
#include "moderation.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace bench {
namespace {

constexpr int kEntries = 10000;
constexpr int kRuns = 21;
const char* const kLine = "Nothing in this line is on the sysop's list of words";

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string FilterFile() {
  std::mt19937 random(7);
  auto word = [&] {
    std::string w;
    size_t length = 4 + random() % 6;
    while (w.size() < length) w += static_cast<char>('a' + random() % 26);
    return w;
  };
  std::string out = "# the benchmark's list\n";
  for (int i = 0; i < kEntries; ++i) out += (i % 10 == 9 ? word() + " " + word() : word()) + "\n";
  return out;
}

struct Add {
  double toRuler = 0, toView = 0;  // ms
};

Add AddOnce(const Paths& p, const Install& inst) {
  RemoteVisit v(p, inst, true);
  v.Expect(Reach(v.line, kContinue, 10), "no pause prompt within 10 s");
  v.line.Send("\r");
  v.Expect(v.line.in.WaitFor("add to the wall", 10), "no add question within 10 s");
  Clock::time_point yes = Clock::now(), ruler, view;
  v.line.Send("y");
  v.Expect(v.line.in.WaitFor(">--------1", 10, &ruler), "no ruler within 10 s");
  v.line.Send(kLine);
  v.Expect(v.line.in.WaitQuiet(0.05, 10), "the line's echo never ended");
  Clock::time_point enter = Clock::now();
  v.line.Send("\r");
  v.Expect(v.line.in.WaitFor("view the wall", 10, &view), "no view question within 10 s");
  v.door->Stop({&v.line.in});
  return {Seconds(ruler - yes) * 1000, Seconds(view - enter) * 1000};
}

}  // namespace

void MeasureFilter(const Paths& p, Report& r) {
  try {
    Install inst(p.sample, true);
    inst.Put("filter.txt", FilterFile());
    std::vector<double> offView, onView, offRuler, onRuler;
    for (int i = 0; i < kRuns; ++i) {
      std::filesystem::remove(inst.dir + "/SCRAWL.INI");
      Add off = AddOnce(p, inst);
      inst.Put("SCRAWL.INI", "filter = filter.txt\nfilter_log = filtered.log\n");
      Add on = AddOnce(p, inst);
      offView.push_back(off.toView);
      onView.push_back(on.toView);
      offRuler.push_back(off.toRuler);
      onRuler.push_back(on.toRuler);
    }
    if (inst.Head("SCRAWL.DTA", 8000).find(kLine) == std::string::npos ||
        !inst.Head("filtered.log").empty())
      throw StepFailed("filter: the line did not reach the wall, or was logged as filtered");
    double ratio = Median(onView) / Median(offView);
    r.Add({Format("One add, ENTER to the view question, with a %d-entry filter (median of %d)",
                  kEntries, kRuns),
           Format("%.2f ms (%.2fx)", Median(onView), ratio),
           Format("no filter %.2f ms", Median(offView)), "<= 1.1x no filter", Met(ratio <= 1.1)});
    r.Add({Format("The add question's Y to the ruler, the filter file read (median of %d)", kRuns),
           Format("%.2f ms", Median(onRuler)), Format("no filter %.2f ms", Median(offRuler)), "",
           ""});
  } catch (const std::exception& e) {
    r.Fail("word filter", e.what());
  }
}

}  // namespace bench
