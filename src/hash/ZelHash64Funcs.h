// The hash library: checksums and message digests over bytes, texts and streams.
//
// A hasher object holds the running state of one computation: Initialize, feed
// any number of byte ranges with TransformBytes, then TransformFinal, which
// returns the digest and leaves the hasher initialised for the next message.
// ComputeBytes, ComputeString and ComputeStream run that whole cycle in one call.
// One hasher belongs to one thread at a time; separate hashers run in parallel.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ZelStreams.h"

using TBytes = std::vector<uint8_t>;
using THashLibUInt32Array = std::vector<uint32_t>;
using THashLibUInt64Array = std::vector<uint64_t>;
using THashLibStringArray = std::vector<std::string>;
using THashLibCharArray = std::vector<char>;
using THashLibMatrixUInt32Array = std::vector<THashLibUInt32Array>;

// A stream or file hash that was asked to stop (THashBase::StopFlag, the stop
// argument of HashStreamById and HashFileById) raises this in place of a digest.
class EHashStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises EHashStopped when the flag is given and true.
void ThrowIfHashStopped(const std::atomic<bool>* stop);

// HashFileById raises this in place of a digest when the file changed while it
// was read: fewer or more bytes than its size at the open, or a new modification
// time. Those bytes never stood in the file together.
class EHashFileChanged : public EReadError {
 public:
  using EReadError::EReadError;
};

// THashBase::TransformStream and ComputeStream raise this when the stream ends
// before the length asked for was read: the digest of fewer bytes is not the
// digest of that length.
class EHashShortStream : public EReadError {
 public:
  using EReadError::EReadError;
};

// THashBase::TransformStream and ComputeStream raise this, before reading
// anything, when BufferSize is below 1: a chunk size the stream cannot be read in.
class EHashBufferSize : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// True when the integer 1 has its low-order byte first in memory.
inline constexpr bool HostIsLittleEndian = std::endian::native == std::endian::little;

// ---------------------------------------------------------------------------
// Text encodings for ComputeString, StringToBytes and BytesToString. A null
// pointer stands for the absent encoding object: no bytes, empty text.
// ---------------------------------------------------------------------------
class THashEncoding {
 public:
  virtual ~THashEncoding() = default;
  // The bytes of a program text (UTF-8) in this encoding.
  virtual TBytes GetBytes(std::string_view text) const = 0;
  // The program text (valid UTF-8) of bytes in this encoding.
  virtual std::string GetString(const uint8_t* data, size_t length) const = 0;

  // The shared UTF-8 object: texts keep their bytes as they stand; decoding puts
  // U+FFFD in place of every byte sequence that is not well-formed UTF-8.
  static const THashEncoding* UTF8();
};

// ---------------------------------------------------------------------------
// Digest results
// ---------------------------------------------------------------------------
class THashResult;
using IHashResult = std::shared_ptr<const THashResult>;

class THashResult {
 public:
  explicit THashResult(TBytes bytes) : FBytes(std::move(bytes)) {}

  static IHashResult CreateFromBytes(TBytes bytes);
  static IHashResult CreateFromUInt8(uint8_t value);
  static IHashResult CreateFromUInt16(uint16_t value);  // most significant byte first
  static IHashResult CreateFromUInt32(uint32_t value);
  static IHashResult CreateFromUInt64(uint64_t value);

  const TBytes& GetBytes() const { return FBytes; }
  // The digest as a number, most significant byte first; 0 when the digest does
  // not have exactly the number's width.
  uint8_t GetUInt8() const;
  uint16_t GetUInt16() const;
  uint32_t GetUInt32() const;
  int32_t GetInt32() const;
  uint64_t GetUInt64() const;
  // Upper-case hex; with group true, groups of eight digits joined by "-".
  std::string ToString(bool group = false) const;
  std::string ToHexString() const;
  // Same length and same bytes; takes the same time for every pair of equal length.
  bool CompareTo(const THashResult& other) const;
  bool CompareTo(const IHashResult& other) const { return other && CompareTo(*other); }
  int32_t GetHashCode() const;

 private:
  TBytes FBytes;
};

// ---------------------------------------------------------------------------
// Hashers
// ---------------------------------------------------------------------------
class THashBase {
 public:
  THashBase(int32_t hashSize, int32_t blockSize);
  virtual ~THashBase() = default;
  THashBase(const THashBase&) = delete;
  THashBase& operator=(const THashBase&) = delete;

