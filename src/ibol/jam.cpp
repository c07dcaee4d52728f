// The JAM base: the fixed header, message headers with their subfields,
// texts, the index and last-read records, laid out as the JAM format
// defines them (little-endian 32-bit fields throughout).
#include "ibol/jam.h"

#include <algorithm>
#include <utility>

#include "ibol/ftn.h"
#include "ibol/jam_io.h"
#include "platform/files/files.h"

namespace ibol {

JamError::JamError(platform::ErrorCode errorCode, const std::string& file, const std::string& what,
                   int err)
    : platform::RunError(errorCode, 0, file + ": " + what) {
  path = file;
  reason = err;
}

namespace {

using io::File;
using io::Get16;
using io::Get32;
using io::Put16;
using io::Put32;

const std::string kSignature("JAM\0", 4);
constexpr size_t kFixedHeader = 1024;  // the base's header at the start of .jhr
constexpr size_t kMessageHeader = 76;  // a message header before its subfields
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kMaxSubfields = 64 * 1024;  // more is no header of ours to read

// Subfield ids.
enum : uint16_t {
  kOrigAddress = 0,
  kSender = 2,
  kReceiver = 3,
  kMsgId = 4,
  kSubject = 6,
  kKludge = 2000,
};

// The base's fixed header fields the wall uses.
struct BaseHeader {
  uint32_t modCounter = 0, activeMsgs = 0, baseMsgNum = 1;
};

BaseHeader ReadBaseHeader(const File& jhr) {
  std::string h = jhr.Read(0, 24);
  if (h.size() < 24 || h.compare(0, 4, kSignature) != 0) jhr.Fail("is not a JAM header file", 0);
  BaseHeader b{Get32(h, 8), Get32(h, 12), Get32(h, 20)};
  if (b.baseMsgNum == 0) b.baseMsgNum = 1;
  return b;
}

std::string NewBaseHeader(uint32_t now) {
  std::string h = kSignature;
  Put32(h, now);    // date created
  Put32(h, 0);      // modification counter
  Put32(h, 0);      // active messages
  Put32(h, kNone);  // no password
  Put32(h, 1);      // the first message number
  h.resize(kFixedHeader, '\0');
  return h;
}

void AddSubfield(std::string& out, uint16_t id, std::string_view data) {
  Put16(out, id);
  Put16(out, 0);
  Put32(out, static_cast<uint32_t>(data.size()));
  out += data;
}

std::string Subfields(const JamMessage& m) {
  std::string s;
  if (!m.origin.empty()) AddSubfield(s, kOrigAddress, m.origin);
  AddSubfield(s, kSender, m.from);
  AddSubfield(s, kReceiver, m.to);
  AddSubfield(s, kSubject, m.subject);
  if (!m.msgid.empty()) AddSubfield(s, kMsgId, m.msgid);
  for (const std::string& k : m.kludges) AddSubfield(s, kKludge, k);
  return s;
}

std::string MessageHeader(const JamMessage& m, uint32_t number, uint32_t textAt,
                          const std::string& subfields) {
  std::string h = kSignature;
  Put16(h, 1);  // revision
  Put16(h, 0);
  Put32(h, static_cast<uint32_t>(subfields.size()));
  Put32(h, 0);  // times read
  Put32(h, m.msgid.empty() ? kNone : JamCrc(m.msgid));
  Put32(h, kNone);                          // no reply
  for (int i = 0; i < 3; ++i) Put32(h, 0);  // reply links
  Put32(h, m.dateWritten);
  Put32(h, 0);  // date received
  Put32(h, 0);  // date processed: the tosser's to set when it exports
  Put32(h, number);
  Put32(h, m.attribute);
  Put32(h, 0);  // attribute 2
  Put32(h, textAt);
  Put32(h, static_cast<uint32_t>(m.text.size()));
  Put32(h, kNone);  // no password
  Put32(h, 0);      // cost
  return h + subfields;
}

// False when a subfield runs past the end: the header is broken.
bool ParseSubfields(std::string_view s, JamMessage& m) {
  for (size_t pos = 0; pos < s.size();) {
    if (s.size() - pos < 8) return false;
    uint16_t id = Get16(s, pos);
    uint32_t len = Get32(s, pos + 4);
    pos += 8;
    if (len > s.size() - pos) return false;
    std::string data(s.substr(pos, len));
    pos += len;
    switch (id) {
      case kOrigAddress:
        m.origin = data;
        break;
      case kSender:
        m.from = data;
        break;
      case kReceiver:
        m.to = data;
        break;
      case kMsgId:
        m.msgid = data;
        break;
      case kSubject:
        m.subject = data;
        break;
      case kKludge:
        m.kludges.push_back(data);
        break;
      default:
        break;
    }
  }
  return true;
}

enum class Read { kMessage, kDeleted, kBroken };

// Where a message's text lies in the .jdt file.
struct TextSpan {
  uint64_t at = 0, length = 0;
  bool Overlaps(const TextSpan& o) const { return at < o.at + o.length && o.at < at + length; }
};

// One index entry of a scan, its header read.
struct Entry {
  Read state = Read::kBroken;
  JamMessage message;
  TextSpan text;
};

// The header that starts at offset, without its text. Broken: no whole
// header there, subfields that run past their length, or a text that
// cannot be whole in a .jdt file of jdtSize bytes (or is longer than any
// post).
Entry ReadHeader(const File& jhr, uint32_t offset, uint64_t jdtSize) {
  Entry e;
  if (offset < kFixedHeader) return e;
  std::string h = jhr.Read(offset, kMessageHeader);
  if (h.size() < kMessageHeader || h.compare(0, 4, kSignature) != 0) return e;
  JamMessage& m = e.message;
  m.attribute = Get32(h, 52);
  if (m.attribute & kMsgDeleted) {
    e.state = Read::kDeleted;
    return e;
  }
  uint32_t subLen = Get32(h, 8);
  if (subLen > kMaxSubfields) return e;
  std::string sub = jhr.Read(offset + kMessageHeader, subLen);
  if (sub.size() < subLen || !ParseSubfields(sub, m)) return e;
  m.dateWritten = Get32(h, 36);
  e.text = {Get32(h, 60), Get32(h, 64)};
  if (e.text.length > JamBase::kMaxText || e.text.at + e.text.length > jdtSize) return e;
  e.state = Read::kMessage;
  return e;
}

// Two messages whose texts share bytes are both broken: which header is
// wrong cannot be told, and either read would carry the other's words
// (two posts joined in one line). Sorted by where the texts start, a text
// overlaps another exactly when it starts before the furthest end of
// those before it, or ends after the start of the one after it.
void MarkOverlaps(std::vector<Entry>& entries) {
  std::vector<Entry*> spans;
  for (Entry& e : entries)
    if (e.state == Read::kMessage && e.text.length > 0) spans.push_back(&e);
  std::sort(spans.begin(), spans.end(),
            [](const Entry* a, const Entry* b) { return a->text.at < b->text.at; });
  std::vector<bool> overlaps(spans.size(), false);
  uint64_t furthest = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    const TextSpan& t = spans[i]->text;
    if (i > 0 && t.at < furthest) overlaps[i] = true;
    if (i + 1 < spans.size() && t.Overlaps(spans[i + 1]->text)) overlaps[i] = true;
    furthest = std::max(furthest, t.at + t.length);
  }
  for (size_t i = 0; i < spans.size(); ++i)
    if (overlaps[i]) spans[i]->state = Read::kBroken;
}

// The four files of a base, open for one operation.
struct Files {
  File jhr, jdt, jdx, jlr;
};

// Undoes a half-done append: every file cut back to its old size and the
// base's counters written back.
class Rollback {
 public:
  Rollback(const Files& f, std::string counters) : f_(f), counters_(std::move(counters)) {
    sizes_[0] = f.jhr.Size();
    sizes_[1] = f.jdt.Size();
    sizes_[2] = f.jdx.Size();
  }
  uint64_t Size(int i) const { return sizes_[i]; }
  void Done() { done_ = true; }
  ~Rollback() {
    if (done_) return;
    try {
      f_.jdx.Truncate(sizes_[2]);
      f_.jdt.Truncate(sizes_[1]);
      f_.jhr.Truncate(sizes_[0]);
      if (!counters_.empty()) f_.jhr.Write(8, counters_);
    } catch (const JamError&) {
    }
  }

