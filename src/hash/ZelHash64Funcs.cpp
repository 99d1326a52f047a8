// The hash framework: results, the hasher base classes, stream feeding and the
// byte routines every algorithm shares.
#include "ZelHash64Funcs.h"

#include <algorithm>
#include <cstring>

#include "ZelBasic.h"

// ---------------------------------------------------------------------------
// Encodings
// ---------------------------------------------------------------------------
namespace {

// The two directions differ: GetBytes passes the bytes on unchecked, while GetString replaces
// malformed parts. Bytes that are not valid UTF-8 therefore do not survive a trip through
// GetString and back.
class THashUTF8Encoding final : public THashEncoding {
 public:
  TBytes GetBytes(std::string_view text) const override { return TBytes(text.begin(), text.end()); }

  std::string GetString(const uint8_t* data, size_t length) const override {
    std::string_view s(reinterpret_cast<const char*>(data), length);
    std::string out;
    out.reserve(length);
    size_t pos = 0;
    while (pos < s.size()) {
      size_t len = 0;
      uint32_t cp = UTF8DecodeChar(s, pos, len);
      // UTF-8 uses one-byte characters only below 0x80, so a one-byte step on a higher byte is an
      // error, as is a longer sequence that decodes to 0. A genuine NUL byte has length 1 and a
      // value below 0x80, so it is copied as it is.
      bool malformed = (len == 1 && static_cast<uint8_t>(s[pos]) >= 0x80) || (cp == 0 && len > 1);
      if (malformed)
        UTF8AppendChar(out, 0xFFFD);
      else
        out.append(s, pos, len);
      // The loop moves on only by len, so it relies on the decoder setting len to at least 1.
      pos += len;
    }
    return out;
  }
};

}  // namespace

const THashEncoding* THashEncoding::UTF8() {
  // One shared, stateless object that lives until the program ends; callers receive a plain
  // pointer and must not delete it.
  static const THashUTF8Encoding encoding;
  return &encoding;
}

TBytes StringToBytes(std::string_view text, const THashEncoding* encoding) {
  // A null encoding yields no bytes at all, so ComputeString with a null encoding hashes the empty
  // message.
  return encoding ? encoding->GetBytes(text) : TBytes();
}

std::string BytesToString(const TBytes& bytes, const THashEncoding* encoding) {
  return encoding ? encoding->GetString(bytes.data(), bytes.size()) : std::string();
}

// Empty text gives no pieces, but empty pieces inside a text are kept: "a,,b" gives "a", "", "b",
// and "a," gives "a", "".
THashLibStringArray SplitByChar(std::string_view text, char separator) {
  THashLibStringArray pieces;
  if (text.empty()) return pieces;
  size_t start = 0;
  for (;;) {
    size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, pos - start));
    // After a separator at the very end, start equals the text's length; find then reports npos
    // and substr returns the empty last piece without throwing.
    start = pos + 1;
  }
}

std::string HashBase64Encode(const uint8_t* data, size_t length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every started group of three bytes takes four characters, so 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left. They are placed at the top of the 24-bit group, with zero bits
  // below, and "=" fills the missing places: the single byte 0x4D becomes "TQ==".
  if (size_t rest = length - i) {
    uint32_t v = uint32_t(data[i]) << 16;
    if (rest == 2) v |= uint32_t(data[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// ---------------------------------------------------------------------------
// Hex text
// ---------------------------------------------------------------------------
namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, uint8_t b) {
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 15];
}
}  // namespace

// A negative count means "to the end", and a start outside the array is clamped to it. For the
// bytes 01 AB FF, start 1 and count -1 give "AB-FF".
std::string BytesToDashedHex(const TBytes& bytes, int32_t startIndex, int32_t count) {
  int64_t size = static_cast<int64_t>(bytes.size());
  int64_t start = std::clamp<int64_t>(startIndex, 0, size);
  // The sum is formed in 64 bits, so a large count cannot overflow before it is cut down to the
  // size.
  int64_t end = count < 0 ? size : std::min<int64_t>(size, start + count);
  std::string out;
  if (end > start) out.reserve(static_cast<size_t>(end - start) * 3);
  for (int64_t i = start; i < end; ++i) {
    if (i > start) out += '-';
    AppendHex(out, bytes[static_cast<size_t>(i)]);
  }
  return out;
}

std::string BytesToHex(const TBytes& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) AppendHex(out, b);
  return out;
}