  virtual int32_t GetBlockSize() const { return BlockSize; }
  virtual void SetBlockSize(int32_t value) { BlockSize = value; }
  virtual int32_t GetHashSize() const { return HashSize; }
  virtual void SetHashSize(int32_t value) { HashSize = value; }
  // The name of the object's class, for example "THashMD5".
  virtual std::string GetName() const = 0;
  virtual IHashResult ComputeString(std::string_view text, const THashEncoding* encoding);
  virtual IHashResult ComputeBytes(const TBytes& data);
  // Feeds length bytes of data starting at data[index].
  virtual void TransformBytes(const uint8_t* data, int32_t index, int32_t length) = 0;
  virtual void Initialize() = 0;
  virtual IHashResult TransformFinal() = 0;

  void TransformBytes(const TBytes& data, int32_t index, int32_t length) {
    TransformBytes(data.data(), index, length);
  }
  void TransformBytes(const TBytes& data);
  // Bytes of memory of any size, fed in pieces the 32-bit operation takes.
  void TransformMemory(const void* data, size_t length);

  // Hashes length bytes of the stream from its position (-1: to its end). When it
  // raises (a read error, a stream shorter than the length, a stop), the hasher is
  // initialised again.
  IHashResult ComputeStream(TReadStream& stream, int64_t length = -1);
  // Feeds length bytes of the stream from its position (-1: to its end), read in
  // chunks of BufferSize bytes; the size the stream reports plays no part. -1 stops
  // at the first read that returns less than a chunk, and leaves the stream behind
  // it. A known length is read until it is all there, each read asking for no more
  // than is still wanted, and leaves the stream behind the last byte hashed (a pipe
  // keeps the bytes after it); a stream that ends before raises EHashShortStream.
  // Read errors pass through, and a stop (StopFlag) raises EHashStopped; the bytes
  // fed until then stay fed.
  // A BufferSize below 1 raises EHashBufferSize before anything is read.
  void TransformStream(TReadStream& stream, int64_t length = -1);

  // The chunk size of stream reading, 65536 after construction; at least 1.
  int32_t BufferSize;
  // When set, ComputeStream and TransformStream look at it before every chunk
  // they read and raise EHashStopped once it is true (a chunk of BufferSize bytes
  // takes MD2, the slowest algorithm, a few milliseconds). The flag belongs to the
  // caller, who sets it from any thread.
  const std::atomic<bool>* StopFlag = nullptr;

 protected:
  // Raises EHashStopped when StopFlag is set and true.
  void CheckStop() const { ThrowIfHashStopped(StopFlag); }

  int32_t BlockSize;
  int32_t HashSize;
};

// The bytes of an incomplete block.
struct THashBuffer {
  explicit THashBuffer(int32_t size);
  void Initialize();
  // Copies up to the free room from data[index..index+length) and advances index,
  // length and processed; true when the buffer is full. Nothing for no data.
  bool Feed(const uint8_t* data, int32_t dataLength, int32_t& index, int32_t& length,
            uint64_t& processed);

  TBytes Data;
  int32_t Position = 0;
};

class TBlockHash : public THashBase {
 public:
  // bufferSize -1: the buffer holds one block.
  TBlockHash(int32_t hashSize, int32_t blockSize, int32_t bufferSize = -1);

  using THashBase::TransformBytes;
  void TransformBytes(const uint8_t* data, int32_t index, int32_t length) override;
  void Initialize() override;
  IHashResult TransformFinal() override;

 protected:
  // Pads and processes the last block or blocks.
  virtual void Finish() = 0;
  // Processes the block of blockLength bytes at data[index].
  virtual void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) = 0;
  // Processes count whole blocks from data[index] on, one TransformBlock each;
  // a hasher overrides it to keep its state in registers from block to block.
  virtual void TransformBlocks(const uint8_t* data, int32_t index, int32_t count);
  // The digest bytes of the finished state.
  virtual TBytes GetResult() = 0;
  // The padding of MD4, MD5, RIPEMD, SHA-0, SHA-1 and SHA-224/256 (64-byte blocks):
  // 0x80, zeros up to 56 bytes into the block (into the next block when fewer
  // than 9 bytes are free), then the message length in bits as 8 bytes, most
  // significant first when bigEndianLength, else least significant first.
  void PadWithBitLength(bool bigEndianLength);

  THashBuffer Buffer;
  uint64_t ProcessedBytes = 0;
};