 private:
  const Files& f_;
  std::string counters_;
  uint64_t sizes_[3] = {};
  bool done_ = false;
};

}  // namespace

JamBase::JamBase(std::string path, LockRetry retry)
    : path_(std::move(path)), retry_(std::move(retry)) {}

std::string JamBase::File(const char* extension) const {
  return platform::ResolvePath(path_ + extension);
}

// Each of the four files is looked at before any is opened: one that is
// there but is no regular file (or link to one) stops the operation.
void JamBase::CheckFiles() const {
  for (const char* extension : {".jhr", ".jdt", ".jdx", ".jlr"})
    io::File::CheckIsFile(File(extension));
}

JamBase::Range JamBase::Numbers() const {
  CheckFiles();
  io::File jhr = io::File::Open(File(".jhr"), false);
  Range r;
  if (!jhr.IsOpen()) return r;
  r.exists = true;
  BaseHeader b = ReadBaseHeader(jhr);
  io::File jdx = io::File::Open(File(".jdx"), false);
  uint64_t count = jdx.IsOpen() ? jdx.Size() / 8 : 0;
  r.first = b.baseMsgNum;
  r.highest = static_cast<uint32_t>(b.baseMsgNum - 1 + count);
  return r;
}

uint32_t JamBase::Append(const JamMessage& m, uint32_t now) {
  CheckFiles();
  bool fresh = !io::File::Exists(File(".jhr"));
  if (fresh && (io::File::Exists(File(".jdt")) || io::File::Exists(File(".jdx"))))
    throw JamError(platform::ErrorCode::kDeviceIoError, path_,
                   "the base has texts or an index but no .jhr file");
  Files f;
  f.jhr = io::File::Open(File(".jhr"), true, true);
  f.jhr.Lock(retry_);
  // A new base's header is written only under the lock, so that two
  // programs making the base at once cannot both write one.
  if (f.jhr.Size() == 0) f.jhr.Write(0, NewBaseHeader(now));
  f.jdt = io::File::Open(File(".jdt"), true, true);
  f.jdx = io::File::Open(File(".jdx"), true, true);
  f.jlr = io::File::Open(File(".jlr"), true, true);

  BaseHeader b = ReadBaseHeader(f.jhr);
  std::string counters = f.jhr.Read(8, 8);
  Rollback undo(f, counters);
  if (undo.Size(2) % 8 != 0) f.jdx.Fail("is not a whole index", 0);
  if (undo.Size(0) > kNone || undo.Size(1) > kNone) f.jhr.Fail("is full", 0);
  uint32_t number = static_cast<uint32_t>(b.baseMsgNum + undo.Size(2) / 8);
  uint32_t textAt = static_cast<uint32_t>(undo.Size(1));
  uint32_t headerAt = static_cast<uint32_t>(undo.Size(0));

  f.jdt.Write(textAt, m.text);
  f.jhr.Write(headerAt, MessageHeader(m, number, textAt, Subfields(m)));
  std::string index;
  Put32(index, JamCrc(m.to));
  Put32(index, headerAt);
  f.jdx.Write(undo.Size(2), index);
  std::string raised;
  Put32(raised, b.modCounter + 1);
  Put32(raised, b.activeMsgs + 1);
  f.jhr.Write(8, raised);
  undo.Done();
  return number;
}