// With group set, the six bytes 01 to 06 become "01020304-0506".
std::string FormatDigestText(const TBytes& bytes, bool group) {
  if (!group || bytes.size() <= 2) return BytesToHex(bytes);
  // Groups of four bytes joined by "-"; leftover bytes form a last, shorter group.
  std::string out;
  out.reserve(bytes.size() * 2 + bytes.size() / 4);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The dash goes in front of a new group, so a length that is a multiple of four ends without
    // one.
    if (i > 0 && i % 4 == 0) out += '-';
    AppendHex(out, bytes[i]);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Byte-order copies
// ---------------------------------------------------------------------------
namespace {

// Copies while reversing the bytes inside each Word. Mask must be sizeof(Word) - 1, because XOR
// with it mirrors a position within its group: with Mask 3, places 0, 1, 2, 3 become 3, 2, 1, 0.
// Both paths below give the same bytes for whole, aligned groups. The source and destination
// ranges should not overlap.
template <typename Word, int Mask>
void SwapCopy(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size) {
  if (size <= 0) return;
  const uint8_t* src = static_cast<const uint8_t*>(source) + sourceIndex;
  uint8_t* dst = static_cast<uint8_t*>(dest);
  constexpr int32_t W = sizeof(Word);
  // Whole words can be swapped only if the range starts and ends on group boundaries; the address
  // tests add that both base pointers are aligned as well. Anything else takes the byte loop.
  if (sourceIndex % W == 0 && destIndex % W == 0 && size % W == 0 &&
      reinterpret_cast<uintptr_t>(source) % W == 0 && reinterpret_cast<uintptr_t>(dest) % W == 0) {
    dst += destIndex;
    for (int32_t i = 0; i < size; i += W) {
      Word w;
      // Going through memcpy and a local word avoids reading the buffers through a pointer of
      // another type, which the aliasing rules forbid.
      std::memcpy(&w, src + i, W);
      w = SwapBytes(w);
      std::memcpy(dst + i, &w, W);
    }
    return;
  }
  // Byte by byte: byte k belongs at (destIndex + k) XOR Mask. Where the range does
  // not start or end on a group boundary, that place can lie outside the range;
  // such a byte is left out, so nothing outside the range given is written.
  const int64_t first = destIndex, end = int64_t(destIndex) + size;
  for (int64_t k = 0; k < size; ++k) {
    const int64_t at = (first + k) ^ Mask;
    // With destIndex 0, size 6 and Mask 3, source bytes 0 to 3 land at 3, 2, 1, 0. Bytes 4 and 5
    // would land at 7 and 6, past the end, so they are dropped and places 4 and 5 of dest keep
    // what they held.
    if (at >= first && at < end) dst[at] = src[k];
  }
}

void PlainCopy(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size) {
  // Without this test a negative size would turn into a huge size_t in the call below.
  if (size <= 0) return;
  std::memmove(static_cast<uint8_t*>(dest) + destIndex, static_cast<const uint8_t*>(source) + sourceIndex,
               static_cast<size_t>(size));
}

}  // namespace

void SwapCopy32(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size) {
  SwapCopy<uint32_t, 3>(source, sourceIndex, dest, destIndex, size);
}

void SwapCopy64(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size) {
  SwapCopy<uint64_t, 7>(source, sourceIndex, dest, destIndex, size);
}

void CopyBigEndian32(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size) {
  // The swap is needed only where the host's order differs from the wanted one. On a little-endian
  // host the bytes 01 02 03 04 are stored as 04 03 02 01, which then read as the native word
  // 0x01020304.
  if (HostIsLittleEndian)
    SwapCopy32(source, sourceIndex, dest, destIndex, size);
  else
    PlainCopy(source, sourceIndex, dest, destIndex, size);
}

void CopyBigEndian64(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size) {
  if (HostIsLittleEndian)
    SwapCopy64(source, sourceIndex, dest, destIndex, size);
  else
    PlainCopy(source, sourceIndex, dest, destIndex, size);
}

void CopyLittleEndian32(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex,
                        int32_t size) {
  // The mirror case of CopyBigEndian32: here the little-endian host copies straight and the other
  // one swaps.
  if (HostIsLittleEndian)
    PlainCopy(source, sourceIndex, dest, destIndex, size);
  else
    SwapCopy32(source, sourceIndex, dest, destIndex, size);
}

void CopyLittleEndian64(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex,
                        int32_t size) {
  if (HostIsLittleEndian)
    PlainCopy(source, sourceIndex, dest, destIndex, size);
  else
    SwapCopy64(source, sourceIndex, dest, destIndex, size);
}

// ---------------------------------------------------------------------------
// THashResult
// ---------------------------------------------------------------------------
namespace {
template <typename T>
IHashResult ResultFromNumber(T value) {
  TBytes bytes(sizeof(T));
  // Shifts, not a memory copy, put the most significant byte first, so the result is the same on
  // every host: 0x01020304 becomes 01 02 03 04. NumberFromBytes reads the same order back.
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (sizeof(T) - 1 - i)));
  return std::make_shared<const THashResult>(std::move(bytes));
}