// ---------------------------------------------------------------------------
// Byte routines
// ---------------------------------------------------------------------------
// Upper-case hex pairs joined by "-"; count -1: to the end.
std::string BytesToDashedHex(const TBytes& bytes, int32_t startIndex = 0, int32_t count = -1);
std::string BytesToHex(const TBytes& bytes);
std::string FormatDigestText(const TBytes& bytes, bool group);

// Copy size bytes, every 4-byte (8-byte) group reversed, groups counted from the
// destination's start. Only the destination range [destIndex, destIndex + size)
// is written: where it starts or ends inside a group, the bytes whose place lies
// outside it are left out, and the places inside it whose byte lies outside the
// source range keep what they held.
void SwapCopy32(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size);
void SwapCopy64(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size);
void CopyBigEndian32(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size);
void CopyBigEndian64(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex, int32_t size);
void CopyLittleEndian32(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex,
                        int32_t size);
void CopyLittleEndian64(const void* source, int32_t sourceIndex, void* dest, int32_t destIndex,
                        int32_t size);

TBytes StringToBytes(std::string_view text, const THashEncoding* encoding);
std::string BytesToString(const TBytes& bytes, const THashEncoding* encoding);
// The empty text gives no pieces; otherwise separators + 1 pieces, empty ones kept.
THashLibStringArray SplitByChar(std::string_view text, char separator);

// Standard Base64 with "=" padding.
std::string HashBase64Encode(const uint8_t* data, size_t length);

inline uint32_t SwapBytes(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t SwapBytes(uint64_t v) { return __builtin_bswap64(v); }

// One word at p (any alignment) read in the named byte order: the loads of the
// block functions, one word at a time where CopyLittleEndian32 and its siblings
// copy whole ranges.
inline uint32_t LoadLittleEndian32(const uint8_t* p) {
  uint32_t v;
  __builtin_memcpy(&v, p, 4);
  return HostIsLittleEndian ? v : SwapBytes(v);
}
inline uint64_t LoadLittleEndian64(const uint8_t* p) {
  uint64_t v;
  __builtin_memcpy(&v, p, 8);
  return HostIsLittleEndian ? v : SwapBytes(v);
}
inline uint32_t LoadBigEndian32(const uint8_t* p) {
  uint32_t v;
  __builtin_memcpy(&v, p, 4);
  return HostIsLittleEndian ? SwapBytes(v) : v;
}
inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  __builtin_memcpy(&v, p, 8);
  return HostIsLittleEndian ? SwapBytes(v) : v;
}

// The boolean functions of the step functions of MD4, MD5, RIPEMD, SHA-1 and
// SHA-2 (one definition for all of them): choose (bits of y where x has 1, of z
// where x has 0), majority and parity.
template <typename W>
constexpr W HashChoose(W x, W y, W z) {
  return ((y ^ z) & x) ^ z;
}
template <typename W>
constexpr W HashMajority(W x, W y, W z) {
  return (x & y) | ((x | y) & z);
}
template <typename W>
constexpr W HashParity(W x, W y, W z) {
  return x ^ y ^ z;
}

// Marks a hot routine to be compiled twice, for processors with AVX2, BMI1 and
// BMI2 and for all others; the loader picks the copy that fits the processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LEXAVO_HASH_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define LEXAVO_HASH_CLONES
#endif