uint32_t JamBase::ScanBackward(uint32_t after, uint32_t upTo,
                               const std::function<bool(const JamMessage&)>& visit) const {
  CheckFiles();
  io::File jhr = io::File::Open(File(".jhr"), true);
  if (!jhr.IsOpen()) return 0;
  jhr.Lock(retry_);
  BaseHeader b = ReadBaseHeader(jhr);
  io::File jdt = io::File::Open(File(".jdt"), false);
  io::File jdx = io::File::Open(File(".jdx"), false);
  if (!jdx.IsOpen()) return 0;
  const uint64_t total = jdx.Size() / 8;
  if (upTo < b.baseMsgNum) return 0;
  uint64_t count = std::min<uint64_t>(total, uint64_t{upTo} - b.baseMsgNum + 1);
  uint64_t first = std::max<uint64_t>(uint64_t{after} + 1, b.baseMsgNum) - b.baseMsgNum;
  if (first >= count) return 0;
  // The messages asked for and one on each side, whose texts may run into
  // theirs.
  uint64_t from = first > 0 ? first - 1 : 0, to = std::min(count + 1, total);
  std::string index = jdx.Read(from * 8, static_cast<size_t>((to - from) * 8));
  const uint64_t jdtSize = jdt.IsOpen() ? jdt.Size() : 0;
  std::vector<Entry> entries(index.size() / 8);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint32_t offset = Get32(index, i * 8 + 4);
    if (offset == kNone) {
      entries[i].state = Read::kDeleted;  // a message taken out
    } else {
      entries[i] = ReadHeader(jhr, offset, jdtSize);
    }
  }
  MarkOverlaps(entries);
  uint32_t broken = 0;
  for (uint64_t n = std::min<uint64_t>(count, from + entries.size()); n-- > first;) {
    Entry& e = entries[n - from];
    if (e.state == Read::kMessage && e.text.length > 0) {
      e.message.text = jdt.Read(e.text.at, static_cast<size_t>(e.text.length));
      if (e.message.text.size() != e.text.length) e.state = Read::kBroken;
    }
    broken += e.state == Read::kBroken;
    if (e.state != Read::kMessage) continue;
    e.message.number = static_cast<uint32_t>(b.baseMsgNum + n);
    if (!visit(e.message)) break;
  }
  return broken;
}