template <typename T>
T NumberFromBytes(const TBytes& bytes) {
  // The width must match exactly; a shorter or longer digest is not cut or extended but gives 0,
  // which a caller cannot tell from a true zero.
  if (bytes.size() != sizeof(T)) return 0;
  T value = 0;
  for (uint8_t b : bytes) value = static_cast<T>((value << 8) | b);
  return value;
}
}  // namespace

IHashResult THashResult::CreateFromBytes(TBytes bytes) {
  // The array is moved into a const object, so a result can be shared by several holders without
  // any of them changing it.
  return std::make_shared<const THashResult>(std::move(bytes));
}
IHashResult THashResult::CreateFromUInt8(uint8_t value) { return ResultFromNumber(value); }
IHashResult THashResult::CreateFromUInt16(uint16_t value) { return ResultFromNumber(value); }
IHashResult THashResult::CreateFromUInt32(uint32_t value) { return ResultFromNumber(value); }
IHashResult THashResult::CreateFromUInt64(uint64_t value) { return ResultFromNumber(value); }

uint8_t THashResult::GetUInt8() const { return NumberFromBytes<uint8_t>(FBytes); }
uint16_t THashResult::GetUInt16() const { return NumberFromBytes<uint16_t>(FBytes); }
uint32_t THashResult::GetUInt32() const { return NumberFromBytes<uint32_t>(FBytes); }
// Takes over the bit pattern of the unsigned value, so the bytes FF FF FF FF give -1.
int32_t THashResult::GetInt32() const { return static_cast<int32_t>(GetUInt32()); }
uint64_t THashResult::GetUInt64() const { return NumberFromBytes<uint64_t>(FBytes); }

std::string THashResult::ToString(bool group) const { return FormatDigestText(FBytes, group); }
std::string THashResult::ToHexString() const { return BytesToHex(FBytes); }

// Returns true for equality, not an ordering. Differences are gathered in d and the loop has no
// early exit, so it covers the whole common length wherever the first difference lies.
bool THashResult::CompareTo(const THashResult& other) const {
  const TBytes& a = FBytes;
  const TBytes& b = other.FBytes;
  // The XOR of the lengths is nonzero when they differ, so a digest never equals a longer one that
  // merely begins with it.
  size_t d = a.size() ^ b.size();
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) d |= static_cast<size_t>(a[i] ^ b[i]);
  return d == 0;
}

// Hashes the Base64 form of the digest read as UTF-8 text. Equal digests give equal codes, but
// different ones may collide, since malformed bytes are replaced and letter case is folded; use
// CompareTo to decide equality. An empty digest gives 0.
int32_t THashResult::GetHashCode() const {
  std::string text = BytesToString(FBytes, THashEncoding::UTF8());
  std::string base64 = HashBase64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  uint32_t h = 0;
  for (char c : base64) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    h = std::rotl(h, 5) ^ static_cast<uint8_t>(c);
  }
  return static_cast<int32_t>(h);
}

// ---------------------------------------------------------------------------
// THashBase
// ---------------------------------------------------------------------------
THashBase::THashBase(int32_t hashSize, int32_t blockSize)
    : BufferSize(65536), BlockSize(blockSize), HashSize(hashSize) {}

void THashBase::TransformBytes(const TBytes& data) { TransformMemory(data.data(), data.size()); }

