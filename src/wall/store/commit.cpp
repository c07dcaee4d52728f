// The one commit path of the wall. The node that gets the lock completes a
// commit a killed node left half done, takes every change handed over to
// it, applies them and its own in arrival order, and writes the changed
// files of the table as one set (platform/file_set.h). A node that finds
// the lock held hands its change over (platform/parcels.h) and waits until
// it is stored, by the holder or, when the lock comes to it, by itself.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/files/file_set.h"
#include "platform/files/files.h"
#include "platform/files/parcels.h"
#include "platform/loop/clock.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

namespace wall {
namespace {

// The longest single wait in the kernel between two turns of the loop (the
// hand-over, the line, the sysop and the signals looked at).
constexpr platform::Duration kSlice{250};
// Temporary files of a killed node are swept once they are this old.
constexpr int kLeftoverAgeSeconds = 60;

bool PartChanged(Part part, const Changed& c) {
  switch (part) {
    case Part::kLines:
      return c.lines;
    case Part::kNet:
      return c.net;
    case Part::kSpool:
      return c.spool;
    case Part::kWeb:
      return c.lines || c.web;
  }
  return false;
}

void Merge(Changed& all, const Changed& one) {
  all.lines = all.lines || one.lines;
  all.net = all.net || one.net;
  all.spool = all.spool || one.spool;
  all.web = all.web || one.web;
}

// What each entry of a journal stands for now: a file of the table where
// this node finds it (a link followed), or a hand-over of the box. Only
// SCRAWL.DTA, the files beside it and the hand-overs are one for all
// nodes; a node reaching the wall from a folder of its own keeps its own
// bulletins, and may write web files another does not.
platform::EntryPaths PathsOf(const std::vector<StoreFile>& table) {
  return [&table](const std::string& entry) -> std::optional<platform::EntryPath> {
    for (const StoreFile& f : table) {
      if (f.entry != entry) continue;
      std::string path = platform::RegularTarget(f.name);
      bool shared = entry == "SCRAWL.DTA" || entry == "SCRAWL.SRC" || entry == "SCRAWL.OUT";
      return platform::EntryPath{path, !shared};
    }
    if (entry == "web_page" || entry == "web_json") return platform::EntryPath{};
    std::string_view handOver = kHandOverEntry;
    if (entry.compare(0, handOver.size(), handOver) != 0) return std::nullopt;
    std::optional<platform::Parcel> p =
        platform::ParcelOfStamp(StoreDir(), kHandOverBox, entry.substr(handOver.size()));
    if (!p) return std::nullopt;
    return platform::EntryPath{p->taken};
  };
}

bool JournalStands() { return platform::FileIdExact(JournalPath()) != 0; }

// The leftovers of killed nodes, swept only while no journal stands: the
// temporary files a journal names are the set it has yet to put in place.
// Once a process: they are found in the listing of the folder a process
// reads once, so a second sweep would find what the first left.
void Sweep(const std::vector<StoreFile>& table) {
  static uint64_t sweptIn = UINT64_MAX;
  if (sweptIn == platform::ResolutionsEpoch() || JournalStands()) return;
  sweptIn = platform::ResolutionsEpoch();
  std::vector<std::string> names{JournalPath(), StoreDir() + "/" + kHandOverBox};
  for (const StoreFile& f : table) names.push_back(f.name);
  platform::RemoveStaleTemps(names, kLeftoverAgeSeconds);
}

// The changes handed over, each checked as a caller's line is checked
// before it is stored: one that is not a change, or not fit for the wall,
// is set aside and logged.
std::vector<Change> Unpack(Session& s, const std::vector<platform::Parcel>& parcels) {
  std::vector<Change> out;
  for (const platform::Parcel& p : parcels) {
    std::optional<Change> c = ParseChange(p.contents);
    std::string why = c ? ChangeFault(*c) : "not a whole change";
    if (why.empty()) {
      out.push_back(std::move(*c));
      continue;
    }
    std::string where = p.taken + ": " + why;
    try {
      where += "; kept as " + platform::SetParcelAside(p);
    } catch (const platform::RunError& e) {
      where += "; not set aside (" + platform::Describe(e) + ")";
    }
    terminal::LogFailure(s, terminal::FailureLogLine(s, "a hand-over not stored"), where);
  }
  return out;
}

// Entries of the files read back that were left out: logged, the file
// kept aside as it was, and rewritten without them.
void SetFaultsAside(Session& s, const WallState& st, Changed& all) {
  std::vector<std::string> kept;
  for (const ReadFault& f : st.faults) {
    std::string where = f.path + ": " + f.why + ", left out";
    if (std::find(kept.begin(), kept.end(), f.path) == kept.end()) {
      try {
        where += "; the file kept as " + platform::KeepAside(platform::RegularTarget(f.path));
      } catch (const platform::RunError& e) {
        where += "; the file not kept (" + platform::Describe(e) + ")";
      }
      kept.push_back(f.path);
    }
    terminal::LogFailure(s, terminal::FailureLogLine(s, "an entry of the wall not used"), where);
    Merge(all, {.lines = f.part == Part::kLines, .spool = f.part == Part::kSpool});
  }
}

// Whether a bulletin there shows another wall: one a node that reaches
// this wall from another folder left as it was.
bool BulletinsStale(const std::vector<StoreFile>& table, const WallState& st) {
  for (const StoreFile& f : table) {
    if (f.entry.compare(0, 4, "BULL") != 0) continue;
    std::optional<std::string> there = platform::ReadOwnFileIfThere(f.name);
    if (there && *there != f.render(st)) return true;
  }
  return false;
}

bool BulletinsStaleNow(const std::vector<StoreFile>& table) {
  WallState st;
  st.lines = ReadWall();
  return BulletinsStale(table, st);
}

// Applies the changes handed over and the holder's own, in arrival order,
// and writes the result with the parcels removed. With refresh, bulletins
// that show another wall are rewritten too.
void CommitAll(Session& s, const std::vector<StoreFile>& table,
               const std::vector<platform::Parcel>& parcels, const Change* own, bool refresh) {
  WallState st = ReadState();
  Changed all;
  SetFaultsAside(s, st, all);
  for (const Change& c : Unpack(s, parcels)) Merge(all, ApplyChange(st, c));
  if (own) Merge(all, ApplyChange(st, *own));
  if (refresh && !all.lines) all.lines = BulletinsStale(table, st);
  if (all.lines || all.net || all.spool || all.web || !parcels.empty()) {
    st.written = WallWritten(all.lines);
    platform::FileSet set(JournalPath());
    for (const StoreFile& f : table)
      if (PartChanged(f.from, all)) set.Stage(f.entry, f.name, f.render(st), f.newMode);
    for (const platform::Parcel& p : parcels)
      set.Remove(kHandOverEntry + platform::ParcelStamp(p), p.taken);
    set.PutInPlace();
  }
  Sweep(table);
}

// The holder's commit, the lock held; the lock is let go before it
// returns or throws. mine is the holder's own hand-over, if it made one.
// A journal left standing is finished first; one that cannot be is the
// failure of this commit.
void HoldAndCommit(Session& s, LockFile& lock, const Change* own, const platform::Parcel* mine,
                   bool refresh = false) {
  std::vector<StoreFile> table = StoreTable(s);
  std::vector<platform::Parcel> parcels;
  try {
    platform::RollForward(JournalPath(), PathsOf(table));
    parcels = platform::TakeParcels(StoreDir(), kHandOverBox);
    CommitAll(s, table, parcels, own, refresh);
  } catch (const platform::RunError& e) {
    // Nothing changed: the others' changes go back for the next holder;
    // this node's own is taken back, as its caller is told it failed. A
    // journal of this commit left standing holds them all: they stay
    // taken, for the journal's roll-forward to cross off.
    for (const platform::Parcel& p : JournalStands() ? std::vector<platform::Parcel>() : parcels) {
      if (mine && p.taken == mine->taken)
        platform::RemoveFile(p.taken);
      else
        platform::ReturnParcel(p);
    }
    lock.Unlock();
    throw StoreFailure(e);
  }
  lock.Unlock();
  // The nodes whose changes are stored now learn it at once, instead of
  // each taking the lock in turn to see; those whose changes came in
  // meanwhile try the lock again, so one of them stores them next.
  for (const platform::Parcel& p : parcels) platform::WakeLockWaiter(platform::ParcelSender(p));
  if (!parcels.empty())
    for (int pid : platform::WaitingSenders(StoreDir(), kHandOverBox))
      platform::WakeLockWaiter(pid);
}

// What shows that the wall moves: who holds the lock, and the files that
// every commit replaces.
struct Progress {
  int holder = 0;
  uint64_t wall = 0, spool = 0, journal = 0;
  bool operator==(const Progress&) const = default;
};

// Looked at on every pass of the wait, by every waiting node: exact
// paths only, never a read of the whole directory.
Progress ProgressOf(const LockFile& lock, const std::string& wall) {
  return {lock.Holder(), platform::FileIdExact(wall), platform::FileIdExact(SpoolPath()),
          platform::FileIdExact(JournalPath())};
}

// A change handed over that is gone was stored, unless the holder set it
// aside as unfit for the wall.
void ExpectStored(const platform::Parcel& mine) {
  if (!platform::ParcelSetAside(mine)) return;
  platform::RunError e(platform::kNotAFile, 0, "set aside by the holder, not stored");
  e.path = platform::AsidePath(mine);
  throw StoreFailure(e);
}

// Waits until the change handed over is stored; takes the lock and stores
// it (with all others) when the lock comes here first.
void WaitForHolder(Session& s, LockFile& lock, const platform::Parcel& mine) {
  platform::Clock& clock = *s.dev.clock;
  const std::string wall = platform::ResolvePath("SCRAWL.DTA");
  Progress seen = ProgressOf(lock, wall);
  platform::TimePoint since = clock.Time();
  lintel::KernelWait between(s);
  for (;;) {
    if (platform::ParcelGone(mine)) return ExpectStored(mine);
    if (clock.WaitLock(lock.fd(), kSlice)) {
      if (platform::ParcelGone(mine)) {
        lock.Unlock();
        return ExpectStored(mine);
      }
      HoldAndCommit(s, lock, nullptr, &mine);
      return ExpectStored(mine);
    }
    // The slice is a turn of the loop. A hang-up ends the visit here; the
    // change handed over is stored all the same, by the holder or the next
    // node.
    between.Serve();
    Progress now = ProgressOf(lock, wall);
    if (!(now == seen)) {
      seen = now;
      since = clock.Time();
    } else if (clock.Time() - since >= kStall) {
      bool back = platform::WithdrawParcel(mine) || platform::ParcelGone(mine);
      std::string who = seen.holder ? " (process " + std::to_string(seen.holder) + ")" : "";
      throw StoreFailure(
          platform::TimeoutError(lock.path() + ": time-out: the node holding the wall lock" + who +
                                 " made no progress for 10 s" +
                                 (back ? "" : "; it holds this change and may still store it")));
    }
  }
}

}  // namespace

void Commit(Session& s, const Change& change) {
  LockFile lock;
  if (lock.TryLock()) {
    HoldAndCommit(s, lock, &change, nullptr);
    return;
  }
  platform::Parcel mine;
  try {
    mine = platform::PutParcel(StoreDir(), kHandOverBox, ChangeText(change));
  } catch (const platform::RunError& e) {
    throw StoreFailure(e);
  }
  WaitForHolder(s, lock, mine);
}

void HealStore(Session& s) {
  try {
    if (!s.DropFilePath.empty()) platform::RemoveStaleTemps(s.DropFilePath, kLeftoverAgeSeconds);
    std::vector<StoreFile> table = StoreTable(s);
    // Nothing to finish, nothing handed over, bulletins of this wall: the
    // usual start takes no lock.
    if (!JournalStands() && !platform::AnyParcels(StoreDir(), kHandOverBox) &&
        !BulletinsStaleNow(table)) {
      Sweep(table);
      return;
    }
    LockFile lock;
    // A holder at work completes and sweeps what it finds itself.
    if (lock.TryLock()) HoldAndCommit(s, lock, nullptr, nullptr, true);
  } catch (const StoreFailure& e) {
    // The next commit meets the same failure and reports it; a journal
    // that cannot be finished is told now, as it keeps every line out.
    if (JournalStands())
      terminal::LogFailure(s, terminal::FailureLogLine(s, "the wall's journal not finished"),
                           e.where);
  } catch (const platform::RunError&) {
  }
}

}  // namespace wall
