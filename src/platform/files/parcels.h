// Parcels: small files one process hands to another through a directory.
// A parcel is written and synced under a temporary name, then renamed to
// ".<box>.WAIT.<stamp>" where the stamp (wall-clock nanoseconds, the
// process id and what tells its boot and process-id namespace) sorts
// parcels by arrival. The taker renames each to
// ".<box>.TAKE.<stamp>" before it reads it, so a sender can still take a
// waiting parcel back, and never one that is being acted on.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Parcel {
  std::string waiting, taken;  // its two paths
  std::string contents;        // filled by TakeParcels
};

// Puts a parcel into the box (dir/.<box>...). Throws RunError with the
// path and the reason.
Parcel PutParcel(const std::string& dir, const std::string& box, const std::string& contents);

// Takes every parcel of the box: those taken before by a process that died
// (still ".TAKE.") and the waiting ones, in arrival order, read.
std::vector<Parcel> TakeParcels(const std::string& dir, const std::string& box);

// Whether a box holds any parcel, waiting or taken.
bool AnyParcels(const std::string& dir, const std::string& box);

// Whether the parcel is gone: neither waiting nor taken.
bool ParcelGone(const Parcel& p);
// Takes a waiting parcel back; false when it was taken or is gone.
bool WithdrawParcel(const Parcel& p);
// The process that put the parcel in (from its stamp); 0 when unknown, or
// when it runs on another boot or in another process-id namespace, where
// its number names a stranger.
int ParcelSender(const Parcel& p);
// The senders of the parcels waiting in the box.
std::vector<int> WaitingSenders(const std::string& dir, const std::string& box);
// Puts a taken parcel back to waiting, for the next taker.
void ReturnParcel(const Parcel& p);
// Sets a taken parcel aside as ".<box>.BAD.<stamp>", kept for a look, never
// taken again; returns its path. Throws RunError.
std::string SetParcelAside(const Parcel& p);
// Where a parcel set aside is kept, and whether it is there.
std::string AsidePath(const Parcel& p);
bool ParcelSetAside(const Parcel& p);

// A parcel's stamp, and the parcel of a stamp read back: nothing for a
// stamp that PutParcel does not make, so none can name another path.
std::string ParcelStamp(const Parcel& p);
std::optional<Parcel> ParcelOfStamp(const std::string& dir, const std::string& box,
                                    const std::string& stamp);

}  // namespace platform