uint32_t JamBase::LastRead(const std::string& reader) const {
  CheckFiles();
  io::File jlr = io::File::Open(File(".jlr"), false);
  if (!jlr.IsOpen()) return 0;
  std::string all = jlr.Read(0, static_cast<size_t>(jlr.Size()));
  uint32_t crc = JamCrc(reader);
  for (size_t at = 0; at + 16 <= all.size(); at += 16)
    if (Get32(all, at) == crc && Get32(all, at + 4) == crc) return Get32(all, at + 8);
  return 0;
}

void JamBase::SetLastRead(const std::string& reader, uint32_t number) {
  CheckFiles();
  io::File jhr = io::File::Open(File(".jhr"), true);
  if (!jhr.IsOpen()) throw JamError(platform::ErrorCode::kFileNotFound, path_, "no such base");
  jhr.Lock(retry_);
  io::File jlr = io::File::Open(File(".jlr"), true, true);
  uint64_t size = jlr.Size();
  std::string all = jlr.Read(0, static_cast<size_t>(size));
  uint32_t crc = JamCrc(reader);
  uint64_t at = size - size % 16;  // a new record goes at the end
  for (size_t i = 0; i + 16 <= all.size(); i += 16)
    if (Get32(all, i) == crc && Get32(all, i + 4) == crc) at = i;
  std::string record;
  Put32(record, crc);
  Put32(record, crc);  // the reader's own id: its name's CRC
  Put32(record, number);
  Put32(record, number);
  jlr.Write(at, record);
}

}  // namespace ibol
