/*
 * Encodes and decodes run recordings. Writer appends each frame to a byte buffer as varints and
 * zigzagged deltas, and BodyOf puts the header in front whenever a body or a compressed recording
 * is asked for. Compress puts the magic before a level-9 zlib stream. Read checks the size and
 * magic, inflates under the body limit, then walks the body with a bounded Cursor, checking every
 * field and event before handing each frame to the callback. ReadAll gathers those frames into a
 * FrameList and empties it again if the reading fails.
 */
#include "online/recording.h"

#include <zlib.h>

#include <cstring>

namespace recording {

namespace {

// Stores seven bits per byte, low bits first, with the top bit set while more bytes follow: 300
// becomes 0xAC 0x02.
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

// Folds signed into unsigned so that small magnitudes stay small: 0→0, -1→1, 1→2, -2→3.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// The inverse of ZigZag: 3 gives 1 ^ -1, which is -2.
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// A bounded reader of the body: every read fails once past the end.
class Cursor {
 public:
  explicit Cursor(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Byte(std::uint8_t& out) {
    if (at_ >= bytes_.size()) return false;
    out = bytes_[at_++];
    return true;
  }
  // Reads at most ten bytes; the tenth (shift 63) may carry only bit 0, so a value over 64 bits or
  // a run that never ends fails.
  bool Varint(std::uint64_t& out) {
    out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      out |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return shift < 63 || b <= 1;
    }
    return false;
  }
  bool Bytes(std::uint8_t* out, std::size_t n) {
    // Compares against the bytes remaining rather than at_ + n, which cannot overflow because at_
    // never passes the size.
    if (bytes_.size() - at_ < n) return false;
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

// Refuses coordinates outside ±kMaxPointer before narrowing to 32 bits.
bool ReadPointer(Cursor& in, std::int32_t& out) {
  std::uint64_t v = 0;
  if (!in.Varint(v)) return false;
  const std::int64_t value = UnZigZag(v);
  if (value < -kMaxPointer || value > kMaxPointer) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

// Resets everything, including any mark, so that one Writer can start a fresh recording; AddFrame
// ignores frames until this has run.
void Writer::Start(const Header& header) {
  started_ = true;
  header_ = header;
  frames_ = 0;
  lastStep_ = 0;
  frameBytes_.clear();
  marked_ = false;
  markFrames_ = 0;
  markBytes_ = 0;
}

// The head varint is the zigzagged step delta shifted left, with the has-events flag in bit 0. A
// step of 16667 after 16600 gives delta 67, zigzag 134, and a head of 268 without events or 269
// with them.
void Writer::AddFrame(std::int64_t clockStep, const std::vector<Event>& events) {
  if (!started_) return;
  ++frames_;
  // Steps are nearly equal from frame to frame: their difference is small.
  PutVarint(frameBytes_, (ZigZag(clockStep - lastStep_) << 1) | (events.empty() ? 0 : 1));
  lastStep_ = clockStep;
  if (events.empty()) return;
  PutVarint(frameBytes_, events.size());
  for (const Event& e : events) {
    frameBytes_.push_back(static_cast<std::uint8_t>(e.kind));
    // Press, Release, Upload and Window keep only the low byte of a; Click has no operand.
    switch (e.kind) {
      case EventKind::Press:
      case EventKind::Release:
      case EventKind::Upload:
      case EventKind::Window:
        frameBytes_.push_back(static_cast<std::uint8_t>(e.a));
        break;
      case EventKind::Move:
        PutVarint(frameBytes_, ZigZag(e.a));
        PutVarint(frameBytes_, ZigZag(e.b));
        break;
      case EventKind::Click:
        break;
      case EventKind::Relaunch:
        // Writes a's four bytes low byte first, as Read reassembles them.
        for (int i = 0; i < 4; ++i) frameBytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(e.a) >> (8 * i)));
        break;
    }
  }
}

std::vector<std::uint8_t> Writer::Body() const { return BodyOf(frames_, frameBytes_.size()); }

// Records the frame count and the byte length together; frames only append, so the bytes before
// markBytes_ remain exactly the frames up to the mark.
void Writer::Mark() {
  marked_ = true;
  markFrames_ = frames_;
  markBytes_ = frameBytes_.size();
}

std::vector<std::uint8_t> Writer::FinishAtMark() const {
  if (!started_ || !marked_) return {};
  return Compress(BodyOf(markFrames_, markBytes_));
}

// Uses a prefix of frameBytes_ with its own count, so Body and FinishAtMark share one layout.
std::vector<std::uint8_t> Writer::BodyOf(std::int64_t frames, std::size_t frameBytes) const {
  std::vector<std::uint8_t> body;
  // 200 covers the fixed header of 1+4+1+20+160 = 186 bytes plus a frame-count varint of up to ten
  // bytes.
  body.reserve(200 + frameBytes);
  body.push_back(kVersion);
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(header_.seed >> (8 * i)));
  body.push_back(header_.language);
  body.insert(body.end(), header_.settings.begin(), header_.settings.end());
  body.insert(body.end(), header_.records.begin(), header_.records.end());
  PutVarint(body, static_cast<std::uint64_t>(frames));
  body.insert(body.end(), frameBytes_.begin(), frameBytes_.begin() + static_cast<std::ptrdiff_t>(frameBytes));
  return body;
}

std::vector<std::uint8_t> Writer::Finish() const { return Compress(Body()); }

// Allocates room for the magic and zlib's worst case, then shrinks to the real size; a zlib
// failure gives an empty vector.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(kMagic.size() + size);
  std::memcpy(out.data(), kMagic.data(), kMagic.size());
  if (compress2(out.data() + kMagic.size(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  out.resize(kMagic.size() + size);
  return out;
}

// substr clamps, so input shorter than the magic compares unequal instead of throwing.
bool LooksLikeRecording(std::string_view bytes) { return bytes.substr(0, kMagic.size()) == kMagic; }

// Inflates in 16 KiB chunks and checks each chunk against maxOut before keeping it, so a small
// stream that expands hugely stops at the limit instead of being held whole.
bool Inflate(std::string_view compressed, std::size_t maxOut, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = "cannot start inflating";
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  std::uint8_t chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const std::size_t produced = sizeof chunk - z.avail_out;
    if (out.size() + produced > maxOut) {
      inflateEnd(&z);
      error = "the recording inflates beyond its limit";
      return false;
    }
    out.insert(out.end(), chunk, chunk + produced);
    // No progress with input left means a stream that wants more than it has.
    if (status == Z_OK && produced == 0 && z.avail_in == 0) break;
  }
  // The stream counts as complete only when zlib reached its end and used all the input, so bytes
  // after the stream, or a zlib error that broke the loop, count as damage.
  const bool complete = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!complete) {
    error = "the recording's compressed stream is damaged or cut short";
    return false;
  }
  return true;
}

bool Read(std::string_view bytes, const Limits& limits, Header& header, std::int64_t& frames,
          const std::function<bool(const Frame&)>& onFrame, std::string& error) {
  frames = 0;
  // The cheapest checks run first, before any inflating.
  if (bytes.size() > limits.maxCompressed) {
    error = "the recording is too large";
    return false;
  }
  if (!LooksLikeRecording(bytes)) {
    error = "not a recording";
    return false;
  }
  std::vector<std::uint8_t> body;
  if (!Inflate(bytes.substr(kMagic.size()), limits.maxBody, body, error)) return false;
  Cursor in(body);
  std::uint8_t version = 0;
  std::uint8_t seed[4];
  std::uint64_t count = 0;
  if (!in.Byte(version) || version != kVersion) {
    error = "an unknown recording version";
    return false;
  }
  if (!in.Bytes(seed, 4) || !in.Byte(header.language) || !in.Bytes(header.settings.data(), header.settings.size()) ||
      !in.Bytes(header.records.data(), header.records.size()) || !in.Varint(count)) {
    error = "the recording's header is cut short";
    return false;
  }
  // Assembled low byte first, as Writer wrote it; the top byte is widened so that a value of 128
  // or more does not shift into an int's sign bit.
  header.seed = seed[0] | (seed[1] << 8) | (seed[2] << 16) | (static_cast<std::uint32_t>(seed[3]) << 24);
  if (header.language > 1) {
    error = "an unknown language in the recording";
    return false;
  }
  // Checked before any frame is read, which is what lets ReadAll reserve space from count.
  if (count > static_cast<std::uint64_t>(limits.maxFrames)) {
    error = "the recording has too many frames";
    return false;
  }
  frames = static_cast<std::int64_t>(count);
  Frame frame;
  std::int64_t step = 0;
  bool reading = true;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t head = 0;
    if (!in.Varint(head)) {
      error = "the recording is cut short at frame " + std::to_string(i + 1);
      return false;
    }
    // Bit 0 of the head says whether events follow; the rest is the zigzagged step delta.
    const std::int64_t delta = UnZigZag(head >> 1);
    if (delta > kMaxClockStep || delta < -kMaxClockStep) {
      error = "a damaged clock step at frame " + std::to_string(i + 1);
      return false;
    }
    step += delta;
    // Both the delta and the running step are bounded, so step stays within 0..kMaxClockStep and
    // the sum cannot overflow.
    if (step < 0 || step > kMaxClockStep) {
      error = "a damaged clock step at frame " + std::to_string(i + 1);
      return false;
    }
    frame.clockStep = step;
    frame.events.clear();
    if (head & 1) {
      std::uint64_t n = 0;
      // A frame flagged as having events must hold at least one: Writer sets the flag only when
      // events exist, so each frame has one encoding.
      if (!in.Varint(n) || n == 0 || n > kMaxEventsPerFrame) {
        error = "a damaged event count at frame " + std::to_string(i + 1);
        return false;
      }
      for (std::uint64_t k = 0; k < n; ++k) {
        std::uint8_t kind = 0, operand = 0;
        Event e;
        bool ok = in.Byte(kind);
        // Any byte is cast here; kinds outside the enum fall to default and fail.
        e.kind = static_cast<EventKind>(kind);
        switch (e.kind) {
          case EventKind::Press:
          case EventKind::Release:
            // Scan code 0 is refused; Writer's byte cast keeps 1..255 on the wire.
            ok = ok && in.Byte(operand) && operand >= 1;
            e.a = operand;
            break;
          case EventKind::Upload:
            ok = ok && in.Byte(operand) && (operand == 1 || operand == 2);
            e.a = operand;
            break;
          case EventKind::Window:
            ok = ok && in.Byte(operand) && operand <= kWindowEventActivate;
            e.a = operand;
            break;
          case EventKind::Move:
            ok = ok && ReadPointer(in, e.a) && ReadPointer(in, e.b);
            break;
          case EventKind::Click:
            break;
          case EventKind::Relaunch: {
            // The new copy's first frame begins with it: the program's own
            // first frame cannot.
            std::uint8_t seed[4] = {};
            // k == 0 and i > 0 restrict Relaunch to the first event of any frame after the first.
            ok = ok && k == 0 && i > 0 && in.Bytes(seed, 4);
            e.a = static_cast<std::int32_t>(seed[0] | (seed[1] << 8) | (seed[2] << 16) |
                                            (static_cast<std::uint32_t>(seed[3]) << 24));
            break;
          }
          default:
            ok = false;
        }
        if (!ok) {
          error = "a damaged event at frame " + std::to_string(i + 1);
          return false;
        }
        frame.events.push_back(e);
      }
    }
    // Once the callback declines, the remaining frames are still decoded and checked, so damage
    // after the stopping point still fails the read.
    if (reading && onFrame && !onFrame(frame)) reading = false;
  }
  if (!in.AtEnd()) {
    error = "bytes follow the recording's last frame";
    return false;
  }
  return true;
}

// firstEvent_ already holds its leading 0, hence one more entry than frames.
void FrameList::Reserve(std::size_t frames) {
  steps_.reserve(frames);
  firstEvent_.reserve(frames + 1);
}

// firstEvent_[i + 1] ends frame i's events: frames with 2 and then 0 events give firstEvent_ 0, 2,
// 2, so Events(1) is empty.
void FrameList::Add(const Frame& frame) {
  steps_.push_back(frame.clockStep);
  events_.insert(events_.end(), frame.events.begin(), frame.events.end());
  firstEvent_.push_back(events_.size());
  // Counts the frames that start a new copy, for HasNewCopy.
  if (!frame.events.empty() && frame.events.front().kind == EventKind::Relaunch) ++newCopies_;
}

bool ReadAll(std::string_view bytes, const Limits& limits, Header& header, FrameList& frames, std::string& error) {
  // Resetting first keeps a reused FrameList from mixing in the frames of an earlier recording.
  frames = FrameList{};
  std::int64_t count = 0;
  const bool ok = Read(bytes, limits, header, count,
                       [&](const Frame& frame) {
                         // Read has counted the frames (within the limit) before the first comes.
                         if (frames.Size() == 0) frames.Reserve(static_cast<std::size_t>(count));
                         frames.Add(frame);
                         return true;
                       },
                       error);
  // A damaged recording is no recording: none of its frames are kept.
  if (!ok) frames = FrameList{};
  return ok;
}

}  // namespace recording
