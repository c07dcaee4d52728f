// Parcels handed over through a directory, by rename.
#include "platform/files/parcels.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "platform/base/errors.h"
#include "platform/files/files.h"

namespace platform {
namespace {

const char* const kWait = ".WAIT.";
const char* const kTake = ".TAKE.";
const char* const kAside = ".BAD.";

// What tells this boot of this machine and this process-id namespace from
// the others that may share the folder (containers, other machines): a
// process id names this very process only where both are the same. 16 hex
// digits, or "0" when they cannot be read (no process is then signalled).
const std::string& Place() {
  static const std::string place = [] {
    std::ifstream boot("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(boot, id);
    char ns[64] = {};
    if (id.empty() || readlink("/proc/self/ns/pid", ns, sizeof ns - 1) <= 0)
      return std::string("0");
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : id + "\n" + ns) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(hex);
  }();
  return place;
}

// Wall-clock nanoseconds, 20 digits, the process id, then its place: names
// that sort by arrival across the processes of one machine.
std::string Stamp() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%010lld%09ld.%d.", static_cast<long long>(ts.tv_sec), ts.tv_nsec,
                static_cast<int>(getpid()));
  return buf + Place();
}

std::string Prefix(const std::string& dir, const std::string& box, const char* kind) {
  return dir + "/." + box + kind;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Whether a stamp is one Stamp makes: digits, dots and lower-case hex.
bool IsStamp(const std::string& stamp) {
  return !stamp.empty() && stamp.size() <= 64 &&
         std::all_of(stamp.begin(), stamp.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '.';
         });
}

// The stamps of the box's parcels, taken ones and waiting ones, from one
// reading of the directory; a name in the box that no sender made is none.
struct Stamped {
  std::vector<std::string> taken, waiting;
};
Stamped Stamps(const std::string& dir, const std::string& box) {
  const std::string take = "." + box + kTake, wait = "." + box + kWait;
  Stamped out;
  std::optional<std::vector<std::string>> names = ListFolder(dir);
  if (!names) return out;
  for (const std::string& name : *names) {
    for (auto [prefix, into] : {std::pair{&take, &out.taken}, std::pair{&wait, &out.waiting}}) {
      if (name.size() > prefix->size() && name.compare(0, prefix->size(), *prefix) == 0 &&
          IsStamp(name.substr(prefix->size())))
        into->push_back(name.substr(prefix->size()));
    }
  }
  return out;
}

Parcel ParcelOf(const std::string& dir, const std::string& box, const std::string& stamp) {
  return {Prefix(dir, box, kWait) + stamp, Prefix(dir, box, kTake) + stamp, {}};
}

}  // namespace

Parcel PutParcel(const std::string& dir, const std::string& box, const std::string& contents) {
  Parcel p = ParcelOf(dir, box, Stamp());
  // Staged as a temporary file of the box's own file, so that a sender
  // killed before the rename leaves a leftover that the sweep removes.
  StagedFile f = StageExact(dir + "/" + box, contents);
  if (rename(f.temp.c_str(), p.waiting.c_str()) != 0) {
    int err = errno;
    DiscardStaged(f);
    throw SystemError(err, p.waiting);
  }
  SyncDirectoryOf(p.waiting);
  return p;
}

std::vector<Parcel> TakeParcels(const std::string& dir, const std::string& box) {
  Stamped found = Stamps(dir, box);
  std::vector<std::string> stamps = std::move(found.taken);
  for (const std::string& s : found.waiting) {
    Parcel p = ParcelOf(dir, box, s);
    if (rename(p.waiting.c_str(), p.taken.c_str()) == 0) stamps.push_back(s);
  }
  std::sort(stamps.begin(), stamps.end());
  stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
  std::vector<Parcel> out;
  for (const std::string& s : stamps) {
    Parcel p = ParcelOf(dir, box, s);
    try {
      p.contents = ReadWholeFile(p.taken);
    } catch (const RunError&) {
      continue;  // withdrawn meanwhile, or not a file
    }
    out.push_back(std::move(p));
  }
  return out;
}

bool AnyParcels(const std::string& dir, const std::string& box) {
  Stamped found = Stamps(dir, box);
  return !found.waiting.empty() || !found.taken.empty();
}

bool ParcelGone(const Parcel& p) { return !Exists(p.waiting) && !Exists(p.taken); }

// A taker's rename and this unlink cannot both win.
bool WithdrawParcel(const Parcel& p) { return unlink(p.waiting.c_str()) == 0; }

int ParcelSender(const Parcel& p) {
  size_t dot = p.taken.rfind('.');
  if (dot == std::string::npos || Place() == "0" ||
      p.taken.compare(dot + 1, std::string::npos, Place()) != 0)
    return 0;
  size_t pid = p.taken.rfind('.', dot - 1);
  return pid == std::string::npos ? 0 : std::atoi(p.taken.c_str() + pid + 1);
}

std::vector<int> WaitingSenders(const std::string& dir, const std::string& box) {
  std::vector<int> out;
  for (const std::string& s : Stamps(dir, box).waiting)
    out.push_back(ParcelSender(ParcelOf(dir, box, s)));
  return out;
}

void ReturnParcel(const Parcel& p) { rename(p.taken.c_str(), p.waiting.c_str()); }

std::string AsidePath(const Parcel& p) {
  std::string stamp = ParcelStamp(p);
  return p.taken.substr(0, p.taken.size() - stamp.size() - 6) + kAside + stamp;
}

bool ParcelSetAside(const Parcel& p) { return Exists(AsidePath(p)); }

std::string SetParcelAside(const Parcel& p) {
  std::string aside = AsidePath(p);
  if (rename(p.taken.c_str(), aside.c_str()) != 0) throw SystemError(errno, p.taken);
  return aside;
}

std::string ParcelStamp(const Parcel& p) {
  size_t at = p.taken.rfind(kTake);
  return at == std::string::npos ? std::string() : p.taken.substr(at + 6);
}

std::optional<Parcel> ParcelOfStamp(const std::string& dir, const std::string& box,
                                    const std::string& stamp) {
  bool ours =
      !stamp.empty() && stamp.size() <= 64 && std::all_of(stamp.begin(), stamp.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '.';
      });
  if (!ours) return std::nullopt;
  return ParcelOf(dir, box, stamp);
}

}  // namespace platform
