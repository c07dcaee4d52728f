// The one commit path of the wall. The node that gets the lock completes a
// commit a killed node left half done, takes every change handed over to
// it, applies them and its own in arrival order, and writes the changed
// files of the table as one set (platform/file_set.h). A node that finds
// the lock held hands its change over (platform/parcels.h) and waits until
// it is stored, by the holder or, when the lock comes to it, by itself.
#include "lintel/lintel.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/files.h"
#include "platform/parcels.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "wall/store.h"
#include "wall/store_files.h"

namespace wall {
namespace {

// The longest single wait in the kernel between two looks at the hand-over,
// the line and the signals.
constexpr int64_t kSliceMs = 250;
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
  }
  return false;
}

void Merge(Changed& all, const Changed& one) {
  all.lines = all.lines || one.lines;
  all.net = all.net || one.net;
  all.spool = all.spool || one.spool;
}

void Sweep(const std::vector<StoreFile>& table) {
  std::vector<std::string> names{JournalPath(), StoreDir() + "/" + kHandOverBox};
  for (const StoreFile& f : table) names.push_back(f.name);
  platform::RemoveStaleTemps(names, kLeftoverAgeSeconds);
}

// Applies the changes handed over and the holder's own, in arrival order,
// and writes the result with the parcels removed.
void CommitAll(Session& s, const std::vector<platform::Parcel>& parcels, const Change* own) {
  std::vector<StoreFile> table = StoreTable(s);
  WallState st = ReadState();
  Changed all;
  for (const platform::Parcel& p : parcels) {
    // A parcel that is not a change (cut, or not ours) is dropped.
    if (std::optional<Change> c = ParseChange(p.contents)) Merge(all, ApplyChange(st, *c));
  }
  if (own) Merge(all, ApplyChange(st, *own));
  if (all.lines || all.net || all.spool || !parcels.empty()) {
    platform::FileSet set(JournalPath());
    for (const StoreFile& f : table)
      if (PartChanged(f.from, all)) set.Stage(f.name, f.render(st), f.newMode);
    for (const platform::Parcel& p : parcels) set.Remove(p.taken);
    set.PutInPlace();
  }
  Sweep(table);
}

// The holder's commit, the lock held; the lock is let go before it
// returns or throws. mine is the holder's own hand-over, if it made one.
void HoldAndCommit(Session& s, LockFile& lock, const Change* own, const platform::Parcel* mine) {
  std::vector<platform::Parcel> parcels;
  try {
    platform::RollForward(JournalPath());
    parcels = platform::TakeParcels(StoreDir(), kHandOverBox);
    CommitAll(s, parcels, own);
  } catch (const platform::RunError& e) {
    // Nothing changed: the others' changes go back for the next holder;
    // this node's own is taken back, as its caller is told it failed.
    for (const platform::Parcel& p : parcels) {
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

// Waits until the change handed over is stored; takes the lock and stores
// it (with all others) when the lock comes here first.
void WaitForHolder(Session& s, LockFile& lock, const platform::Parcel& mine) {
  platform::Clock& clock = *s.dev.clock;
  const std::string wall = platform::ResolvePath("SCRAWL.DTA");
  Progress seen = ProgressOf(lock, wall);
  int64_t since = clock.Millis();
  terminal::LocalPresent(s);
  for (;;) {
    if (platform::ParcelGone(mine)) return;
    if (clock.WaitLock(lock.fd(), kSliceMs)) {
      if (platform::ParcelGone(mine)) {
        lock.Unlock();
        return;
      }
      HoldAndCommit(s, lock, nullptr, &mine);
      return;
    }
    // A hang-up ends the visit here; the change handed over is stored all
    // the same, by the holder or the next node.
    lintel::LeaveIfPending(s);
    Progress now = ProgressOf(lock, wall);
    if (!(now == seen)) {
      seen = now;
      since = clock.Millis();
    } else if (clock.Millis() - since >= kStallMs) {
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
    Sweep(StoreTable(s));
    if (!s.DropFilePath.empty()) platform::RemoveStaleTemps(s.DropFilePath, kLeftoverAgeSeconds);
    bool half = platform::FileId(JournalPath()) != 0;
    if (!half && !platform::AnyParcels(StoreDir(), kHandOverBox)) return;
    LockFile lock;
    // A holder at work completes what it finds itself.
    if (lock.TryLock()) HoldAndCommit(s, lock, nullptr, nullptr);
    if (!s.DropFilePath.empty()) platform::RemoveStaleTemps(s.DropFilePath, kLeftoverAgeSeconds);
  } catch (const platform::RunError&) {
    // The next commit meets the same failure and reports it.
  }
}

}  // namespace wall