void THashBase::TransformMemory(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // TransformBytes takes a 32-bit signed length, so larger memory is fed in pieces of 2^30 bytes;
  // 3 GiB take three calls.
  constexpr size_t kPiece = size_t(1) << 30;
  while (length > 0) {
    size_t n = std::min(length, kPiece);
    TransformBytes(p, 0, static_cast<int32_t>(n));
    p += n;
    length -= n;
  }
}

IHashResult THashBase::ComputeBytes(const TBytes& data) {
  // Starting afresh drops whatever earlier TransformBytes calls had fed, so the digest covers this
  // message alone.
  Initialize();
  TransformBytes(data);
  return TransformFinal();
}

IHashResult THashBase::ComputeString(std::string_view text, const THashEncoding* encoding) {
  return ComputeBytes(StringToBytes(text, encoding));
}

IHashResult THashBase::ComputeStream(TReadStream& stream, int64_t length) {
  Initialize();
  try {
    TransformStream(stream, length);
  } catch (...) {
    // A stopped or failed computation leaves no part of its message behind.
    Initialize();
    throw;
  }
  // Reached only when the stream was read without an exception, so a stopped or short stream never
  // yields the digest of a part.
  return TransformFinal();
}

void ThrowIfHashStopped(const std::atomic<bool>* stop) {
  // A null pointer means the hash cannot be stopped. Relaxed order is enough because only the flag
  // itself is read and no other data depends on it.
  if (stop && stop->load(std::memory_order_relaxed)) throw EHashStopped("The hash was stopped");
}

// Length -1 reads to the end of the stream, 0 and other negative values read nothing, and a
// positive length must be delivered in full. The hash is not initialized here, so the bytes add to
// what was already fed; ComputeStream does the resetting.
void THashBase::TransformStream(TReadStream& stream, int64_t length) {
  CheckStop();
  // Reads of no bytes would never come to the end, and a negative size is no buffer.
  if (BufferSize < 1)
    throw EHashBufferSize("The hash's BufferSize is " + std::to_string(BufferSize) +
                          ": a stream is read in chunks of 1 byte or more");
  // Whatever size the stream reports, its reads tell where it ends: files of the
  // proc file system, pipes and devices report 0 and still have bytes.
  if (length == -1) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(BufferSize)]);
    for (;;) {
      CheckStop();
      const int64_t n = std::min<int64_t>(stream.Read(buffer.get(), BufferSize), BufferSize);
      if (n > 0) TransformBytes(buffer.get(), 0, static_cast<int32_t>(n));
      // Here a read that returns less than was asked for counts as the end, so Read has to fill
      // the buffer as long as bytes remain. The known-length loop below accepts short reads and
      // goes on.
      if (n < BufferSize) return;
    }
  }
  // A known length: until it is read (a negative one reads nothing), never asking
  // for more than is still wanted. A stream that goes on (a pipe whose writer stays
  // open) then gives back control as soon as the length is there, and the bytes after
  // it stay in the stream for its next reader.
  if (length <= 0) return;
  // The buffer is never larger than the message: a length of 100 allocates 100 bytes even with a
  // BufferSize of 65536.
  const int64_t chunk = std::min<int64_t>(BufferSize, length);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(chunk)]);
  int64_t done = 0;
  while (done < length) {
    CheckStop();
    // For a length of 150000 and chunks of 65536, full reads ask for 65536, 65536 and at last
    // 18928 bytes.
    const int64_t want = std::min(chunk, length - done);
    const int64_t n = std::min(stream.Read(buffer.get(), want), want);
    if (n <= 0)
      throw EHashShortStream("The stream ended after " + std::to_string(done) + " of the " +
                             std::to_string(length) + " bytes to hash");
    TransformBytes(buffer.get(), 0, static_cast<int32_t>(n));
    done += n;
  }
}

// ---------------------------------------------------------------------------
// THashBuffer, TBlockHash
// ---------------------------------------------------------------------------
THashBuffer::THashBuffer(int32_t size) : Data(static_cast<size_t>(std::max(size, 0))) { Initialize(); }

void THashBuffer::Initialize() {
  // Only the fill position and the content are reset; the storage keeps its size, which the code
  // below uses as the capacity.
  Position = 0;
  BurnMemory(Data.data(), Data.size());
}

