// Files as the door sees them: names resolved case-insensitively, text read
// with any line end, whole files replaced atomically.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/errors.h"
#include "platform/loop/fd.h"

namespace platform {

// Maps a DOS-style name to a Linux path: backslashes become slashes, and
// each component that does not exist under its exact name is matched
// case-insensitively (exact match first, else the first match in name
// order). Components that match nothing are kept as given, so a new file is
// created under the name as written. asWritten is the name as the sysop
// wrote it, when name is its upper-cased form or derived from it (a file
// beside it): each of its components that equals name's in any case is
// tried first, before any search.
//
// A process resolves each name once and keeps the result: the files of an
// installation keep their names while the door runs. A name that was
// missing is looked up again once the door itself makes a file under
// another case of its path.
std::string ResolvePath(std::string_view name, std::string_view asWritten = {});
// Tells ResolvePath that the door made path (a file or a folder) by means
// other than this file's: an open with O_CREAT of its own, a mkdir.
void NoteFileMade(const std::string& path);
// Drops what ResolvePath kept (the files were renamed behind the door's
// back, or the current directory changed).
void ForgetResolvedPaths();
// Counts the calls of ForgetResolvedPaths: what is kept beside the
// resolutions (a folder found through a link) is good while it stays.
uint64_t ResolutionsEpoch();

// The names in a folder, "." and ".." among them, read straight from the
// kernel (no look at the folder besides); nothing when it cannot be read.
std::optional<std::vector<std::string>> ListFolder(const std::string& dir);

// True when path, exactly as given (no case search, no backslashes
// turned), is a regular file.
bool IsFileAsGiven(std::string_view path);

// True when the resolved name is a regular file that can be opened for
// reading. An empty name is false.
bool FileExists(std::string_view name);

// Reads a whole file (asWritten as for ResolvePath). Throws RunError (53
// missing or not a regular file: a FIFO, a device or a directory; 70
// denied, ...) naming name and the system's reason.
std::string ReadWholeFile(std::string_view name, std::string_view asWritten = {});

// ReadWholeFile for a file of the door's own (its wall and the files kept
// with it): run by root, a symbolic link is followed only as LinkRefusal
// (platform/ownership.h) allows, so a link planted in the installation
// shows no caller a file its owner could not read. Throws RunError
// kNotAFile naming the link for one that is refused.
std::string ReadOwnFile(std::string_view name);
// ReadOwnFile of a file that may be missing: nothing where FileExists
// would be false (missing, not a regular file, not readable), in one open
// instead of a look and an open.
std::optional<std::string> ReadOwnFileIfThere(std::string_view name);

// The failure reading name would meet (as ReadWholeFile throws it), or
// nothing when it can be read.
std::optional<RunError> ReadFailure(std::string_view name, std::string_view asWritten = {});

// The error code for a file the door writes that is not a regular file (a
// FIFO, a device, a directory, a dangling link): "Path/File access error".
constexpr ErrorCode kNotAFile = ErrorCode::kPathFileAccessError;

// The file a write of name changes: the resolved path when it is missing or
// a regular file, the target of a symbolic link to an existing regular
// file. Throws RunError kNotAFile (its message the path and why) for
// anything else, so nothing is created or replaced through it.
std::string RegularTarget(std::string_view name);

// path from the root: relative ones from the current directory, as a
// sysop finds them.
std::string AbsolutePath(const std::string& path);
// The folder of a path ("." for a bare name, "/" for the root's files) and
// its last component.
std::string DirOf(const std::string& path);
std::string BaseOf(const std::string& path);

// Why path, exactly as given, is not a file the door may use ("is a
// dangling symbolic link", "is a FIFO, not a file", ...): empty when it is
// missing, a regular file, or a symbolic link to an existing regular file.
std::string WhyNotAFile(const std::string& path);

// Whether a replacement also syncs its directory, making the rename itself
// durable; a step that replaces several files syncs their directories once
// at its end instead (SyncDirectories).
enum class DirSync { kEach, kLater };

// Replaces a file with new contents: written to a temporary file
// (".NAME.XXXXXX") in the same directory, flushed, renamed over the old
// one, keeping the old file's permissions (and its owner and group where
// the door may); a new file gets the rights of GiveNewFileRights
// (platform/ownership.h). Run by root, a symbolic link is followed only as
// LinkRefusal allows. A crash leaves the old file or the new one. Throws
// RunError (61 on a full disk, 70 when the directory or file is read-only,
// kNotAFile for a link root may not follow).
void ReplaceFile(std::string_view name, std::string_view contents,
                 DirSync dirSync = DirSync::kEach);

// A new version of a file, written to a temporary file beside its target,
// not yet in place; flushed too, unless it still holds its descriptor.
struct StagedFile {
  std::string temp, target;
  OwnedFd unflushed;  // open until FlushStaged (StageUnflushed only)
};
// Stages contents for name (RegularTarget, writable, a link followed as
// ReplaceFile follows it). A file that is not there yet gets the new-file
// model's owner and group and newMode (-1: the model's mode), one that is
// keeps its own. Throws RunError with the path and the reason in its message;
// nothing is left behind then.
StagedFile StageFile(std::string_view name, std::string_view contents, int newMode = -1);
// StageFile without the flush: the disk's write-back is started and the
// flush left to FlushStaged, so that several files staged together reach
// the disk together instead of one flush after another.
StagedFile StageUnflushed(std::string_view name, std::string_view contents, int newMode = -1);
// Flushes what StageUnflushed wrote and closes it (nothing for a file
// flushed already). Throws RunError naming the target; the temporary file
// stays for DiscardStaged.
void FlushStaged(StagedFile& f);
// StageFile for a path taken as it is: no case-insensitive lookup, no
// check of what is there now (a new file of the door's own).
StagedFile StageExact(const std::string& path, std::string_view contents);
// Renames the staged file over its target. Throws RunError.
void PutInPlace(const StagedFile& f);
// Removes a staged file that will not be put in place.
void DiscardStaged(const StagedFile& f);
// Syncs the directory that holds path, making renames into it durable.
void SyncDirectoryOf(const std::string& path);

// ReplaceFile for a file that must be written whatever the disk: when no
// temporary file can be made or written (a full or read-only disk, a
// directory the door may not write into), the existing file is rewritten
// in place if the new contents fit in the blocks it has. A crash then may
// leave old and new bytes mixed, but never a file cut short. For the drop
// files, which the host needs back: its links are followed even by root.
void ReplaceOrRewriteFile(std::string_view name, std::string_view contents);

// Syncs the directories that replacements of these names renamed into,
// each directory once.
void SyncDirectories(std::initializer_list<std::string_view> names);

// Removes the temporary files that replacing name left behind (a process
// killed between making one and renaming it) once they are older than
// maxAgeSeconds; younger ones may still be in use.
void RemoveStaleTemps(std::string_view name, int maxAgeSeconds);
// The same for several names, each directory read once.
void RemoveStaleTemps(const std::vector<std::string>& names, int maxAgeSeconds);

// The identity (inode number) of the file a name resolves to, its link
// followed; 0 when there is none. A file replaced by rename gets another.
uint64_t FileId(std::string_view name);
// FileId of a path taken as it is, with no case-insensitive lookup (which
// reads the whole directory when the name is missing).
uint64_t FileIdExact(const std::string& path);

// Removes a file; a missing one is no error.
void RemoveFile(const std::string& path);

// Writes bytes at an offset of an existing file (or creates it), in place.
// Used for the fixed-size PCBoard records. Throws RunError.
void WriteAt(std::string_view name, int64_t offset, std::string_view bytes);

// Appends bytes to a file, creating it when missing (with the new-file
// model's rights). Only a regular file (or a link to one, as ReplaceFile
// follows it) is appended to, and the open never blocks. Throws
// RunError with the path and the reason in its message.
void AppendFile(std::string_view name, std::string_view bytes);

// Lines of an in-memory text. A line ends at CR LF, a lone CR or a lone LF;
// a last line without an end is a line too.
struct TextReader {
  std::string data;
  size_t pos = 0;

  TextReader() = default;
  explicit TextReader(std::string d) : data(std::move(d)) {}
  // Opens a file (throws RunError 53 when missing).
  static TextReader Open(std::string_view name, std::string_view asWritten = {});
  bool AtEnd() const { return pos >= data.size(); }
  // The next line without its end. Throws RunError 62 at the end.
  std::string ReadLine();
};

}  // namespace platform
