// A remote ANSI caller adds a line that no entry holds, in an installation
// without SCRAWL.INI and in one whose filter file has 10,000 entries (nine
// in ten single words, the rest two-word phrases) and a filter log, the
// visits taken in pairs whose first alternates; on disk, then in a copy on
// tmpfs. Two times: ENTER to the view question (the add itself), and the
// add question's Y to the ruler (where the filter file is read, before the
// caller types).
#include "moderation.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace bench {
namespace {

constexpr int kEntries = 10000;
constexpr int kRuns = 31;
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

// The pairs of visits in one installation: the medians of each kind and of
// the pairs' ratios (with over without).
struct Figures {
  double offView, onView, offRuler, onRuler, ratio;
};

Figures Pairs(const Paths& p, const Install& inst) {
  std::vector<double> offView, onView, offRuler, onRuler, ratios;
  auto without = [&] {
    std::filesystem::remove(inst.dir + "/SCRAWL.INI");
    return AddOnce(p, inst);
  };
  auto with = [&] {
    inst.Put("SCRAWL.INI", "filter = filter.txt\nfilter_log = filtered.log\n");
    return AddOnce(p, inst);
  };
  // Each pair's first alternates, so that a disk growing slower or faster
  // over the run weighs on both alike.
  for (int i = 0; i < kRuns; ++i) {
    Add off, on;
    if (i % 2 == 0) {
      off = without();
      on = with();
    } else {
      on = with();
      off = without();
    }
    offView.push_back(off.toView);
    onView.push_back(on.toView);
    offRuler.push_back(off.toRuler);
    onRuler.push_back(on.toRuler);
    ratios.push_back(on.toView / off.toView);
  }
  if (inst.Head("SCRAWL.DTA", 8000).find(kLine) == std::string::npos ||
      !inst.Head("filtered.log").empty())
    throw StepFailed("filter: the line did not reach the wall, or was logged as filtered");
  return {Median(offView), Median(onView), Median(offRuler), Median(onRuler), Median(ratios)};
}

void AddRows(Report& r, const Figures& f, const std::string& where) {
  r.Add({Format("One add %s, ENTER to the view question, with a %d-entry filter (%d pairs, "
                "medians)",
                where.c_str(), kEntries, kRuns),
         Format("%.2f ms (pairs' ratio %.2fx)", f.onView, f.ratio),
         Format("no filter %.2f ms", f.offView), "<= 1.1x no filter", Met(f.ratio <= 1.1)});
  r.Add({Format("The add question's Y to the ruler %s, the filter file read (medians)",
                where.c_str()),
         Format("%.2f ms", f.onRuler), Format("no filter %.2f ms", f.offRuler), "", ""});
}

}  // namespace

void MeasureFilter(const Paths& p, Report& r) {
  try {
    Install inst(p.sample, true);
    inst.Put("filter.txt", FilterFile());
    AddRows(r, Pairs(p, inst), "on disk");
    // The same on tmpfs, where no flush to the disk hides the door's own
    // work.
    Install shm(p.sample, true);
    std::string memory = ScratchIn(MemoryDir(), "filter");
    std::filesystem::remove(memory);
    std::filesystem::copy(inst.dir, memory);
    std::filesystem::remove_all(shm.dir);
    shm.dir = memory;
    AddRows(r, Pairs(p, shm), "on tmpfs");
  } catch (const std::exception& e) {
    r.Fail("word filter", e.what());
  }
}

}  // namespace bench