// Overwrites a work area with zeros in a way the compiler keeps.
inline void BurnMemory(void* data, size_t length) {
  __builtin_memset(data, 0, length);
  // The empty statement claims to read the memory, so the stores above stay.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------
class THashAdler32 : public THashBase {
 public:
  THashAdler32();
  std::string GetName() const override { return "THashAdler32"; }
  using THashBase::TransformBytes;
  void TransformBytes(const uint8_t* data, int32_t index, int32_t length) override;
  void Initialize() override;
  IHashResult TransformFinal() override;

 protected:
  uint32_t A = 1;
  uint32_t B = 0;
};

// Any CRC of the catalogue parameter model, width 3 to 64. A hasher made with
// another width computes nothing and gives the empty digest.
class THashCRC : public THashBase {
 public:
  THashCRC(int32_t width, uint64_t polynomial, uint64_t init, bool isInputReflected,
           bool isOutputReflected, uint64_t xorOut, uint64_t checkValue, bool reverseDigest = false);
  std::string GetName() const override { return "THashCRC"; }
  using THashBase::TransformBytes;
  void TransformBytes(const uint8_t* data, int32_t index, int32_t length) override;
  void Initialize() override;
  IHashResult TransformFinal() override;

  int32_t Width = 0;
  uint64_t Polynomial = 0;
  uint64_t Init = 0;
  uint64_t XorOut = 0;
  bool IsInputReflected = false;
  bool IsOutputReflected = false;

 protected:
  bool IsValidWidth() const { return Width >= 3 && Width <= 64; }
  void GenerateTable();

  uint64_t CRCMask = 0;
  uint64_t CRCHighBitMask = 0;
  uint64_t Hash = 0;
  bool IsTableGenerated = false;
  bool ReverseDigest = false;
  THashLibUInt64Array CRCTable;
};

// CRC-32/BZIP2 with the digest bytes least significant first.
class THashCRC32_BZIP2_REVERSED : public THashCRC {
 public:
  THashCRC32_BZIP2_REVERSED();
  std::string GetName() const override { return "THashCRC32_BZIP2_REVERSED"; }
};

class THashCRC32Fast : public THashBase {
 public:
  THashCRC32Fast();
  void Initialize() override;
  IHashResult TransformFinal() override;

  uint32_t CurrentCRC = 0;
};

// CRC-32 of ZIP, ISO 3309 and V.42, most significant byte first.
class THashCRC32_PKZIP : public THashCRC32Fast {
 public:
  std::string GetName() const override { return "THashCRC32_PKZIP"; }
  using THashBase::TransformBytes;
  void TransformBytes(const uint8_t* data, int32_t index, int32_t length) override;
};

// The same CRC-32 with the digest bytes least significant first.
class THashCRC32_PKZIP_REVERSED : public THashCRC32_PKZIP {
 public:
  std::string GetName() const override { return "THashCRC32_PKZIP_REVERSED"; }
  IHashResult TransformFinal() override;
};

// The low width bits of value in reverse order; higher bits are dropped.
uint64_t Reflect(int32_t width, uint64_t value);
// 16 rows of 256 entries (entry j * 256 + i) for the reflected polynomial.
THashLibUInt32Array BuildCRC32SlicingTable(uint32_t reflectedPolynomial);
void CRC32SlicingUpdate(THashCRC32Fast& state, int32_t index, int32_t length, const uint8_t* data,
                        const uint32_t* table);
// The slicing table of the polynomial 0xEDB88320, built once and only read.
const uint32_t* PKZIPTable();

// ---------------------------------------------------------------------------
// MD family
// ---------------------------------------------------------------------------
class THashMD2 : public TBlockHash {
 public:
  THashMD2();
  std::string GetName() const override { return "THashMD2"; }
  void Initialize() override;

 protected:
  void Finish() override;
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
  TBytes GetResult() override;

  TBytes State;
  TBytes Checksum;
};

// 64-byte blocks, little-endian words, padding with a little-endian bit count.
class THashMDBase : public TBlockHash {
 public:
  THashMDBase(int32_t stateLength, int32_t hashSize);
  void Initialize() override;

 protected:
  void Finish() override;
  TBytes GetResult() override;

  THashLibUInt32Array State;
};

class THashMD4 : public THashMDBase {
 public:
  THashMD4() : THashMDBase(4, 16) {}
  std::string GetName() const override { return "THashMD4"; }

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
};

class THashMD5 : public THashMDBase {
 public:
  THashMD5() : THashMDBase(4, 16) {}
  std::string GetName() const override { return "THashMD5"; }

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
};

// ---------------------------------------------------------------------------
// RIPEMD family
// ---------------------------------------------------------------------------
// The 128-bit RIPEMD of the RIPE project (1992), not RIPEMD-128.
class THashRIPEMD : public THashMDBase {
 public:
  THashRIPEMD() : THashMDBase(4, 16) {}
  std::string GetName() const override { return "THashRIPEMD"; }

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
};

class THashRIPEMD128 : public THashMDBase {
 public:
  THashRIPEMD128() : THashMDBase(4, 16) {}
  std::string GetName() const override { return "THashRIPEMD128"; }

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
};

class THashRIPEMD160 : public THashMDBase {
 public:
  THashRIPEMD160() : THashMDBase(5, 20) {}
  std::string GetName() const override { return "THashRIPEMD160"; }
  void Initialize() override;

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
};

class THashRIPEMD256 : public THashMDBase {
 public:
  THashRIPEMD256() : THashMDBase(8, 32) {}
  std::string GetName() const override { return "THashRIPEMD256"; }
  void Initialize() override;

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
};

class THashRIPEMD320 : public THashMDBase {
 public:
  THashRIPEMD320() : THashMDBase(10, 40) {}
  std::string GetName() const override { return "THashRIPEMD320"; }
  void Initialize() override;

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
};

// ---------------------------------------------------------------------------
// SHA-0, SHA-1, SHA-2
// ---------------------------------------------------------------------------
// Whether SHA-1 and SHA-256 use the processor's SHA instructions. On by default
// where the processor reports them (with SSE4.1); switching it on elsewhere keeps
// the portable rounds. Meant for tests and measurements; set it while no hasher
// is running.
bool HashSHAExtensionsAvailable();
bool HashSHAExtensionsEnabled();
void SetHashSHAExtensionsEnabled(bool enabled);
// Whether SHA-384 and SHA-512 compute their message schedule on the vector unit
// (with AVX2, BMI1 and BMI2), beside the rounds of the block before. On by default
// where the processor has them; the same rules as for the SHA instructions.
bool HashSHA512VectorAvailable();
bool HashSHA512VectorEnabled();
void SetHashSHA512VectorEnabled(bool enabled);

// SHA-0 of FIPS 180 (1993): SHA-1 without the rotation in the message schedule.
class THashSHA0 : public TBlockHash {
 public:
  THashSHA0();
  std::string GetName() const override { return "THashSHA0"; }
  void Initialize() override;

 protected:
  void Finish() override;
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
  TBytes GetResult() override;
  // Fills words 16 to 79 of the message schedule from words 0 to 15.
  virtual void ExpandBlock(uint32_t (&schedule)[80]);

  THashLibUInt32Array State;
};

class THashSHA1 : public THashSHA0 {
 public:
  std::string GetName() const override { return "THashSHA1"; }

 protected:
  void ExpandBlock(uint32_t (&schedule)[80]) override;
  // The SHA instructions where enabled, else the portable steps.
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
};

class THashSHA2_256Base : public TBlockHash {
 public:
  explicit THashSHA2_256Base(int32_t hashSize);

 protected:
  void Finish() override;
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;

  THashLibUInt32Array State;
};

class THashSHA2_224 : public THashSHA2_256Base {
 public:
  THashSHA2_224() : THashSHA2_256Base(28) {}
  std::string GetName() const override { return "THashSHA2_224"; }
  void Initialize() override;

 protected:
  TBytes GetResult() override;
};

class THashSHA2_256 : public THashSHA2_256Base {
 public:
  THashSHA2_256() : THashSHA2_256Base(32) {}
  std::string GetName() const override { return "THashSHA2_256"; }
  void Initialize() override;

 protected:
  TBytes GetResult() override;
};

class THashSHA2_512Base : public TBlockHash {
 public:
  explicit THashSHA2_512Base(int32_t hashSize);

 protected:
  void Finish() override;
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
  void TransformBlocks(const uint8_t* data, int32_t index, int32_t count) override;

  THashLibUInt64Array State;
};

class THashSHA2_384 : public THashSHA2_512Base {
 public:
  THashSHA2_384() : THashSHA2_512Base(48) {}
  std::string GetName() const override { return "THashSHA2_384"; }
  void Initialize() override;

 protected:
  TBytes GetResult() override;
};

class THashSHA2_512 : public THashSHA2_512Base {
 public:
  THashSHA2_512() : THashSHA2_512Base(64) {}
  std::string GetName() const override { return "THashSHA2_512"; }
  void Initialize() override;

 protected:
  TBytes GetResult() override;
};

// ---------------------------------------------------------------------------
// SHA-3
// ---------------------------------------------------------------------------
// The Keccak-f[1600] sponge of the four fixed-length SHA-3 functions. Only the
// digest lengths 28, 32, 48 and 64 are accepted: any other throws
// std::invalid_argument, since its rate would not fit the absorbed block.
class THashSHA3 : public TBlockHash {
 public:
  explicit THashSHA3(uint8_t hashSize);
  void Initialize() override;

 protected:
  void Finish() override;
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
  // Whole blocks with the 25 lanes kept in registers from one block to the next.
  void TransformBlocks(const uint8_t* data, int32_t index, int32_t count) override;
  TBytes GetResult() override;

  THashLibUInt64Array State;
  int32_t OutputLength = 0;
  int32_t Rate = 0;
  uint8_t PaddingByte = 0;
};

class THashSHA3_224 : public THashSHA3 {
 public:
  THashSHA3_224() : THashSHA3(28) { PaddingByte = 6; }
  std::string GetName() const override { return "THashSHA3_224"; }
};

class THashSHA3_256 : public THashSHA3 {
 public:
  THashSHA3_256() : THashSHA3(32) { PaddingByte = 6; }
  std::string GetName() const override { return "THashSHA3_256"; }
};

class THashSHA3_384 : public THashSHA3 {
 public:
  THashSHA3_384() : THashSHA3(48) { PaddingByte = 6; }
  std::string GetName() const override { return "THashSHA3_384"; }
};

class THashSHA3_512 : public THashSHA3 {
 public:
  THashSHA3_512() : THashSHA3(64) { PaddingByte = 6; }
  std::string GetName() const override { return "THashSHA3_512"; }
};

// The Keccak-f[1600] permutation on 25 lanes (lane x + 5y).
void KeccakF1600(uint64_t* lanes);

// ---------------------------------------------------------------------------
// GOST R 34.11-94 (test parameters) and Whirlpool
// ---------------------------------------------------------------------------
// The GOST 28147-89 round tables: S-box rows merged in pairs, rotation applied.
struct TGostTables {
  uint32_t T[4][256];
};
const TGostTables& GostTables();

class THashGost : public TBlockHash {
 public:
  THashGost();
  std::string GetName() const override { return "THashGost"; }
  void Initialize() override;

 protected:
  void Finish() override;
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
  TBytes GetResult() override;

  THashLibUInt32Array Sum;
  THashLibUInt32Array State;
};

struct TWhirlpoolTables {
  uint64_t C[8][256];
  uint64_t RC[11];
};
const TWhirlpoolTables& WhirlpoolTables();

class THashWhirlPool : public TBlockHash {
 public:
  THashWhirlPool();
  std::string GetName() const override { return "THashWhirlPool"; }
  void Initialize() override;

 protected:
  void Finish() override;
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override;
  TBytes GetResult() override;

  THashLibUInt64Array State;
};

// ---------------------------------------------------------------------------
// Hashing by algorithm id
// ---------------------------------------------------------------------------
// Ids: 1000 Adler-32, 1001 Whirlpool, 2001 CRC-32/BZIP2 reversed, 2002 CRC-32,
// 2003 CRC-32 reversed, 3001 GOST R 34.11-94, 5001-5003 MD2/MD4/MD5, 6000 RIPEMD,
// 6001-6004 RIPEMD-128/160/256/320, 7001 SHA-1, 7002-7005 SHA-224/256/384/512,
// 7006-7009 SHA3-224/256/384/512. The hasher an id makes; null for an unknown id.
std::unique_ptr<THashBase> CreateHashById(int32_t id);
// Every known id, in ascending order.
const std::vector<int32_t>& HashAlgorithmIds();

// The digest as upper-case hex (base 16) or as one number in base 2..62 without
// leading zeros. An unknown id gives "" in base 16 and "0" in other bases.
std::string HashStringById(std::string_view text, int32_t id, int32_t base);
// Hashes the stream from its position to its end. With a stop flag, a flag that
// is or becomes true raises EHashStopped between two chunks.
std::string HashStreamById(TReadStream& stream, int32_t id, int32_t base,
                           const std::atomic<bool>* stop = nullptr);
// Hashes a whole regular file. A name that is no regular file (missing, a folder,
// a FIFO, a device) gives "" at once. A file that cannot be opened or read throws
// EFOpenError or EReadError, a file that changed while it was read (its size read
// differs from its size at the open, or its modification time changed) throws
// EHashFileChanged, and a stop flag that is or becomes true raises EHashStopped;
// the file is closed on every path. A file of the kernel's pseudo file systems
// (proc, sysfs, mqueue, binfmt_misc ..., PseudoFileSystems.h), whose size says
// nothing about its bytes, gives the digest of what was read.
std::string HashFileById(const std::string& fileName, int32_t id, int32_t base,
                         const std::atomic<bool>* stop = nullptr);