// Copies as much as fits and moves index, length and processed along by that amount. True means
// the buffer is now full, and the caller must then process it and set Position back to 0, as Feed
// does neither. With capacity 64, Position 60 and length 10, it takes 4 bytes, returns true and
// leaves length at 6.
bool THashBuffer::Feed(const uint8_t* data, int32_t dataLength, int32_t& index, int32_t& length,
                       uint64_t& processed) {
  if (dataLength == 0 || length == 0) return false;
  int32_t capacity = static_cast<int32_t>(Data.size());
  int32_t n = std::min(length, capacity - Position);
  std::memcpy(Data.data() + Position, data + index, static_cast<size_t>(n));
  Position += n;
  index += n;
  processed += static_cast<uint64_t>(n);
  length -= n;
  return Position == capacity;
}

TBlockHash::TBlockHash(int32_t hashSize, int32_t blockSize, int32_t bufferSize)
    : THashBase(hashSize, blockSize), Buffer(bufferSize == -1 ? blockSize : bufferSize) {}

// Tops up a partly filled buffer, hashes whole blocks straight from the caller's memory, then
// keeps the rest. With capacity 64, Position 10 and length 200, 54 bytes complete the first block,
// 128 go through as two blocks and 18 stay buffered. On return the buffer is never full.
void TBlockHash::TransformBytes(const uint8_t* data, int32_t index, int32_t length) {
  if (length <= 0) return;
  int32_t capacity = static_cast<int32_t>(Buffer.Data.size());
  // Feed only asks whether there is data at all; the range's length answers that
  // without adding index and length (which could pass the 32-bit range).
  int32_t dataLength = length;
  if (Buffer.Position > 0) {
    // If this returns false, the data ran out before the buffer was full; length is then 0 and the
    // steps below do nothing.
    if (Buffer.Feed(data, dataLength, index, length, ProcessedBytes)) {
      Buffer.Position = 0;
      TransformBlock(Buffer.Data.data(), capacity, 0);
    }
  }
  // Blocks may bypass the buffer only because it is empty by now; otherwise bytes would be hashed
  // out of order. The capacity is the divisor, so it must be greater than 0.
  if (int32_t count = length / capacity; count > 0) {
    int32_t bytes = count * capacity;
    ProcessedBytes += static_cast<uint64_t>(bytes);
    TransformBlocks(data, index, count);
    index += bytes;
    length -= bytes;
  }
  // Fewer bytes than one block remain and the buffer is empty, so this call cannot fill it and its
  // result needs no check.
  if (length > 0) Buffer.Feed(data, dataLength, index, length, ProcessedBytes);
}

void TBlockHash::TransformBlocks(const uint8_t* data, int32_t index, int32_t count) {
  int32_t capacity = static_cast<int32_t>(Buffer.Data.size());
  // The data pointer stays the same and the offset grows, so TransformBlock has to add the index
  // itself.
  for (int32_t i = 0; i < count; ++i) TransformBlock(data, capacity, index + i * capacity);
}

// Resets only the buffered bytes and the byte count; state that an algorithm keeps elsewhere is
// not touched here.
void TBlockHash::Initialize() {
  Buffer.Initialize();
  ProcessedBytes = 0;
}

void TBlockHash::PadWithBitLength(bool bigEndianLength) {
  // Must be taken before the padding is fed, since TransformBytes adds the padding to
  // ProcessedBytes too.
  const uint64_t bits = ProcessedBytes * 8;
  // Fills up to byte 56 of a 64-byte block, leaving 8 for the length, or runs into a further block
  // if that place is already passed. Position 3 gives 53, and 3 + 53 + 8 = 64; position 60 gives
  // 60, and 60 + 60 + 8 = 128. At least one byte is always added, which the 0x80 marker needs.
  const int32_t padLength = Buffer.Position < 56 ? 56 - Buffer.Position : 120 - Buffer.Position;
  // The longest case is position 56: 64 bytes of padding plus 8 of length make exactly 72. The
  // bytes after 0x80 start as zero.
  uint8_t pad[72] = {0x80};
  for (int i = 0; i < 8; ++i)
    pad[padLength + i] = static_cast<uint8_t>(bits >> (bigEndianLength ? 56 - 8 * i : 8 * i));
  TransformBytes(pad, 0, padLength + 8);
}

IHashResult TBlockHash::TransformFinal() {
  // The order matters: Finish completes the message, GetResult then reads the digest, and only
  // after that may Initialize clear the object for the next message.
  Finish();
  TBytes bytes = GetResult();
  Initialize();
  return THashResult::CreateFromBytes(std::move(bytes));
}
