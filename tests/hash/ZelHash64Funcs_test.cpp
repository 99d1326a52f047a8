// Published vectors, feeding in pieces, and the result and stream behaviour of
// the hash library.
#include "ZelHash64Funcs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <mqueue.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef LEXAVO_HAVE_CRYPTOPP
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/md2.h>
#include <crypto++/ripemd.h>
#endif

#include "ChildOutput.h"
#include "ContainerMountTable.h"
#include "CpuTime.h"
#include "Judges.h"
#include "MountTable.h"
#include "PseudoFileSystems.h"
#include "RunCommand.h"
#include "ZelStreams.h"

// ---------------------------------------------------------------------------
// A shim over the system's positioned read, which the file stream uses: once it
// is armed for a file (by inode), it runs an action on that file just before
// the read with the given number (counted from 0), so a test changes the file
// between two reads of a hash as another program would. Unarmed, it only reads.
// ---------------------------------------------------------------------------
namespace {

struct TReadShim {
  std::atomic<dev_t> Device{0};
  std::atomic<ino_t> Inode{0};
  std::atomic<int> Reads{0};
  int ActBefore = -1;
  std::function<void()> Action;

  void Arm(const std::string& fileName, int actBefore, std::function<void()> action) {
    struct stat st {};
    ::stat(fileName.c_str(), &st);
    Reads = 0;
    ActBefore = actBefore;
    Action = std::move(action);
    Device = st.st_dev;
    Inode = st.st_ino;
  }
  void Disarm() { Inode = 0; }
};
TReadShim gReadShim;

ssize_t ShimRead(int fd, void* buffer, size_t count, off_t offset) {
  if (ino_t inode = gReadShim.Inode.load()) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_ino == inode && st.st_dev == gReadShim.Device.load() &&
        gReadShim.Reads++ == gReadShim.ActBefore && gReadShim.Action)
      gReadShim.Action();
  }
  return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buffer, count, offset));
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return ShimRead(fd, buffer, count, offset);
}
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  return ShimRead(fd, buffer, count, offset);
}

namespace {

// Switches the processor's own SHA paths off for its lifetime (the SHA
// instructions of SHA-1 and SHA-256, the vector schedule of SHA-384 and
// SHA-512), so that the portable rounds run; back on afterwards.
class TPortableSHA {
 public:
  TPortableSHA() {
    SetHashSHAExtensionsEnabled(false);
    SetHashSHA512VectorEnabled(false);
  }
  ~TPortableSHA() {
    SetHashSHAExtensionsEnabled(true);
    SetHashSHA512VectorEnabled(true);
  }
};

bool ProcessorSHAPathsAvailable() { return HashSHAExtensionsAvailable() || HashSHA512VectorAvailable(); }

using THasherFactory = std::function<std::unique_ptr<THashBase>()>;

template <typename T>
THasherFactory Make() {
  return [] { return std::make_unique<T>(); };
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string HexOf(THashBase& h, const std::string& message) {
  return Lower(h.ComputeString(message, THashEncoding::UTF8())->ToHexString());
}

TBytes RandomBytes(std::mt19937& rng, size_t n) {
  TBytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

const std::string kMillionA(1000000, 'a');
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
const std::string kAbcdbcde = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kAtoZ = "abcdefghijklmnopqrstuvwxyz";
const std::string kAbcdefgh =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
    "nopqrstu";

struct TVector {
  const char* Algorithm;
  THasherFactory Factory;
  std::string Message;
  const char* Digest;  // lower-case hex
};

// One table of published vectors per algorithm: RFC 1319, 1320 and 1321 suites;
// the RIPEMD designs' own lists; the common check values of the checksums.
const std::vector<TVector>& Vectors() {
  static const std::vector<TVector> v = {
      {"MD2", Make<THashMD2>(), "", "8350e5a3e24c153df2275c9f80692773"},
      {"MD2", Make<THashMD2>(), "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
      {"MD2", Make<THashMD2>(), "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
      {"MD2", Make<THashMD2>(), "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
      {"MD2", Make<THashMD2>(), kAtoZ, "4e8ddff3650292ab5a4108c3aa47940b"},
      {"MD2", Make<THashMD2>(), kAlnum, "da33def2a42df13975352846c30338cd"},
      {"MD2", Make<THashMD2>(), kDigits80, "d5976f79d83d3a0dc9806c3c66f3efd8"},
      {"MD4", Make<THashMD4>(), "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"MD4", Make<THashMD4>(), "a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"MD4", Make<THashMD4>(), "abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"MD4", Make<THashMD4>(), "message digest", "d9130a8164549fe818874806e1c7014b"},
      {"MD4", Make<THashMD4>(), kAtoZ, "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"MD4", Make<THashMD4>(), kAlnum, "043f8582f241db351ce627e153e7f0e4"},
      {"MD4", Make<THashMD4>(), kDigits80, "e33b4ddc9c38f2199c3e7b164fcc0536"},
      {"MD5", Make<THashMD5>(), "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"MD5", Make<THashMD5>(), "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"MD5", Make<THashMD5>(), "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"MD5", Make<THashMD5>(), "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"MD5", Make<THashMD5>(), kAtoZ, "c3fcd3d76192e4007dfb496cca67e13b"},
      {"MD5", Make<THashMD5>(), kAlnum, "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"MD5", Make<THashMD5>(), kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), "", "cdf26213a150dc3ecb610f18f6b38b46"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), "a", "86be7afa339d0fc7cfc785e72f578d33"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), "abc", "c14a12199c66e4ba84636b0f69144c77"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), "message digest", "9e327b3d6e523062afc1132d7df9d1b8"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), kAtoZ, "fd2aa607f71dc8f510714922b371834e"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), kAbcdbcde, "a1aa0689d0fafa2ddc22e88b49133a06"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), kAlnum, "d1e959eb179c911faea4624c60c5c702"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), kDigits80, "3f45ef194732c2dbb2c4a2c769795fa3"},
      {"RIPEMD-128", Make<THashRIPEMD128>(), kMillionA, "4a7f5723f954eba1216c9d8f6320431f"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), "a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), "message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), kAtoZ, "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), kAbcdbcde, "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), kAlnum, "b0e20b6e3116640286ed3a87a5713079b21f5189"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), kDigits80, "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
      {"RIPEMD-160", Make<THashRIPEMD160>(), kMillionA, "52783243c1697bdbe16d37f97f68f08325dc1528"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), "", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), "a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), "abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), "message digest",
       "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), kAtoZ, "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), kAbcdbcde,
       "3843045583aac6c8c8d9128573e7a9809afb2a0f34ccc36ea9e72f16f6368e3f"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), kAlnum, "5740a408ac16b720b84424ae931cbb1fe363d1d0bf4017f1a89f7ea6de77a0b8"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), kDigits80,
       "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd"},
      {"RIPEMD-256", Make<THashRIPEMD256>(), kMillionA,
       "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978"},
      {"RIPEMD-320", Make<THashRIPEMD320>(), "",
       "22d65d5661536cdc75c1fdf5c6de7b41b9f27325ebc61e8557177d705a0ec880151c3a32a00899b8"},
      {"RIPEMD-320", Make<THashRIPEMD320>(), "a",
       "ce78850638f92658a5a585097579926dda667a5716562cfcf6fbe77f63542f99b04705d6970dff5d"},
      {"RIPEMD-320", Make<THashRIPEMD320>(), "abc",
       "de4c01b3054f8930a79d09ae738e92301e5a17085beffdc1b8d116713e74f82fa942d64cdbc4682d"},
      {"RIPEMD-320", Make<THashRIPEMD320>(), "message digest",
       "3a8e28502ed45d422f68844f9dd316e7b98533fa3f2a91d29f84d425c88d6b4eff727df66a7c0197"},
      {"RIPEMD-320", Make<THashRIPEMD320>(), kAtoZ,
       "cabdb1810b92470a2093aa6bce05952c28348cf43ff60841975166bb40ed234004b8824463e6b009"},
      {"RIPEMD-320", Make<THashRIPEMD320>(), kAbcdbcde,
       "d034a7950cf722021ba4b84df769a5de2060e259df4c9bb4a4268c0e935bbc7470a969c9d072a1ac"},
      {"RIPEMD-320", Make<THashRIPEMD320>(), kAlnum,
       "ed544940c86d67f250d232c30b7b3e5770e0c60c8cb9a4cafe3b11388af9920e1b99230b843c86a4"},
      {"RIPEMD", Make<THashRIPEMD>(), "", "9f73aa9b372a9dacfb86a6108852e2d9"},
      {"RIPEMD", Make<THashRIPEMD>(), "a", "486f74f790bc95ef7963cd2382b4bbc9"},
      {"RIPEMD", Make<THashRIPEMD>(), "abc", "3f14bad4c2f9b0ea805e5485d3d6882d"},
      {"RIPEMD", Make<THashRIPEMD>(), "message digest", "5f5c7ebe1abbb3c7036482942d5f9d49"},
      {"RIPEMD", Make<THashRIPEMD>(), kAtoZ, "ff6e1547494251a1cca6f005a6eaa2b4"},
      {"RIPEMD", Make<THashRIPEMD>(), kAlnum, "ff418a5aed3763d8f2ddf88a29e62486"},
      {"RIPEMD", Make<THashRIPEMD>(), kDigits80, "dfd6b45f60fe79bbbde87c6bfc6580a5"},
      {"SHA-0", Make<THashSHA0>(), "abc", "0164b8a914cd2a5e74c4f7ff082c4d97f1edf880"},
      {"SHA-0", Make<THashSHA0>(), kAbcdbcde, "d2516ee1acfa5baf33dfc1c471e438449ef134c8"},
      {"SHA-0", Make<THashSHA0>(), kMillionA, "3232affa48628a26653b5aaa44541fd90d690603"},
      {"SHA-1", Make<THashSHA1>(), "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"SHA-1", Make<THashSHA1>(), "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"SHA-1", Make<THashSHA1>(), kAbcdbcde, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"SHA-1", Make<THashSHA1>(), kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"SHA-224", Make<THashSHA2_224>(), "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
      {"SHA-224", Make<THashSHA2_224>(), "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
      {"SHA-224", Make<THashSHA2_224>(), kAbcdbcde, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
      {"SHA-256", Make<THashSHA2_256>(), "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"SHA-256", Make<THashSHA2_256>(), "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"SHA-256", Make<THashSHA2_256>(), kAbcdbcde, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"SHA-256", Make<THashSHA2_256>(), kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"SHA-384", Make<THashSHA2_384>(), "",
       "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
      {"SHA-384", Make<THashSHA2_384>(), "abc",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {"SHA-384", Make<THashSHA2_384>(), kAbcdefgh,
       "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
      {"SHA-512", Make<THashSHA2_512>(), "",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
      {"SHA-512", Make<THashSHA2_512>(), "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {"SHA-512", Make<THashSHA2_512>(), kAbcdefgh,
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
      {"SHA3-224", Make<THashSHA3_224>(), "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
      {"SHA3-224", Make<THashSHA3_224>(), "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
      {"SHA3-256", Make<THashSHA3_256>(), "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
      {"SHA3-256", Make<THashSHA3_256>(), "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
      {"SHA3-256", Make<THashSHA3_256>(), std::string(200, '\xA3'),
       "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
      {"SHA3-384", Make<THashSHA3_384>(), "",
       "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004"},
      {"SHA3-384", Make<THashSHA3_384>(), "abc",
       "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
      {"SHA3-512", Make<THashSHA3_512>(), "",
       "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
      {"SHA3-512", Make<THashSHA3_512>(), "abc",
       "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
      {"GOST", Make<THashGost>(), "", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
      {"GOST", Make<THashGost>(), "abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
      {"GOST", Make<THashGost>(), "message digest", "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
      {"GOST", Make<THashGost>(), "This is message, length=32 bytes",
       "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
      {"GOST", Make<THashGost>(), "Suppose the original message has length = 50 bytes",
       "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
      {"Whirlpool", Make<THashWhirlPool>(), "",
       "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a73e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b138cc42a66eb3"},
      {"Whirlpool", Make<THashWhirlPool>(), "abc",
       "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5"},
      {"Adler-32", Make<THashAdler32>(), "", "00000001"},
      {"Adler-32", Make<THashAdler32>(), "123456789", "091e01de"},
      {"Adler-32", Make<THashAdler32>(), std::string(5000, 'a'), "4b6f66f2"},
      {"Adler-32", Make<THashAdler32>(), "Wikipedia", "11e60398"},
      {"CRC-32", Make<THashCRC32_PKZIP>(), "", "00000000"},
      {"CRC-32", Make<THashCRC32_PKZIP>(), "123456789", "cbf43926"},
      {"CRC-32", Make<THashCRC32_PKZIP>(), "The quick brown fox jumps over the lazy dog", "414fa339"},
      {"CRC-32 reversed", Make<THashCRC32_PKZIP_REVERSED>(), "123456789", "2639f4cb"},
      {"CRC-32 reversed", Make<THashCRC32_PKZIP_REVERSED>(), "", "00000000"},
      {"CRC-32/BZIP2 reversed", Make<THashCRC32_BZIP2_REVERSED>(), "123456789", "181989fc"},
      {"CRC-32/BZIP2 reversed", Make<THashCRC32_BZIP2_REVERSED>(), "", "00000000"},
  };
  return v;
}

// Every hasher of the library, with the block length that matters for feeding.
struct TAlgorithm {
  const char* Name;
  THasherFactory Factory;
  int32_t Block;
};

const std::vector<TAlgorithm>& Algorithms() {
  static const std::vector<TAlgorithm> a = {
      {"THashAdler32", Make<THashAdler32>(), 32},
      {"THashCRC32_BZIP2_REVERSED", Make<THashCRC32_BZIP2_REVERSED>(), 8},
      {"THashCRC32_PKZIP", Make<THashCRC32_PKZIP>(), 16},
      {"THashCRC32_PKZIP_REVERSED", Make<THashCRC32_PKZIP_REVERSED>(), 16},
      {"THashMD2", Make<THashMD2>(), 16},
      {"THashMD4", Make<THashMD4>(), 64},
      {"THashMD5", Make<THashMD5>(), 64},
      {"THashRIPEMD", Make<THashRIPEMD>(), 64},
      {"THashRIPEMD128", Make<THashRIPEMD128>(), 64},
      {"THashRIPEMD160", Make<THashRIPEMD160>(), 64},
      {"THashRIPEMD256", Make<THashRIPEMD256>(), 64},
      {"THashRIPEMD320", Make<THashRIPEMD320>(), 64},
      {"THashSHA0", Make<THashSHA0>(), 64},
      {"THashSHA1", Make<THashSHA1>(), 64},
      {"THashSHA2_224", Make<THashSHA2_224>(), 64},
      {"THashSHA2_256", Make<THashSHA2_256>(), 64},
      {"THashSHA2_384", Make<THashSHA2_384>(), 128},
      {"THashSHA2_512", Make<THashSHA2_512>(), 128},
      {"THashSHA3_224", Make<THashSHA3_224>(), 144},
      {"THashSHA3_256", Make<THashSHA3_256>(), 136},
      {"THashSHA3_384", Make<THashSHA3_384>(), 104},
      {"THashSHA3_512", Make<THashSHA3_512>(), 72},
      {"THashGost", Make<THashGost>(), 32},
      {"THashWhirlPool", Make<THashWhirlPool>(), 64},
  };
  return a;
}

TEST(HashVectors, PublishedDigests) {
  for (const TVector& t : Vectors()) {
    auto h = t.Factory();
    EXPECT_EQ(HexOf(*h, t.Message), t.Digest) << t.Algorithm << " of " << t.Message.substr(0, 40);
  }
}


// CRC parameter sets of the published catalogue with their check values over
// "123456789": widths below 8 (bit by bit), odd widths, both bit orders, 64 bits.
struct TCRCCase {
  const char* Name;
  int32_t Width;
  uint64_t Poly, Init;
  bool RefIn, RefOut;
  uint64_t XorOut, Check;
};

const TCRCCase kCatalogue[] = {
    {"CRC-3/GSM", 3, 0x3, 0x0, false, false, 0x7, 0x4},
    {"CRC-5/USB", 5, 0x05, 0x1F, true, true, 0x1F, 0x19},
    {"CRC-5/EPC-C1G2", 5, 0x09, 0x09, false, false, 0x00, 0x00},
    {"CRC-5/G-704", 5, 0x15, 0x00, true, true, 0x00, 0x07},
    {"CRC-7/MMC", 7, 0x09, 0x00, false, false, 0x00, 0x75},
    {"CRC-8/SMBUS", 8, 0x07, 0x00, false, false, 0x00, 0xF4},
    {"CRC-8/MAXIM-DOW", 8, 0x31, 0x00, true, true, 0x00, 0xA1},
    {"CRC-12/DECT", 12, 0x80F, 0x000, false, false, 0x000, 0xF5B},
    {"CRC-16/CCITT-FALSE", 16, 0x1021, 0xFFFF, false, false, 0x0000, 0x29B1},
    {"CRC-16/ARC", 16, 0x8005, 0x0000, true, true, 0x0000, 0xBB3D},
    {"CRC-24/OPENPGP", 24, 0x864CFB, 0xB704CE, false, false, 0, 0x21CF02},
    {"CRC-32/ISCSI", 32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF, 0xE3069283},
    {"CRC-32/BZIP2", 32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF, 0xFC891918},
    {"CRC-40/GSM", 40, 0x0004820009, 0, false, false, 0xFFFFFFFFFF, 0xD4164FC646},
    {"CRC-64/ECMA-182", 64, 0x42F0E1EBA9EA3693, 0, false, false, 0, 0x6C40DF5F0B497347},
    {"CRC-64/XZ", 64, 0x42F0E1EBA9EA3693, ~0ull, true, true, ~0ull, 0x995DC9BBDF1939FA},
};

uint64_t DigestNumber(const IHashResult& r) {
  uint64_t v = 0;
  for (uint8_t b : r->GetBytes()) v = (v << 8) | b;
  return v;
}

TEST(HashCRC, CatalogueCheckValuesAndDigestWidth) {
  for (const TCRCCase& c : kCatalogue) {
    THashCRC crc(c.Width, c.Poly, c.Init, c.RefIn, c.RefOut, c.XorOut, c.Check);
    IHashResult r = crc.ComputeString("123456789", THashEncoding::UTF8());
    size_t expectedSize = c.Width <= 7 ? 1 : c.Width <= 16 ? 2 : c.Width <= 39 ? 4 : 8;
    EXPECT_EQ(r->GetBytes().size(), expectedSize) << c.Name;
    EXPECT_EQ(DigestNumber(r), c.Check) << c.Name;
    // The register is reset by TransformFinal and the table is reused.
    EXPECT_EQ(DigestNumber(crc.ComputeString("123456789", THashEncoding::UTF8())), c.Check) << c.Name;
  }
  EXPECT_EQ(THashCRC(16, 0x1021, 0xFFFF, false, false, 0, 0x29B1)
                .ComputeString("123456789", THashEncoding::UTF8())
                ->ToHexString(),
            "29B1");
}

TEST(HashCRC, ReverseDigestAndWidthsOutsideTheModel) {
  THashCRC reversed(24, 0x864CFB, 0xB704CE, false, false, 0, 0x21CF02, true);
  EXPECT_EQ(reversed.ComputeString("123456789", THashEncoding::UTF8())->ToHexString(), "02CF2100");
  THashCRC narrow(5, 0x05, 0x1F, true, true, 0x1F, 0x19, true);  // one byte: unchanged
  EXPECT_EQ(narrow.ComputeString("123456789", THashEncoding::UTF8())->ToHexString(), "19");
  // Widths outside 3 to 64 compute nothing and give the empty digest.
  for (int32_t width : {-1, 0, 2, 65, 1000}) {
    THashCRC bad(width, 0x07, 0, false, false, 0, 0);
    IHashResult r = bad.ComputeString("123456789", THashEncoding::UTF8());
    EXPECT_TRUE(r->GetBytes().empty()) << width;
    EXPECT_EQ(bad.GetHashSize(), 0) << width;
  }
}

TEST(HashCRC, ReflectAndSlicingTable) {
  EXPECT_EQ(Reflect(8, 0x01), 0x80u);
  EXPECT_EQ(Reflect(5, 0x1E0 | 0x13), 0x19u);  // bits above the width are dropped
  EXPECT_EQ(Reflect(32, 0x04C11DB7), 0xEDB88320u);
  EXPECT_EQ(Reflect(64, 1), 0x8000000000000000ull);
  THashLibUInt32Array t = BuildCRC32SlicingTable(0xEDB88320);
  ASSERT_EQ(t.size(), 16u * 256u);
  EXPECT_EQ(t[1], 0x77073096u);
  EXPECT_EQ(t[255], 0x2D02EF8Du);
  // Row j advances row j - 1 by one zero byte.
  for (uint32_t i : {1u, 77u, 200u})
    for (int j = 1; j < 16; ++j) {
      uint32_t prev = t[(j - 1) * 256 + i];
      EXPECT_EQ(t[j * 256 + i], (prev >> 8) ^ t[prev & 255]);
    }
  EXPECT_EQ(PKZIPTable()[1], 0x77073096u);
}

// ---------------------------------------------------------------------------
// Feeding in pieces; names; padding structure
// ---------------------------------------------------------------------------
TEST(HashFeeding, WholeBytewiseAndRandomPiecesAgree) {
  std::mt19937 rng(7);
  for (const TAlgorithm& a : Algorithms()) {
    auto whole = a.Factory();
    auto pieces = a.Factory();
    EXPECT_EQ(whole->GetName(), a.Name);
    // Up to three blocks plus one byte, and long enough for the wide paths.
    std::vector<int32_t> lengths;
    for (int32_t n = 0; n <= 3 * a.Block + 1; ++n) lengths.push_back(n);
    for (int32_t n : {200, 1000, 5000}) lengths.push_back(n);
    for (int32_t n : lengths) {
      TBytes m = RandomBytes(rng, static_cast<size_t>(n));
      std::string expected = whole->ComputeBytes(m)->ToHexString();

      pieces->Initialize();
      for (int32_t i = 0; i < n; ++i) pieces->TransformBytes(m, i, 1);
      EXPECT_EQ(pieces->TransformFinal()->ToHexString(), expected) << a.Name << " byte by byte, " << n;

      // Random pieces, the same hasher again without an explicit Initialize.
      for (int32_t i = 0; i < n;) {
        int32_t len = std::min<int32_t>(n - i, static_cast<int32_t>(rng() % (2 * a.Block + 2)));
        pieces->TransformBytes(m, i, len);
        i += len;
      }
      EXPECT_EQ(pieces->TransformFinal()->ToHexString(), expected) << a.Name << " in pieces, " << n;
    }
    // Two messages in a row on one hasher.
    std::string first = whole->ComputeString("abc", THashEncoding::UTF8())->ToHexString();
    whole->ComputeString("something else", THashEncoding::UTF8());
    EXPECT_EQ(whole->ComputeString("abc", THashEncoding::UTF8())->ToHexString(), first) << a.Name;
  }
}

// Counts the blocks that reach the compression function; runs of whole blocks
// go one at a time so that each is counted once.
template <typename T>
class TCountingHash : public T {
 public:
  int Blocks = 0;

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override {
    ++Blocks;
    T::TransformBlock(data, blockLength, index);
  }
  void TransformBlocks(const uint8_t* data, int32_t index, int32_t count) override {
    TBlockHash::TransformBlocks(data, index, count);
  }
};

template <typename T>
int BlocksFor(size_t n) {
  TCountingHash<T> h;
  h.ComputeBytes(TBytes(n, 'x'));
  return h.Blocks;
}

TEST(HashFeeding, PaddingFillsTheExpectedBlocks) {
  // 55 bytes end in their own block; 56 need a second; 64 get a whole extra block.
  EXPECT_EQ(BlocksFor<THashMD5>(55), 1);
  EXPECT_EQ(BlocksFor<THashMD5>(56), 2);
  EXPECT_EQ(BlocksFor<THashMD5>(64), 2);
  EXPECT_EQ(BlocksFor<THashMD4>(119), 2);
  EXPECT_EQ(BlocksFor<THashMD4>(120), 3);
  EXPECT_EQ(BlocksFor<THashRIPEMD160>(55), 1);
  EXPECT_EQ(BlocksFor<THashRIPEMD160>(56), 2);
  EXPECT_EQ(BlocksFor<THashRIPEMD>(0), 1);
  // MD2: padding block, then the checksum block.
  EXPECT_EQ(BlocksFor<THashMD2>(0), 2);
  EXPECT_EQ(BlocksFor<THashMD2>(15), 2);
  EXPECT_EQ(BlocksFor<THashMD2>(16), 3);
  for (int32_t n : {0, 55}) {
    EXPECT_EQ(BlocksFor<THashSHA1>(static_cast<size_t>(n)), 1) << n;
    EXPECT_EQ(BlocksFor<THashSHA0>(static_cast<size_t>(n)), 1) << n;
    EXPECT_EQ(BlocksFor<THashSHA2_256>(static_cast<size_t>(n)), 1) << n;
    EXPECT_EQ(BlocksFor<THashSHA2_224>(static_cast<size_t>(n)), 1) << n;
  }
  EXPECT_EQ(BlocksFor<THashSHA1>(56), 2);
  EXPECT_EQ(BlocksFor<THashSHA2_256>(56), 2);
  EXPECT_EQ(BlocksFor<THashSHA2_224>(64), 2);
  EXPECT_EQ(BlocksFor<THashSHA2_512>(111), 1);
  EXPECT_EQ(BlocksFor<THashSHA2_384>(111), 1);
  EXPECT_EQ(BlocksFor<THashSHA2_512>(112), 2);
  EXPECT_EQ(BlocksFor<THashSHA2_384>(112), 2);
  EXPECT_EQ(BlocksFor<THashSHA2_512>(128), 2);
}

TEST(HashFeeding, ClassicAndFirstRipemdDifferAndSizesAreRight) {
  std::mt19937 rng(3);
  THashRIPEMD first;
  THashRIPEMD128 second;
  for (size_t n : {0, 1, 3, 55, 56, 64, 100, 1000}) {
    TBytes m = RandomBytes(rng, n);
    EXPECT_NE(first.ComputeBytes(m)->ToHexString(), second.ComputeBytes(m)->ToHexString()) << n;
  }
  for (const TAlgorithm& a : Algorithms()) {
    auto h = a.Factory();
    EXPECT_EQ(static_cast<int32_t>(h->ComputeBytes({})->GetBytes().size()), h->GetHashSize()) << a.Name;
    EXPECT_EQ(h->BufferSize, 65536);
  }
}

// ---------------------------------------------------------------------------
// Results and text
// ---------------------------------------------------------------------------
TEST(HashResult, DigestTextInBothForms) {
  struct {
    TBytes Bytes;
    const char* Plain;
    const char* Grouped;
  } cases[] = {
      {{}, "", ""},
      {{0xAB}, "AB", "AB"},
      {{0x0F, 0xA0}, "0FA0", "0FA0"},
      {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, "0123456789ABCDEF", "01234567-89ABCDEF"},
      {{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
        0xFF, 0xFE, 0xFD},
       "000102030405060708090A0B0C0D0E0F10FFFEFD", "00010203-04050607-08090A0B-0C0D0E0F-10FFFEFD"},
      {{0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02}, "DEADBEEF0102", "DEADBEEF-0102"},  // leftover group
  };
  for (const auto& c : cases) {
    IHashResult r = THashResult::CreateFromBytes(c.Bytes);
    EXPECT_EQ(r->ToString(false), c.Plain);
    EXPECT_EQ(r->ToHexString(), c.Plain);
    EXPECT_EQ(r->ToString(true), c.Grouped);
  }
  TBytes b = {0x00, 0x1F, 0xA0, 0xFF};
  EXPECT_EQ(BytesToDashedHex(b), "00-1F-A0-FF");
  EXPECT_EQ(BytesToDashedHex(b, 1), "1F-A0-FF");
  EXPECT_EQ(BytesToDashedHex(b, 1, 2), "1F-A0");
  EXPECT_EQ(BytesToDashedHex({}), "");
}

TEST(HashResult, NumbersComparisonAndHashCode) {
  IHashResult r = THashResult::CreateFromUInt32(258);
  EXPECT_EQ(r->GetBytes(), (TBytes{0, 0, 1, 2}));
  EXPECT_EQ(r->GetUInt32(), 258u);
  EXPECT_EQ(r->GetInt32(), 258);
  EXPECT_EQ(r->GetUInt64(), 0u);  // another width gives 0
  EXPECT_EQ(r->GetUInt16(), 0u);
  EXPECT_EQ(THashResult::CreateFromUInt64(1)->GetBytes(), (TBytes{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(THashResult::CreateFromUInt64(0x0102030405060708)->GetUInt64(), 0x0102030405060708u);
  EXPECT_EQ(THashResult::CreateFromUInt16(0xABCD)->GetBytes(), (TBytes{0xAB, 0xCD}));
  EXPECT_EQ(THashResult::CreateFromUInt16(0xABCD)->GetUInt16(), 0xABCD);
  EXPECT_EQ(THashResult::CreateFromUInt8(0x7F)->GetUInt8(), 0x7F);
  EXPECT_EQ(THashResult::CreateFromUInt32(0xFFFFFFFE)->GetInt32(), -2);

  IHashResult whole = THashResult::CreateFromBytes({1, 2, 3, 4});
  EXPECT_TRUE(whole->CompareTo(THashResult::CreateFromBytes({1, 2, 3, 4})));
  EXPECT_FALSE(whole->CompareTo(THashResult::CreateFromBytes({1, 2, 3})));  // a prefix
  EXPECT_FALSE(THashResult::CreateFromBytes({1, 2, 3})->CompareTo(whole));
  EXPECT_FALSE(whole->CompareTo(THashResult::CreateFromBytes({1, 2, 3, 5})));
  EXPECT_FALSE(whole->CompareTo(IHashResult()));
  EXPECT_TRUE(THashResult::CreateFromBytes({})->CompareTo(THashResult::CreateFromBytes({})));

  // Hash code: Base64 of the bytes read as UTF-8, upper-cased, rotate-and-xor.
  auto code = [](const std::string& base64) {
    uint32_t h = 0;
    for (char c : base64) h = ((h << 5) | (h >> 27)) ^ static_cast<uint8_t>(c);
    return static_cast<int32_t>(h);
  };
  EXPECT_EQ(THashResult::CreateFromBytes({'A', 'B'})->GetHashCode(), code("QUI="));
  EXPECT_EQ(THashResult::CreateFromBytes({'a', 'b', 'c'})->GetHashCode(), code("YWJJ"));  // "YWJj" upper-cased
  // An invalid byte becomes U+FFFD (EF BF BD) before the Base64 step.
  EXPECT_EQ(THashResult::CreateFromBytes({0xFF})->GetHashCode(), code("77+9"));
  EXPECT_EQ(THashResult::CreateFromBytes({})->GetHashCode(), 0);
}

TEST(HashResult, TextBytesAndBase64) {
  EXPECT_EQ(HashBase64Encode(reinterpret_cast<const uint8_t*>("Man"), 3), "TWFu");
  EXPECT_EQ(HashBase64Encode(reinterpret_cast<const uint8_t*>("Ma"), 2), "TWE=");
  EXPECT_EQ(HashBase64Encode(reinterpret_cast<const uint8_t*>("M"), 1), "TQ==");
  EXPECT_EQ(HashBase64Encode(nullptr, 0), "");

  const THashEncoding* utf8 = THashEncoding::UTF8();
  EXPECT_EQ(StringToBytes("a\xC3\xA4", utf8), (TBytes{'a', 0xC3, 0xA4}));
  EXPECT_TRUE(StringToBytes("abc", nullptr).empty());
  EXPECT_EQ(BytesToString({'a', 0xC3, 0xA4}, utf8), "a\xC3\xA4");
  EXPECT_EQ(BytesToString({'a', 0x80, 'b', 0xC0, 0x80}, utf8), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(BytesToString({'a'}, nullptr), "");

  EXPECT_TRUE(SplitByChar("", ',').empty());
  EXPECT_EQ(SplitByChar("a,,b,", ','), (THashLibStringArray{"a", "", "b", ""}));
  EXPECT_EQ(SplitByChar("abc", ','), (THashLibStringArray{"abc"}));

  // An absent encoding object hashes no bytes at all.
  THashMD5 md5;
  EXPECT_EQ(md5.ComputeString("abc", nullptr)->ToHexString(), md5.ComputeBytes({})->ToHexString());
}

TEST(HashBytes, SwapAndEndianCopies) {
  alignas(8) uint8_t src[24];
  for (int i = 0; i < 24; ++i) src[i] = static_cast<uint8_t>(i + 1);
  // Aligned (word path) and unaligned (byte path) copies give the same bytes.
  alignas(8) uint8_t a[24] = {}, b[25] = {};
  SwapCopy32(src, 0, a, 0, 16);
  SwapCopy32(src, 0, b + 1, 0, 16);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(std::memcmp(a, b + 1, 16), 0);
  SwapCopy64(src, 8, a, 0, 16);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 8), (std::vector<uint8_t>{16, 15, 14, 13, 12, 11, 10, 9}));
  // Groups are counted from the destination's start; bytes whose place lies
  // outside the range given (here 0 and 1) are not written.
  uint8_t c[8] = {};
  SwapCopy32(src, 0, c, 2, 6);
  EXPECT_EQ(std::vector<uint8_t>(c, c + 8), (std::vector<uint8_t>{0, 0, 0, 0, 6, 5, 4, 3}));

  uint32_t words[2] = {0x01020304, 0xA0B0C0D0};
  uint8_t big[8], little[8];
  CopyBigEndian32(words, 0, big, 0, 8);
  CopyLittleEndian32(words, 0, little, 0, 8);
  EXPECT_EQ(std::vector<uint8_t>(big, big + 8), (std::vector<uint8_t>{1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0}));
  EXPECT_EQ(std::vector<uint8_t>(little, little + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  uint64_t q = 0x0102030405060708;
  uint8_t qb[8];
  CopyBigEndian64(&q, 0, qb, 0, 8);
  EXPECT_EQ(qb[0], 1);
  EXPECT_EQ(qb[7], 8);
  CopyLittleEndian64(&q, 0, qb, 0, 8);
  EXPECT_EQ(qb[0], 8);
  EXPECT_TRUE(HostIsLittleEndian);  // this build runs on x86-64 only
}

TEST(HashBytes, SwapCopiesWriteOnlyInsideTheirRange) {
  // Every size up to three words at every offset within two words: the bytes
  // around the range keep their guard value, and every byte inside it holds the
  // source byte the group order sends there (or keeps the guard when that byte
  // lies outside the source range). 5 bytes into 5 bytes is among them.
  alignas(8) uint8_t src[40];
  for (int i = 0; i < 40; ++i) src[i] = static_cast<uint8_t>(i + 1);
  using TSwap = void (*)(const void*, int32_t, void*, int32_t, int32_t);
  for (auto [swap, mask] : {std::pair<TSwap, int>{SwapCopy32, 3}, std::pair<TSwap, int>{SwapCopy64, 7}})
    for (int32_t srcIndex : {0, 1})
      for (int32_t destIndex = 0; destIndex <= 2 * (mask + 1); ++destIndex)
        for (int32_t size = 0; size <= 3 * (mask + 1); ++size) {
          alignas(8) uint8_t dest[64];
          std::memset(dest, 0xEE, sizeof dest);
          swap(src, srcIndex, dest, destIndex, size);
          for (int32_t p = 0; p < 64; ++p) {
            int32_t k = (p ^ mask) - destIndex;
            bool inside = p >= destIndex && p < destIndex + size;
            uint8_t expected = inside && k >= 0 && k < size ? src[srcIndex + k] : 0xEE;
            ASSERT_EQ(dest[p], expected) << "mask " << mask << ", source index " << srcIndex << ", destination index "
                                         << destIndex << ", size " << size << ", byte " << p;
          }
        }
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------
TBytes Counting(size_t n) {
  TBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

TEST(HashStream, PositionsAndLengths) {
  TBytes data = Counting(100);
  THashMD5 md5;
  std::string empty = md5.ComputeBytes({})->ToHexString();

  TMemoryReadStream atEnd(data.data(), 100);
  atEnd.Seek(0, TSeekOrigin::soEnd);
  EXPECT_EQ(md5.ComputeStream(atEnd, -1)->ToHexString(), empty);

  TMemoryReadStream zero(data.data(), 100);
  EXPECT_EQ(md5.ComputeStream(zero, 0)->ToHexString(), empty);

  TMemoryReadStream middle(data.data(), 100);
  middle.SetPosition(5);
  EXPECT_EQ(md5.ComputeStream(middle, 10)->ToHexString(),
            md5.ComputeBytes(TBytes(data.begin() + 5, data.begin() + 15))->ToHexString());
  EXPECT_EQ(middle.Position(), 15);  // behind the last byte hashed, not behind a whole chunk

  TMemoryReadStream rest(data.data(), 100);
  rest.SetPosition(30);
  EXPECT_EQ(md5.ComputeStream(rest)->ToHexString(),
            md5.ComputeBytes(TBytes(data.begin() + 30, data.end()))->ToHexString());

  // More than what is left: the stream's end comes first, an error and not the
  // digest of fewer bytes; the hasher is clean afterwards. A negative length
  // reads nothing.
  TMemoryReadStream tooLong(data.data(), 100);
  EXPECT_THROW(md5.ComputeStream(tooLong, 1000), EHashShortStream);
  EXPECT_EQ(tooLong.Position(), 100);
  TMemoryReadStream atEndWithLength(data.data(), 100);
  atEndWithLength.SetPosition(100);
  EXPECT_THROW(md5.ComputeStream(atEndWithLength, 10), EHashShortStream);
  md5.TransformBytes(data);  // no Initialize: what the failed hash fed is gone
  EXPECT_EQ(md5.TransformFinal()->ToHexString(), "7ACEDD1A84A4CFCB6E7A16003242945E");
  TMemoryReadStream negative(data.data(), 100);
  EXPECT_EQ(md5.ComputeStream(negative, -5)->ToHexString(), empty);
}

TEST(HashStream, LargeStreamsAcrossChunks) {
  // Chunk boundaries (65536) fall inside blocks for MD2 and between for the rest.
  TBytes data = Counting(3 * 65536 + 1234);
  for (const TAlgorithm& a : Algorithms()) {
    auto h = a.Factory();
    TMemoryReadStream s(data.data(), static_cast<int64_t>(data.size()));
    EXPECT_EQ(h->ComputeStream(s)->ToHexString(), h->ComputeBytes(data)->ToHexString()) << a.Name;
    TMemoryReadStream part(data.data(), static_cast<int64_t>(data.size()));
    part.SetPosition(7);
    EXPECT_EQ(h->ComputeStream(part, 70000)->ToHexString(),
              h->ComputeBytes(TBytes(data.begin() + 7, data.begin() + 70007))->ToHexString())
        << a.Name;
  }
}

// A stream whose second read fails.
class TFailingStream : public TReadStream {
 public:
  int64_t Read(void* buffer, int64_t count) override {
    if (++Reads > 1) throw EReadError("Stream read error");
    std::memset(buffer, 'x', static_cast<size_t>(count));
    FPos += count;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin) override { return FPos = offset; }
  int64_t Position() const override { return FPos; }
  int64_t Size() const override { return 1 << 20; }
  int Reads = 0;

 private:
  int64_t FPos = 0;
};

TEST(HashStream, ReadErrorsPassThroughAndTheHasherRecovers) {
  THashRIPEMD160 h;
  std::string abc = h.ComputeString("abc", THashEncoding::UTF8())->ToHexString();
  TFailingStream failing;
  EXPECT_THROW(h.ComputeStream(failing), EReadError);
  EXPECT_EQ(h.ComputeString("abc", THashEncoding::UTF8())->ToHexString(), abc);

  // A real file: the file stream gives what the memory stream gives.
  std::string name = ::testing::TempDir() + "hash_stream_" + std::to_string(::getpid()) + ".bin";
  TBytes data = Counting(200000);
  {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  {
    TFileReadStream file(name);
    EXPECT_EQ(h.ComputeStream(file)->ToHexString(), h.ComputeBytes(data)->ToHexString());
  }
  std::remove(name.c_str());
}

// The judges' hex digests in our letters.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A stream over a descriptor: a pipe, a device, a file of the proc file system. A
// read waits until count bytes are there or the descriptor gives no more; the size
// is what fstat says, 0 for each of these. It cannot seek.
class TDescriptorStream : public TReadStream {
 public:
  explicit TDescriptorStream(int fd) : FFd(fd) {}
  int64_t Read(void* buffer, int64_t count) override {
    int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(FFd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw EReadError(std::string("read: ") + std::strerror(errno));
      if (n == 0) break;
      done += n;
    }
    FPos += done;
    return done;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return FPos; }
  int64_t Position() const override { return FPos; }
  int64_t Size() const override {
    struct stat st {};
    return ::fstat(FFd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  }

 private:
  int FFd;
  int64_t FPos = 0;
};

// A pipe that a thread of its own fills with the bytes and then closes. The reader's
// end is drained and closed when the feed goes.
class TPipeFeed {
 public:
  explicit TPipeFeed(std::string bytes) : FBytes(std::move(bytes)) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    FRead = fds[0];
    const int w = fds[1];
    FWriter = std::thread([this, w] {
      for (size_t done = 0; done < FBytes.size();) {
        const ssize_t n = ::write(w, FBytes.data() + done, FBytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(w);
    });
  }
  ~TPipeFeed() {
    char sink[4096];
    while (::read(FRead, sink, sizeof(sink)) > 0) {
    }
    FWriter.join();
    ::close(FRead);
  }
  int Fd() const { return FRead; }

 private:
  std::string FBytes;
  int FRead = -1;
  std::thread FWriter;
};

// A known length of a stream that reports the size 0 and still has bytes (a pipe,
// /dev/zero, a file of the proc file system) is read until it is all there: the
// digests are sha256sum's and rhash's of the same bytes. A stream that ends before
// the length raises an error, not the digest of fewer bytes.
TEST(HashStream, KnownLengthsOfStreamsThatReportNoSize) {
  REQUIRE_JUDGE("sha256sum");
  REQUIRE_JUDGE("rhash");
  std::mt19937 rng(89);
  const TBytes random = RandomBytes(rng, 300000);
  const std::string piped(random.begin(), random.end());
  const std::string pipedFile = ::testing::TempDir() + "hash_piped_" + std::to_string(::getpid()) + ".bin";
  std::ofstream(pipedFile, std::ios::binary) << piped;
  struct TSource {
    const char* Name;
    std::string Judged;  // what the judges read the first bytes of
    int64_t Length;
    std::function<std::string(THashBase&, int64_t)> Ours;
  };
  auto overDescriptor = [](const char* path) {
    return [path](THashBase& h, int64_t length) {
      const int fd = ::open(path, O_RDONLY);
      if (fd < 0) return std::string("cannot open ") + path;
      TDescriptorStream s(fd);
      std::string r = h.ComputeStream(s, length)->ToHexString();
      ::close(fd);
      return r;
    };
  };
  const TSource sources[] = {
      {"a pipe", pipedFile, 200000,
       [&](THashBase& h, int64_t length) {
         TPipeFeed feed(piped);
         TDescriptorStream s(feed.Fd());
         return h.ComputeStream(s, length)->ToHexString();
       }},
      {"/dev/zero", "/dev/zero", 1000000, overDescriptor("/dev/zero")},
      {"/proc/version through a descriptor", "/proc/version", 20, overDescriptor("/proc/version")},
      {"/proc/version as a file", "/proc/version", 20,
       [](THashBase& h, int64_t length) {
         TFileReadStream s("/proc/version");
         return h.ComputeStream(s, length)->ToHexString();
       }},
  };
  for (const TSource& src : sources) {
    SCOPED_TRACE(src.Name);
    const std::string head = "head -c " + std::to_string(src.Length) + " '" + src.Judged + "' | ";
    const std::string sha = CommandOutput(head + "sha256sum");
    ASSERT_GE(sha.size(), 64u) << "sha256sum gave " << sha;
    const std::string r = CommandOutput(head + "rhash --crc32 --md5 -p '%C %M' -");
    THashSHA2_256 sha256;
    THashCRC32_PKZIP crc32;
    THashMD5 md5;
    EXPECT_EQ(src.Ours(sha256, src.Length), Upper(sha.substr(0, 64)));
    EXPECT_EQ(src.Ours(crc32, src.Length) + " " + src.Ours(md5, src.Length), Upper(r));
  }
  std::remove(pipedFile.c_str());

  // Fewer bytes than the length: an error that says so, and the hasher is clean.
  THashSHA2_256 h;
  const std::string abc = h.ComputeString("abc", THashEncoding::UTF8())->ToHexString();
  {
    TPipeFeed feed(piped.substr(0, 1000));
    TDescriptorStream s(feed.Fd());
    try {
      const std::string digest = h.ComputeStream(s, 5000)->ToHexString();
      ADD_FAILURE() << "a digest of fewer bytes than asked for: " << digest;
    } catch (const EHashShortStream& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("1000"), std::string::npos) << what;
      EXPECT_NE(what.find("5000"), std::string::npos) << what;
    }
  }
  EXPECT_EQ(h.ComputeString("abc", THashEncoding::UTF8())->ToHexString(), abc);
}

// A pipe whose writer stays open after it has written its bytes, as a program that
// sends more later (or closes it, when asked to). The reader's end never blocks: a
// read that finds the pipe empty after the writer has written everything would wait
// for the writer for ever, and raises EWaitsForWriter instead.
class EWaitsForWriter : public EReadError {
 public:
  using EReadError::EReadError;
};

class TOpenPipe {
 public:
  TOpenPipe(std::string bytes, bool closeWhenWritten) : FBytes(std::move(bytes)) {
    int data[2], done[2];
    if (::pipe2(data, O_CLOEXEC) != 0 || ::pipe2(done, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    FRead = data[0];
    FWrite = data[1];
    FDone = done[0];
    ::fcntl(FRead, F_SETFL, ::fcntl(FRead, F_GETFL) | O_NONBLOCK);
    FWriter = std::thread([this, closeWhenWritten, doneWrite = done[1]] {
      for (size_t at = 0; at < FBytes.size();) {
        const ssize_t n = ::write(FWrite, FBytes.data() + at, FBytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += size_t(n);
      }
      if (closeWhenWritten) {
        ::close(FWrite);
        FWrite = -1;
      }
      ::close(doneWrite);  // every byte is in the pipe: the done pipe reads as ended
    });
  }
  ~TOpenPipe() {
    Left();  // lets a writer still at work finish
    FWriter.join();
    if (FWrite >= 0) ::close(FWrite);
    ::close(FRead);
    ::close(FDone);
  }

  // Reads up to count bytes; fewer only when the writer has closed the pipe.
  int64_t Read(void* buffer, int64_t count) {
    int64_t got = 0;
    while (got < count) {
      const ssize_t n = ::read(FRead, static_cast<char*>(buffer) + got, size_t(count - got));
      if (n > 0) {
        got += n;
        continue;
      }
      if (n == 0) break;
      if (errno == EINTR) continue;
      if (errno != EAGAIN) throw EReadError(std::string("read: ") + std::strerror(errno));
      pollfd p[2] = {{FRead, POLLIN, 0}, {FDone, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0 && errno != EINTR) throw EReadError("poll");
      if ((p[0].revents & (POLLIN | POLLHUP)) == 0 && (p[1].revents & (POLLIN | POLLHUP)) != 0)
        throw EWaitsForWriter("a read of " + std::to_string(count) + " bytes waits for the writer after " +
                              std::to_string(got));
    }
    return got;
  }
  // What is still in the pipe once the writer has written everything.
  std::string Left() {
    std::string r;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(FRead, buf, sizeof buf);
      if (n > 0) {
        r.append(buf, size_t(n));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) return r;
      pollfd p[2] = {{FRead, POLLIN, 0}, {FDone, POLLIN, 0}};
      ::poll(p, 2, -1);
      if ((p[0].revents & (POLLIN | POLLHUP)) == 0 && (p[1].revents & (POLLIN | POLLHUP)) != 0) return r;
    }
  }

 private:
  std::string FBytes;
  int FRead = -1, FWrite = -1, FDone = -1;
  std::thread FWriter;
};

class TOpenPipeStream : public TReadStream {
 public:
  explicit TOpenPipeStream(TOpenPipe& pipe) : FPipe(pipe) {}
  int64_t Read(void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    const int64_t n = FPipe.Read(buffer, count);
    FPos += n;
    return n;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return FPos; }
  int64_t Position() const override { return FPos; }
  int64_t Size() const override { return 0; }

 private:
  TOpenPipe& FPipe;
  int64_t FPos = 0;
};

// A known length read from a pipe whose writer keeps it open returns once the length
// is there, and the bytes after it stay in the pipe for whoever reads next: asking for
// a whole chunk would wait for the writer to close (for ever, here) and take bytes
// that belong to someone else. The digests are sha256sum's and rhash's of the bytes.
// A writer that closes before the length gives the short-stream error.
TEST(HashStream, KnownLengthsFromAPipeThatStaysOpenTakeNoByteMore) {
  REQUIRE_JUDGE("sha256sum");
  REQUIRE_JUDGE("rhash");
  std::mt19937 rng(96);
  const TBytes random = RandomBytes(rng, 140000);
  const std::string all(random.begin(), random.end());
  const std::string file = ::testing::TempDir() + "hash_open_pipe_" + std::to_string(::getpid()) + ".bin";
  struct TCase {
    size_t InPipe;
    int64_t Length;
    bool WriterCloses;
  } cases[] = {
      {150, 100, false},           // the length within the first chunk
      {65536 + 50, 65536, false},  // exactly one chunk
      {100050, 100000, false},     // the second chunk only in part
      {131072 + 7, 131072, false}, // two whole chunks
      {50, 0, false},              // nothing wanted: nothing read
      {80, 100, true},             // the writer closes before the length
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Length) + " of " + std::to_string(c.InPipe) + " bytes, the writer " +
                 (c.WriterCloses ? "closing" : "staying"));
    const std::string bytes = all.substr(0, c.InPipe);
    auto ours = [&](THashBase& h) -> std::string {
      TOpenPipe pipe(bytes, c.WriterCloses);
      TOpenPipeStream s(pipe);
      std::string digest;
      try {
        digest = h.ComputeStream(s, c.Length)->ToHexString();
      } catch (const EWaitsForWriter& e) {
        ADD_FAILURE() << "the hash waits for more than the length: " << e.what();
        digest = "waited";
      } catch (const EHashShortStream& e) {
        digest = "short";
        const std::string what = e.what();
        EXPECT_NE(what.find(" " + std::to_string(c.InPipe) + " "), std::string::npos) << what;
        EXPECT_NE(what.find(" " + std::to_string(c.Length) + " "), std::string::npos) << what;
      }
      const size_t after = std::min(c.InPipe, size_t(std::max<int64_t>(c.Length, 0)));
      if (digest != "waited") {
        EXPECT_EQ(s.Position(), int64_t(after));
      }
      const std::string left = pipe.Left();
      EXPECT_EQ(left.size(), c.InPipe - after) << "bytes left in the pipe";
      EXPECT_TRUE(left == bytes.substr(after)) << "the bytes left are not those after the length";
      return digest;
    };
    THashSHA2_256 sha256;
    THashCRC32_PKZIP crc32;
    THashMD5 md5;
    if (c.WriterCloses) {
      EXPECT_EQ(ours(sha256), "short");
      continue;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, size_t(c.Length));
    const std::string sha = CommandOutput("sha256sum '" + file + "'");
    ASSERT_GE(sha.size(), 64u) << "sha256sum gave " << sha;
    const std::string r = CommandOutput("rhash --crc32 --md5 -p '%C %M' '" + file + "'");
    EXPECT_EQ(ours(sha256), Upper(sha.substr(0, 64)));
    EXPECT_EQ(ours(crc32) + " " + ours(md5), Upper(r));
  }
  std::remove(file.c_str());
}

// Every stream the program has is asked for no more bytes than a known length still
// wants, and is left behind the last byte hashed: a file and memory at a position,
// lengths within a chunk, of whole chunks and across them. A stream that counts what
// it is asked for wraps each; sha256sum judges the digests.
class TAskCounting : public TReadStream {
 public:
  explicit TAskCounting(TReadStream& inner) : FInner(inner) {}
  int64_t Read(void* buffer, int64_t count) override {
    Asked += std::max<int64_t>(count, 0);
    return FInner.Read(buffer, count);
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FInner.Seek(offset, origin); }
  int64_t Position() const override { return FInner.Position(); }
  int64_t Size() const override { return FInner.Size(); }
  int64_t Asked = 0;

 private:
  TReadStream& FInner;
};

TEST(HashStream, KnownLengthsAskTheProgramsStreamsForNoByteMore) {
  REQUIRE_JUDGE("sha256sum");
  std::mt19937 rng(97);
  const TBytes data = RandomBytes(rng, 300000);
  const std::string file = ::testing::TempDir() + "hash_asked_" + std::to_string(::getpid()) + ".bin";
  std::ofstream(file, std::ios::binary) << std::string(data.begin(), data.end());
  const int64_t start = 7;
  for (int64_t length : {int64_t(1), int64_t(100), int64_t(65536), int64_t(65537), int64_t(200000)}) {
    const std::string sha = CommandOutput("tail -c +" + std::to_string(start + 1) + " '" + file + "' | head -c " +
                                          std::to_string(length) + " | sha256sum");
    ASSERT_GE(sha.size(), 64u) << "sha256sum gave " << sha;
    TFileReadStream onDisk(file);
    TMemoryReadStream inMemory(data.data(), int64_t(data.size()));
    for (TReadStream* inner : {static_cast<TReadStream*>(&onDisk), static_cast<TReadStream*>(&inMemory)}) {
      SCOPED_TRACE((inner == &onDisk ? "file, " : "memory, ") + std::to_string(length) + " bytes");
      inner->SetPosition(start);
      TAskCounting s(*inner);
      THashSHA2_256 h;
      EXPECT_EQ(h.ComputeStream(s, length)->ToHexString(), Upper(sha.substr(0, 64)));
      EXPECT_EQ(s.Asked, length);
      EXPECT_EQ(inner->Position(), start + length);
    }
  }
  std::remove(file.c_str());
}

// A chunk size below one byte is refused before anything is read: a size of 0
// would read nothing for ever, a negative one cannot be allocated. The stream
// gives up after many reads, so that a hasher that loops fails here.
class TBoundedStream : public TMemoryReadStream {
 public:
  using TMemoryReadStream::TMemoryReadStream;
  int64_t Read(void* buffer, int64_t count) override {
    if (++Reads > 1000) throw EReadError("read 1000 times");
    return TMemoryReadStream::Read(buffer, count);
  }
  int Reads = 0;
};

TEST(HashStream, ChunkSizesBelowOneByteAreRefused) {
  const TBytes data = Counting(5000);
  for (const TAlgorithm& a : Algorithms()) {
    auto h = a.Factory();
    const std::string whole = h->ComputeBytes(data)->ToHexString();
    for (int32_t size : {0, -1, -65536, INT32_MIN}) {
      SCOPED_TRACE(std::string(a.Name) + " BufferSize " + std::to_string(size));
      h->BufferSize = size;
      for (int64_t length : {int64_t(-1), int64_t(100)}) {
        TBoundedStream s(data.data(), int64_t(data.size()));
        try {
          h->ComputeStream(s, length);
          ADD_FAILURE() << "a digest with a chunk size of " << size;
        } catch (const EHashBufferSize& e) {
          EXPECT_NE(std::string(e.what()).find(std::to_string(size)), std::string::npos) << e.what();
        } catch (const std::exception& e) {
          ADD_FAILURE() << "not refused but " << e.what();
        }
        EXPECT_EQ(s.Reads, 0);
        EXPECT_EQ(s.Position(), 0);
      }
    }
    // One byte a chunk is slow but right, and the hasher was left clean.
    h->BufferSize = 1;
    TBoundedStream small(data.data(), 999);
    EXPECT_EQ(h->ComputeStream(small)->ToHexString(),
              h->ComputeBytes(TBytes(data.begin(), data.begin() + 999))->ToHexString()) << a.Name;
    h->BufferSize = 65536;
    TBoundedStream s(data.data(), int64_t(data.size()));
    EXPECT_EQ(h->ComputeStream(s)->ToHexString(), whole) << a.Name;
  }
}

// ---------------------------------------------------------------------------
// Outside tools as judges, one call per tool over a batch of messages
// ---------------------------------------------------------------------------

class HashDifferential : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = new std::filesystem::path(std::filesystem::path(::testing::TempDir()) /
                                    ("hash_diff_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*Dir);
    Messages = new std::vector<TBytes>;
    std::mt19937 rng(2024);
    // Every length up to three MD blocks plus one byte, then a few long ones.
    // Every length up to three SHA3-224 blocks (the longest rate) plus one byte.
    for (size_t n = 0; n <= 3 * 144 + 1; ++n) Messages->push_back(RandomBytes(rng, n));
    for (size_t n : {1000, 3799, 3800, 3801, 7601, 70000}) Messages->push_back(RandomBytes(rng, n));
    for (size_t i = 0; i < Messages->size(); ++i) {
      std::ofstream f(File(i), std::ios::binary);
      f.write(reinterpret_cast<const char*>((*Messages)[i].data()),
              static_cast<std::streamsize>((*Messages)[i].size()));
    }
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*Dir);
    delete Dir;
    delete Messages;
  }
  static std::string File(size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "m%04zu", i);
    return (*Dir / name).string();
  }
  // Runs a Python script over the message files; it prints "<index> <hex>" lines.
  // Returns false when the script cannot import what it needs.
  static bool RunPython(const std::string& body, std::vector<std::string>& out) {
    std::string script = (*Dir / "judge.py").string();
    {
      std::ofstream f(script);
      f << "import sys, os\n"
        << "files = sorted(f for f in os.listdir(sys.argv[1]) if f.startswith('m'))\n"
        << "def messages():\n"
        << "    for name in files:\n"
        << "        with open(os.path.join(sys.argv[1], name), 'rb') as fh:\n"
        << "            yield int(name[1:]), fh.read()\n"
        << body;
    }
    std::string output;
    if (RunCommand(PythonJudge() + " '" + script + "' '" + Dir->string() + "' 2>/dev/null", &output) != 0) return false;
    out.assign(Messages->size(), "");
    std::istringstream in(output);
    size_t index;
    std::string hex;
    while (in >> index >> hex)
      if (index < out.size()) out[index] = hex;
    return true;
  }
  template <typename T>
  static void ExpectAll(T& hasher, const std::vector<std::string>& judged, const char* what) {
    for (size_t i = 0; i < Messages->size(); ++i)
      EXPECT_EQ(Lower(hasher.ComputeBytes((*Messages)[i])->ToHexString()), judged[i])
          << what << ", message " << i << " of " << (*Messages)[i].size() << " bytes";
  }

  // rhash's digests of every message file by two algorithms: file name -> pair.
  static std::map<std::string, std::pair<std::string, std::string>> RhashPairs(const std::string& first,
                                                                               const std::string& second) {
    std::string output;
    RunCommand("cd '" + Dir->string() + "' && rhash --" + first + " --" + second + " -p '%p %{" + first + "} %{" +
                   second + "}\\n' m*",
               &output);
    std::map<std::string, std::pair<std::string, std::string>> judged;
    std::istringstream in(output);
    std::string name, a, b;
    while (in >> name >> a >> b) judged[name] = {a, b};
    return judged;
  }

  static std::filesystem::path* Dir;
  static std::vector<TBytes>* Messages;
};

std::filesystem::path* HashDifferential::Dir = nullptr;
std::vector<TBytes>* HashDifferential::Messages = nullptr;

TEST_F(HashDifferential, ZlibAdler32AndCRC32) {
  REQUIRE_JUDGE("python3:zlib");
  std::vector<std::string> adler, crc;
  ASSERT_TRUE(RunPython("import zlib\nfor i, m in messages(): print(i, '%08x' % zlib.adler32(m))\n", adler) &&
              RunPython("import zlib\nfor i, m in messages(): print(i, '%08x' % zlib.crc32(m))\n", crc))
      << "python3's zlib failed";
  THashAdler32 a;
  THashCRC32_PKZIP c;
  ExpectAll(a, adler, "Adler-32");
  ExpectAll(c, crc, "CRC-32");
}

TEST_F(HashDifferential, CrcmodBzip2AndCatalogueCRCs) {
  REQUIRE_JUDGE("python3:crcmod");
  // crcmod takes the polynomial with its top bit and an initial value already
  // combined with the final XOR (reflected for reflected models).
  struct {
    int32_t Width;
    uint64_t Poly, Init;
    bool Reflected;
    uint64_t XorOut;
  } sets[] = {{32, 0x04C11DB7, 0xFFFFFFFF, false, 0xFFFFFFFF}, {16, 0x1021, 0xFFFF, false, 0},
              {16, 0x8005, 0, true, 0},                         {24, 0x864CFB, 0xB704CE, false, 0},
              {64, 0x42F0E1EBA9EA3693, ~0ull, true, ~0ull},     {8, 0x07, 0, false, 0},
              {64, 0x42F0E1EBA9EA3693, 0, false, 0}};
  for (const auto& s : sets) {
    std::vector<std::string> judged;
    char body[512];
    std::snprintf(body, sizeof body,
                  "import crcmod\n"
                  "w, poly, init, rev, xo = %d, %llu, %llu, %s, %llu\n"
                  "def refl(v):\n"
                  "    return int(bin(v)[2:].zfill(w)[::-1], 2)\n"
                  "f = crcmod.mkCrcFun((1 << w) | poly, initCrc=(refl(init) if rev else init) ^ xo, rev=rev, xorOut=xo)\n"
                  "digits = 2 if w <= 7 else 4 if w <= 16 else 8 if w <= 39 else 16\n"
                  "for i, m in messages(): print(i, format(f(m), '0%%dx' %% digits))\n",
                  s.Width, static_cast<unsigned long long>(s.Poly), static_cast<unsigned long long>(s.Init),
                  s.Reflected ? "True" : "False", static_cast<unsigned long long>(s.XorOut));
    ASSERT_TRUE(RunPython(body, judged)) << "crcmod failed";
    THashCRC crc(s.Width, s.Poly, s.Init, s.Reflected, s.Reflected, s.XorOut, 0);
    ExpectAll(crc, judged, ("CRC width " + std::to_string(s.Width)).c_str());
    if (s.Width == 32 && !s.Reflected) {
      // The BZIP2 preset is the same CRC with its digest bytes reversed.
      THashCRC32_BZIP2_REVERSED bzip2;
      for (size_t i = 0; i < Messages->size(); ++i) {
        TBytes d = bzip2.ComputeBytes((*Messages)[i])->GetBytes();
        std::reverse(d.begin(), d.end());
        EXPECT_EQ(Lower(BytesToHex(d)), judged[i]) << "BZIP2, message " << i;
      }
    }
  }
}

TEST_F(HashDifferential, HashlibMD5AndPycryptodomeMD2) {
  REQUIRE_JUDGE("python3:hashlib");
  std::vector<std::string> md5;
  ASSERT_TRUE(RunPython("import hashlib\nfor i, m in messages(): print(i, hashlib.md5(m).hexdigest())\n", md5))
      << "python3's hashlib failed";
  THashMD5 h5;
  ExpectAll(h5, md5, "MD5");
  REQUIRE_JUDGE("python3:Cryptodome");
  std::vector<std::string> md2;
  ASSERT_TRUE(RunPython("try:\n    from Cryptodome.Hash import MD2\nexcept ImportError:\n    from Crypto.Hash import MD2\n"
                 "for i, m in messages(): print(i, MD2.new(m).hexdigest())\n",
                 md2))
      << "pycryptodome's MD2 failed";
  THashMD2 h2;
  ExpectAll(h2, md2, "MD2");
}

TEST_F(HashDifferential, RhashMD4AndRipemd160) {
  REQUIRE_JUDGE("rhash");
  auto judged = RhashPairs("md4", "ripemd160");
  ASSERT_EQ(judged.size(), Messages->size());
  THashMD4 h4;
  THashRIPEMD160 h160;
  for (size_t i = 0; i < Messages->size(); ++i) {
    std::string base = std::filesystem::path(File(i)).filename().string();
    EXPECT_EQ(Lower(h4.ComputeBytes((*Messages)[i])->ToHexString()), judged[base].first) << "MD4 " << i;
    EXPECT_EQ(Lower(h160.ComputeBytes((*Messages)[i])->ToHexString()), judged[base].second)
        << "RIPEMD-160 " << i;
  }
}

#ifdef LEXAVO_HAVE_CRYPTOPP
template <typename Peer>
std::string PeerHex(const TBytes& m) {
  Peer p;
  p.Update(m.data(), m.size());
  TBytes out(p.DigestSize());
  p.Final(out.data());
  return BytesToHex(out);
}

// Crypto++ (linked) judges the algorithms that no command-line tool here has.
TEST_F(HashDifferential, CryptoppRipemdFamilyAndMD2) {
  THashRIPEMD128 h128;
  THashRIPEMD256 h256;
  THashRIPEMD320 h320;
  THashMD2 h2;
  std::vector<TBytes> all = *Messages;
  all.push_back(TBytes(kMillionA.begin(), kMillionA.end()));
  for (size_t i = 0; i < all.size(); ++i) {
    const TBytes& m = all[i];
    EXPECT_EQ(h128.ComputeBytes(m)->ToHexString(), PeerHex<CryptoPP::RIPEMD128>(m)) << "RIPEMD-128 " << i;
    EXPECT_EQ(h256.ComputeBytes(m)->ToHexString(), PeerHex<CryptoPP::RIPEMD256>(m)) << "RIPEMD-256 " << i;
    EXPECT_EQ(h320.ComputeBytes(m)->ToHexString(), PeerHex<CryptoPP::RIPEMD320>(m)) << "RIPEMD-320 " << i;
    if (m.size() < 5000) {
      EXPECT_EQ(h2.ComputeBytes(m)->ToHexString(), PeerHex<CryptoPP::Weak::MD2>(m)) << "MD2 " << i;
    }
  }
}
#endif

TEST_F(HashDifferential, HashlibShaAndSha3Families) {
  REQUIRE_JUDGE("python3:hashlib");
  struct {
    const char* Name;
    THasherFactory Factory;
  } judged[] = {{"sha1", Make<THashSHA1>()},         {"sha224", Make<THashSHA2_224>()},
                {"sha256", Make<THashSHA2_256>()},   {"sha384", Make<THashSHA2_384>()},
                {"sha512", Make<THashSHA2_512>()},   {"sha3_224", Make<THashSHA3_224>()},
                {"sha3_256", Make<THashSHA3_256>()}, {"sha3_384", Make<THashSHA3_384>()},
                {"sha3_512", Make<THashSHA3_512>()}};
  for (const auto& j : judged) {
    std::vector<std::string> digests;
    ASSERT_TRUE(RunPython(std::string("import hashlib\nfor i, m in messages(): print(i, hashlib.new('") + j.Name +
                              "', m).hexdigest())\n",
                          digests))
        << "python3's hashlib failed on " << j.Name;
    auto h = j.Factory();
    ExpectAll(*h, digests, j.Name);
    if (ProcessorSHAPathsAvailable()) {
      TPortableSHA portable;
      ExpectAll(*h, digests, (std::string(j.Name) + " portable").c_str());
    }
  }
}

// ---------------------------------------------------------------------------
// SHA family
// ---------------------------------------------------------------------------
TEST(HashSHA, RelatedFunctionsDifferWhereTheyShould) {
  std::mt19937 rng(11);
  THashSHA0 sha0;
  THashSHA1 sha1;
  THashSHA2_224 sha224;
  THashSHA2_256 sha256;
  THashSHA2_384 sha384;
  THashSHA2_512 sha512;
  for (size_t n : {0, 3, 55, 56, 64, 111, 112, 1000}) {
    TBytes m = RandomBytes(rng, n);
    EXPECT_NE(sha0.ComputeBytes(m)->ToHexString(), sha1.ComputeBytes(m)->ToHexString()) << n;
    // SHA-224 and SHA-384 have initial values of their own; they are not the
    // longer digests cut short.
    EXPECT_NE(sha224.ComputeBytes(m)->ToHexString(), sha256.ComputeBytes(m)->ToHexString().substr(0, 56)) << n;
    EXPECT_NE(sha384.ComputeBytes(m)->ToHexString(), sha512.ComputeBytes(m)->ToHexString().substr(0, 96)) << n;
  }
}

TEST(HashSHA, ProcessorPathsAndPortableRoundsAgree) {
  if (!ProcessorSHAPathsAvailable()) GTEST_SKIP() << "the processor has neither SHA instructions nor AVX2 and BMI2";
  ASSERT_EQ(HashSHAExtensionsEnabled(), HashSHAExtensionsAvailable());
  ASSERT_EQ(HashSHA512VectorEnabled(), HashSHA512VectorAvailable());
  std::mt19937 rng(5);
  THashSHA1 sha1;
  THashSHA2_224 sha224;
  THashSHA2_256 sha256;
  THashSHA2_384 sha384;
  THashSHA2_512 sha512;
  THashBase* hashers[] = {&sha1, &sha224, &sha256, &sha384, &sha512};
  std::vector<TBytes> messages;
  for (size_t n = 0; n <= 3 * 128 + 1; ++n) messages.push_back(RandomBytes(rng, n));
  messages.push_back(RandomBytes(rng, 100000));
  for (THashBase* h : hashers) {
    for (const TBytes& m : messages) {
      std::string fast = h->ComputeBytes(m)->ToHexString();
      // Fed in uneven pieces, runs of whole blocks start at every offset.
      h->Initialize();
      for (size_t at = 0, piece = 1; at < m.size(); at += piece, piece = piece * 3 % 1001 + 1)
        h->TransformBytes(m.data(), static_cast<int32_t>(at), static_cast<int32_t>(std::min(piece, m.size() - at)));
      std::string pieces = h->TransformFinal()->ToHexString();
      TPortableSHA portable;
      EXPECT_EQ(fast, h->ComputeBytes(m)->ToHexString()) << h->GetName() << ", " << m.size() << " bytes";
      EXPECT_EQ(fast, pieces) << h->GetName() << " in pieces, " << m.size() << " bytes";
    }
  }
  // The published vectors through the portable rounds as well.
  TPortableSHA portable;
  for (const TVector& t : Vectors()) {
    if (std::string(t.Algorithm).rfind("SHA-", 0) != 0) continue;
    auto h = t.Factory();
    EXPECT_EQ(HexOf(*h, t.Message), t.Digest) << t.Algorithm << " portable, " << t.Message.size() << " bytes";
  }
}

// ---------------------------------------------------------------------------
// SHA-3
// ---------------------------------------------------------------------------
// Keeps a copy of every block that reaches the permutation.
template <typename T>
class TBlockRecorder : public T {
 public:
  std::vector<TBytes> Blocks;

 protected:
  void TransformBlock(const uint8_t* data, int32_t blockLength, int32_t index) override {
    Blocks.emplace_back(data + index, data + index + blockLength);
    T::TransformBlock(data, blockLength, index);
  }
  // Runs of whole blocks go one by one through the recording step above (a hasher's
  // own run of blocks gives the same state, which the vectors and judges check).
  void TransformBlocks(const uint8_t* data, int32_t index, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) TransformBlock(data, this->GetBlockSize(), index + i * this->GetBlockSize());
  }
};

template <typename T>
void ExpectSHA3Padding(int32_t rate) {
  SCOPED_TRACE(T().GetName());
  TBlockRecorder<T> h;
  EXPECT_EQ(h.GetBlockSize(), rate);
  // Rate - 1 bytes: both padding bits in the one last byte.
  h.ComputeBytes(TBytes(static_cast<size_t>(rate - 1), 0x11));
  ASSERT_EQ(h.Blocks.size(), 1u);
  EXPECT_EQ(h.Blocks[0][static_cast<size_t>(rate - 1)], 0x86);
  EXPECT_EQ(h.Blocks[0][static_cast<size_t>(rate - 2)], 0x11);
  // Whole multiples of the rate, the empty message included: a block of padding.
  for (int32_t blocks : {0, 1, 2}) {
    h.Blocks.clear();
    h.ComputeBytes(TBytes(static_cast<size_t>(blocks * rate), 0x22));
    ASSERT_EQ(h.Blocks.size(), static_cast<size_t>(blocks + 1));
    TBytes expected(static_cast<size_t>(rate), 0);
    expected[0] = 0x06;
    expected[static_cast<size_t>(rate - 1)] = 0x80;
    EXPECT_EQ(h.Blocks.back(), expected) << blocks;
  }
  // A leftover from an earlier message does not leak into the padding block.
  h.ComputeBytes(TBytes(static_cast<size_t>(rate - 1), 0x33));
  h.Blocks.clear();
  h.ComputeBytes(TBytes(3, 0x44));
  ASSERT_EQ(h.Blocks.size(), 1u);
  EXPECT_EQ(h.Blocks[0][3], 0x06);
  EXPECT_EQ(h.Blocks[0][4], 0x00);
  EXPECT_EQ(h.Blocks[0][static_cast<size_t>(rate - 2)], 0x00);
}

TEST(HashSHA3, PaddingAtTheRateBoundaries) {
  ExpectSHA3Padding<THashSHA3_224>(144);
  ExpectSHA3Padding<THashSHA3_256>(136);
  ExpectSHA3Padding<THashSHA3_384>(104);
  ExpectSHA3Padding<THashSHA3_512>(72);
}

// A sponge with another digest length would absorb more than its block copy holds.
class TOtherSHA3 : public THashSHA3 {
 public:
  explicit TOtherSHA3(uint8_t size) : THashSHA3(size) {}
  std::string GetName() const override { return "TOtherSHA3"; }
};

TEST(HashSHA3, OnlyTheFourDigestLengthsCanBeMade) {
  for (uint8_t size : {0, 1, 8, 15, 16, 20, 31, 33, 100, 255})
    EXPECT_THROW(TOtherSHA3 h(size), std::invalid_argument) << int(size);
  for (uint8_t size : {28, 32, 48, 64}) EXPECT_NO_THROW(TOtherSHA3 h(size)) << int(size);
}

// ---------------------------------------------------------------------------
// GOST R 34.11-94 and Whirlpool
// ---------------------------------------------------------------------------
class TGostWithSum : public TBlockRecorder<THashGost> {
 public:
  const THashLibUInt32Array& ControlSum() const { return Sum; }
};

TEST(HashGost, ControlSumCarriesAndPaddingBlocks) {
  TGostWithSum h;
  // Two blocks of 0xFF: the second addition carries through all eight words,
  // (2^256 - 1) * 2 mod 2^256 = 2^256 - 2.
  h.Initialize();
  h.TransformBytes(TBytes(64, 0xFF));
  THashLibUInt32Array expected(8, 0xFFFFFFFF);
  expected[0] = 0xFFFFFFFE;
  EXPECT_EQ(h.ControlSum(), expected);
  h.TransformFinal();
  EXPECT_EQ(h.Blocks.size(), 2u);  // no padding block after whole blocks

  h.Blocks.clear();
  h.ComputeBytes(TBytes(32, 0xFF));
  EXPECT_EQ(h.Blocks.size(), 1u);

  h.Blocks.clear();
  h.ComputeBytes(TBytes(33, 0xFF));
  ASSERT_EQ(h.Blocks.size(), 2u);
  TBytes last(32, 0);
  last[0] = 0xFF;
  EXPECT_EQ(h.Blocks[1], last);

  h.Blocks.clear();
  h.ComputeBytes({});
  EXPECT_EQ(h.Blocks.size(), 0u);  // the empty message: only the length and sum steps

  // The merged round tables: S-box rows 1 and 2 at bits 11 and 15 for index 0.
  EXPECT_EQ(GostTables().T[0][0], (4u << 11) | (14u << 15));
}

TEST(HashWhirlpool, LengthFieldDecidesTheExtraBlock) {
  EXPECT_EQ(BlocksFor<THashWhirlPool>(31), 1);
  EXPECT_EQ(BlocksFor<THashWhirlPool>(32), 2);
  EXPECT_EQ(BlocksFor<THashWhirlPool>(0), 1);
  EXPECT_EQ(BlocksFor<THashWhirlPool>(64), 2);
  EXPECT_EQ(BlocksFor<THashWhirlPool>(95), 2);
  EXPECT_EQ(BlocksFor<THashWhirlPool>(96), 3);
  // The first table starts with the S-box value 0x18 times circ(1, 1, 4, 1, 8, 5, 2, 9).
  EXPECT_EQ(WhirlpoolTables().C[0][0], 0x18186018C07830D8ULL);
  EXPECT_EQ(WhirlpoolTables().RC[0], 0u);
  EXPECT_EQ(WhirlpoolTables().RC[1] >> 56, 0x18u);
}

TEST_F(HashDifferential, RhashGostAndWhirlpoolOpensslWhirlpool) {
  REQUIRE_JUDGE("rhash");
  auto judged = RhashPairs("gost94", "whirlpool");
  ASSERT_EQ(judged.size(), Messages->size());
  std::string output;
  THashGost g;
  THashWhirlPool w;
  std::mt19937 rng(9);
  for (size_t i = 0; i < Messages->size(); ++i) {
    const TBytes& m = (*Messages)[i];
    std::string base = std::filesystem::path(File(i)).filename().string();
    EXPECT_EQ(Lower(g.ComputeBytes(m)->ToHexString()), judged[base].first) << "GOST " << i;
    EXPECT_EQ(Lower(w.ComputeBytes(m)->ToHexString()), judged[base].second) << "Whirlpool " << i;
    // Fed in random pieces as well.
    for (THashBase* h : {static_cast<THashBase*>(&g), static_cast<THashBase*>(&w)}) {
      h->Initialize();
      for (size_t at = 0; at < m.size();) {
        size_t n = std::min<size_t>(m.size() - at, rng() % 80);
        h->TransformBytes(m.data(), static_cast<int32_t>(at), static_cast<int32_t>(n));
        at += n;
      }
      EXPECT_EQ(Lower(h->TransformFinal()->ToHexString()),
                h == &g ? judged[base].first : judged[base].second)
          << h->GetName() << " in pieces, " << i;
    }
  }
  REQUIRE_JUDGE("openssl");
  output.clear();
  if (RunCommand("cd '" + Dir->string() + "' && openssl dgst -provider legacy -provider default -whirlpool -r m* 2>/dev/null",
                 &output) != 0)
    GTEST_SKIP() << "openssl has no Whirlpool (legacy provider missing)";
  std::istringstream lines(output);
  std::string digest, file;
  size_t count = 0;
  while (lines >> digest >> file) {
    if (!file.empty() && file[0] == '*') file.erase(0, 1);
    size_t i = static_cast<size_t>(std::stoul(file.substr(1)));
    ASSERT_LT(i, Messages->size());
    EXPECT_EQ(Lower(w.ComputeBytes((*Messages)[i])->ToHexString()), digest) << "openssl Whirlpool " << i;
    ++count;
  }
  EXPECT_EQ(count, Messages->size());
}

// ---------------------------------------------------------------------------
// Hashing by algorithm id
// ---------------------------------------------------------------------------
TEST(HashById, DigestTextsAndBases) {
  struct {
    std::string Text;
    int32_t Id, Base;
    const char* Expected;
  } cases[] = {
      {"123456789", 2002, 16, "CBF43926"},
      {"123456789", 2003, 16, "2639F4CB"},
      {"123456789", 2001, 16, "181989FC"},
      {"123456789", 1000, 16, "091E01DE"},
      {"abc", 5003, 16, "900150983CD24FB0D6963F7D28E17F72"},
      {"abc", 5003, 10, "191415658344158766168031473277922803570"},
      // A CRC of 00123456: the leading zeros go in any other base.
      {std::string("Lexavo y\xD6" "c;"), 2002, 16, "00123456"},
      {std::string("Lexavo y\xD6" "c;"), 2002, 10, "1193046"},
      {"", 1000, 16, "00000001"},
      {"", 1000, 2, "1"},
      {"", 2002, 16, "00000000"},
      {"", 2002, 10, "0"},
      {"abc", 4000, 16, ""},
      {"abc", 4000, 2, "0"},
      {"abc", 7001, 16, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abc", 7001, 62, "OCL0sP18XM6bXxMmNhRtCAUAlXJ"},
      {"abc", 1001, 16,
       "4E2448A4C6F486BB16B6562C73B4020BF3043E3A731BCE721AE1B303D97E6D4C7181EEBDB6C57E277D0E34957114CBD6C797FC9D95D8B582D225292076D4EEF5"},
      {"abc", 3001, 16, "F3134348C44FB1B2A277729E2285EBB5CB5E0F29C975BC753B70497C06A4D51D"},
      {"abc", 7007, 16, "3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HashStringById(c.Text, c.Id, c.Base), c.Expected) << c.Id << " base " << c.Base << " of " << c.Text;
  // Every id makes the hasher of its digest length; nothing else makes one.
  const std::map<int32_t, size_t> sizes = {{1000, 4},  {1001, 64}, {2001, 4},  {2002, 4},  {2003, 4},  {3001, 32},
                                           {5001, 16}, {5002, 16}, {5003, 16}, {6000, 16}, {6001, 16}, {6002, 20},
                                           {6003, 32}, {6004, 40}, {7001, 20}, {7002, 28}, {7003, 32}, {7004, 48},
                                           {7005, 64}, {7006, 28}, {7007, 32}, {7008, 48}, {7009, 64}};
  ASSERT_EQ(HashAlgorithmIds().size(), sizes.size());
  for (int32_t id : HashAlgorithmIds()) {
    ASSERT_EQ(sizes.count(id), 1u) << id;
    EXPECT_EQ(HashStringById("x", id, 16).size(), 2 * sizes.at(id)) << id;
  }
  for (int32_t id : {0, -1, 999, 1002, 5000, 6005, 7000, 7010}) EXPECT_EQ(CreateHashById(id), nullptr) << id;
}

class HashByIdFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::path(::testing::TempDir()) / ("hash_byid_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    SetFileOpenFunc(nullptr);
    std::filesystem::remove_all(Dir);
  }
  std::string Write(const std::string& name, const std::string& content) {
    std::string path = (Dir / name).string();
    std::ofstream f(path, std::ios::binary);
    f << content;
    return path;
  }
  static size_t OpenDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }
  std::filesystem::path Dir;
};

TEST_F(HashByIdFiles, FilesAndStreamsEqualTheTextOfTheirBytes) {
  std::mt19937 rng(43);
  TBytes random = RandomBytes(rng, 70001);
  std::string content(random.begin(), random.end());
  std::string path = Write("fixture.bin", content);
  // Another writer holding the file open does not keep us out.
  std::ofstream writer(path, std::ios::binary | std::ios::app);
  for (int32_t id : HashAlgorithmIds()) {
    std::string expected = HashStringById(content, id, 16);
    EXPECT_EQ(HashFileById(path, id, 16), expected) << id;
    TMemoryReadStream stream(content);
    stream.SetPosition(30000);
    EXPECT_EQ(HashStreamById(stream, id, 16), HashStringById(content.substr(30000), id, 16)) << id;
  }
  EXPECT_EQ(HashFileById(path, 5003, 36), HashStringById(content, 5003, 36));
  EXPECT_EQ(HashFileById(path, 4000, 16), "");
  EXPECT_EQ(HashFileById(Write("empty", ""), 1000, 16), "00000001");
}

TEST_F(HashByIdFiles, NoRegularFileGivesTheEmptyTextAtOnce) {
  std::string fifo = (Dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {(Dir / "missing").string(), Dir.string(), fifo, std::string("/dev/null"),
                                  std::string("")}) {
    EXPECT_EQ(HashFileById(name, 7003, 16), "") << name;
    EXPECT_EQ(HashFileById(name, 7003, 10), "") << name;
  }
}

int RefuseOpen(const char*, int) {
  errno = EACCES;
  return -1;
}

TEST_F(HashByIdFiles, OpenAndReadFailuresThrowAndCloseTheFile) {
  size_t before = OpenDescriptors();
  // /proc/self/mem is a regular file whose first page cannot be read.
  EXPECT_THROW(HashFileById("/proc/self/mem", 7003, 16), EReadError);
  EXPECT_EQ(OpenDescriptors(), before);
  std::string path = Write("refused", "data");
  SetFileOpenFunc(RefuseOpen);
  EXPECT_THROW(HashFileById(path, 5003, 16), EFOpenError);
  SetFileOpenFunc(nullptr);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(HashFileById(path, 5003, 16), HashStringById("data", 5003, 16));
}

// ---------------------------------------------------------------------------
// Files that change while they are hashed
// ---------------------------------------------------------------------------
class HashChangingFiles : public HashByIdFiles {
 protected:
  void TearDown() override {
    gReadShim.Disarm();
    HashByIdFiles::TearDown();
  }
  std::string Content(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    TBytes b = RandomBytes(rng, n);
    return std::string(b.begin(), b.end());
  }
  // Sets the file's modification time back to 2001, as for a file written long ago.
  static void MakeOld(const std::string& path) {
    timespec times[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

// A regular file on the file system of /dev. In Docker and Podman that is a tmpfs
// and holds real files (/dev/termination-log), which may be rewritten while they are
// hashed; only devtmpfs is the kernel's. Both report the type number of tmpfs: the
// mount table's type decides, here a table of the test's own that lists /dev's
// device under the one type or the other.
TEST_F(HashChangingFiles, AFileOnATmpfsMountedOnDevKeepsTheChangeCheck) {
  struct stat dev {};
  ASSERT_EQ(::stat("/dev", &dev), 0);
  const std::string path = "/dev/lexavo_hash_" + std::to_string(::getpid());
  {
    std::ofstream probe(path, std::ios::binary);
    if (!probe) GTEST_SKIP() << "this test writes a file in /dev, which needs root";
  }
  struct TRemove {
    std::string Path;
    ~TRemove() { std::remove(Path.c_str()); }
  } remove{path};
  const std::string content = Content(300000, 8), other = Content(300000, 9);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  const std::string table = (Dir / "mountinfo").string();
  auto mountDevAs = [&](const std::string& type) {
    std::ofstream(table) << "1 0 " << major(dev.st_dev) << ":" << minor(dev.st_dev) << " / /dev rw,nosuid - " << type
                         << " " << type << " rw,mode=755\n";
    SetMountTableRoots(table, "");
  };
  struct TRestore {
    ~TRestore() { SetMountTableRoots("", ""); }
  } restore;
  auto rewrite = [&] {
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
    ::close(fd);
  };

  // A tmpfs: rewritten between the second and the third read, no digest. (Written
  // long ago, so that the rewrite gets another time even with a coarse clock.)
  mountDevAs("tmpfs");
  EXPECT_FALSE(IsOnPseudoFileSystem(path));
  MakeOld(path);
  gReadShim.Arm(path, 2, rewrite);
  try {
    const std::string digest = HashFileById(path, 7003, 16);
    ADD_FAILURE() << "a digest of bytes that never stood in the file together: " << digest;
  } catch (const EHashFileChanged& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  gReadShim.Disarm();
  EXPECT_EQ(HashFileById(path, 7003, 16), HashStringById(other, 7003, 16)) << "left alone, its digest";

  // devtmpfs: the kernel's file system, whose files' digests are of what was read.
  mountDevAs("devtmpfs");
  EXPECT_TRUE(IsOnPseudoFileSystem(path));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  gReadShim.Arm(path, 2, rewrite);
  EXPECT_EQ(HashFileById(path, 7003, 16),
            HashStringById(content.substr(0, 2 * 65536) + other.substr(2 * 65536), 7003, 16));
  gReadShim.Disarm();

  // This machine's own table: what findmnt says /dev is.
  SetMountTableRoots("", "");
  REQUIRE_JUDGE("findmnt");
  std::istringstream types(CommandOutput("findmnt -n -o FSTYPE --target /dev"));
  std::string type;
  for (std::string t; std::getline(types, t);) type = t;
  EXPECT_EQ(IsOnPseudoFileSystem(path), type == "devtmpfs") << "/dev is " << type;
}

TEST_F(HashChangingFiles, AFileCutBetweenTwoReadsGivesAnErrorNotADigest) {
  // 1,000,000 bytes cut to 100,000 after three reads of 65,536 bytes: what was
  // read (196,608 bytes) is neither the old file nor the new one.
  std::string content = Content(1000000, 5);
  std::string path = Write("cut.bin", content);
  gReadShim.Arm(path, 3, [path] { ASSERT_EQ(::truncate(path.c_str(), 100000), 0); });
  std::string digest;
  try {
    digest = HashFileById(path, 7001, 16);
    ADD_FAILURE() << "a digest for bytes that never stood together: " << digest << " (SHA-1 of the first 196,608 bytes: "
                  << HashStringById(content.substr(0, 196608), 7001, 16) << ")";
  } catch (const EHashFileChanged& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_EQ(gReadShim.Reads.load(), 4);
  gReadShim.Disarm();
  // The file as it is now hashes normally.
  EXPECT_EQ(HashFileById(path, 7001, 16), HashStringById(content.substr(0, 100000), 7001, 16));
}

TEST_F(HashChangingFiles, RewrittenOrGrownWhileReadGivesAnErrorForEveryAlgorithm) {
  std::string content = Content(300000, 6);
  std::string other = Content(300000, 7);
  std::string path = Write("rewritten.bin", content);
  for (int32_t id : HashAlgorithmIds()) {
    // Rewritten in place, same size, between the second and the third read.
    Write("rewritten.bin", content);
    MakeOld(path);
    gReadShim.Arm(path, 2, [&] {
      int fd = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
      ::close(fd);
    });
    EXPECT_THROW(HashFileById(path, id, 16), EHashFileChanged) << id;
    // Grown at its end while read (its modification time kept as it was).
    Write("rewritten.bin", content);
    MakeOld(path);
    gReadShim.Arm(path, 1, [&] {
      std::ofstream(path, std::ios::binary | std::ios::app) << "more";
      MakeOld(path);
    });
    EXPECT_THROW(HashFileById(path, id, 10), EHashFileChanged) << id;
    // Nothing changed: the shim counts the reads and the digest is the file's.
    Write("rewritten.bin", content);
    gReadShim.Arm(path, 2, [] {});
    EXPECT_EQ(HashFileById(path, id, 16), HashStringById(content, id, 16)) << id;
    EXPECT_EQ(gReadShim.Reads.load(), 6) << id;  // four full reads, a short one, one at the end
  }
  gReadShim.Disarm();
  // A file of the proc file system reports the size 0 and still has bytes.
  std::string version;
  ASSERT_TRUE(ReadWholeFile("/proc/version", version));
  EXPECT_EQ(HashFileById("/proc/version", 7003, 16), HashStringById(version, 7003, 16));
}

// ---------------------------------------------------------------------------
// Many files on a tmpfs
// ---------------------------------------------------------------------------
// tmpfs, ramfs and FUSE report type numbers that file systems of the kernel share
// (devtmpfs, lxcfs), and the mount table's type of a file's device decides which it
// is. 2,000 files of 1 KiB on a tmpfs hash for about the CPU that the same files take
// on a disk, and the process reads the mount table once, not once a file: under a
// table of 1,022 lines as hosts of many containers have them, and under the machine's
// own. The bytes read are the kernel's count (rchar) beyond the files' own.
TEST_F(HashByIdFiles, ManySmallFilesOnATmpfsReadTheMountTableOnce) {
  constexpr int kFiles = 2000;
  constexpr int kSize = 1024;
  auto sharedNumber = [](const std::string& path) {
    struct statfs f {};
    return ::statfs(path.c_str(), &f) == 0 &&
           (f.f_type == TMPFS_MAGIC || f.f_type == RAMFS_MAGIC || f.f_type == FUSE_SUPER_MAGIC);
  };
  struct statfs shm {};
  ASSERT_EQ(::statfs("/dev/shm", &shm), 0);
  ASSERT_EQ(shm.f_type, TMPFS_MAGIC) << "/dev/shm is no tmpfs here";
  std::string disk;
  for (const std::string& d : {Dir.string(), std::string("/var/tmp")})
    if (disk.empty() && !sharedNumber(d)) disk = d;
  ASSERT_FALSE(disk.empty()) << Dir << " and /var/tmp both lie on a tmpfs";
  const std::string onTmpfs = "/dev/shm/lexavo_hash_" + std::to_string(::getpid());
  const std::string onDisk = disk + "/lexavo_hash_disk_" + std::to_string(::getpid());
  struct TRemove {
    std::vector<std::string> Dirs;
    ~TRemove() {
      for (const std::string& d : Dirs) std::filesystem::remove_all(d);
    }
  } remove{{onTmpfs, onDisk}};
  std::vector<std::string> tmpfsFiles, diskFiles;
  std::mt19937 rng(2000);
  for (const std::string& dir : {onTmpfs, onDisk}) {
    std::filesystem::create_directories(dir);
    auto& files = dir == onTmpfs ? tmpfsFiles : diskFiles;
    for (int i = 0; i < kFiles; ++i) {
      const TBytes b = RandomBytes(rng, kSize);
      files.push_back(dir + "/f" + std::to_string(i));
      std::ofstream(files.back(), std::ios::binary) << std::string(b.begin(), b.end());
    }
  }
  struct stat tmpfsDev {}, diskDev {};
  ASSERT_EQ(::stat(onTmpfs.c_str(), &tmpfsDev), 0);
  ASSERT_EQ(::stat(onDisk.c_str(), &diskDev), 0);
  const std::string containerHost = (Dir / "mountinfo").string();
  std::ofstream(containerHost) << ContainerHostMountInfo(1022, {{tmpfsDev.st_dev, "/dev/shm", "tmpfs"},
                                                                {diskDev.st_dev, "/", "ext4"}});
  struct TRestore {
    ~TRestore() { SetMountTableRoots("", ""); }
  } restore;
  auto hashAll = [](const std::vector<std::string>& files) {
    for (const std::string& f : files) HashFileById(f, 2002, 16);
  };
  // One measure: the verdict on the tmpfs folder, the CPU time of hashing the files on the
  // tmpfs against the same on the disk, and the bytes read beside the files' own.
  struct TMeasure {
    bool Pseudo = true;
    bool CpuOk = false;
    std::string CpuText;
    long long Extra = -1;
    size_t TableBytes = 0;
  };
  auto measure = [&](const std::string& Table) {
    TMeasure m;
    SetMountTableRoots(Table, "");
    std::string table;
    if (!ReadWholeFile(Table.empty() ? "/proc/self/mountinfo" : Table, table)) return m;
    m.TableBytes = table.size();
    m.Pseudo = IsOnPseudoFileSystem(onTmpfs);  // the table is read here
    const ::testing::AssertionResult cpu = CpuWithin(
        3,
        [&] {
          const long long before = ProcessBytesRead();
          hashAll(tmpfsFiles);
          m.Extra = ProcessBytesRead() - before - (long long)kFiles * kSize;
        },
        [&] { hashAll(diskFiles); });
    m.CpuOk = bool(cpu);
    m.CpuText = cpu.message();
    return m;
  };
  auto check = [&](const TMeasure& m) {
    EXPECT_FALSE(m.Pseudo);
    EXPECT_TRUE(m.CpuOk) << m.CpuText;
    EXPECT_GE(m.Extra, 0);
    EXPECT_LT(m.Extra, (long long)m.TableBytes)
        << "bytes read beside the files'; the table has " << m.TableBytes << " bytes";
  };
  {
    SCOPED_TRACE("a table of 1,022 lines");
    check(measure(containerHost));
  }
  // The machine's own table in a mount namespace of a child's own, which no other
  // program's mount or unmount reaches (each would rightly make the table be read again):
  // a namespace of root's, else one of a user namespace of the user's own.
  SCOPED_TRACE("the machine's own table");
  int status = -1;
  const std::string report = RunInChild(
      [&](int Fd) {
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        const TMeasure m = measure("");
        const std::string r = std::to_string(m.Pseudo) + " " + std::to_string(m.CpuOk) + " " +
                              std::to_string(m.Extra) + " " + std::to_string(m.TableBytes) + " " + m.CpuText;
        return ::write(Fd, r.data(), r.size()) == ssize_t(r.size()) ? 0 : 2;
      },
      status);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_NE(WEXITSTATUS(status), 77) << "no mount namespace of its own could be had here, as root or as a user";
  ASSERT_EQ(WEXITSTATUS(status), 0) << report;
  TMeasure own;
  std::istringstream in(report);
  in >> own.Pseudo >> own.CpuOk >> own.Extra >> own.TableBytes;
  std::getline(in, own.CpuText);
  check(own);
  // The digests are those of the files' bytes.
  REQUIRE_JUDGE("rhash");
  EXPECT_EQ(HashFileById(tmpfsFiles[7], 2002, 16),
            Upper(CommandOutput("rhash --crc32 -p '%C' '" + tmpfsFiles[7] + "'")));
}

// ---------------------------------------------------------------------------
// Files of the kernel's pseudo file systems: their sizes say nothing of their
// bytes (0, a page, 80 for a message queue), and sha256sum and rhash give the
// digest of what they read.
// ---------------------------------------------------------------------------
// A POSIX message queue of the test's own, removed at the end. Its file is
// reached through the descriptor's link in /proc (no mount needed) and, where
// the mqueue file system is mounted, under /dev/mqueue.
class TMessageQueue {
 public:
  TMessageQueue() : FName("/lexavo_hash_" + std::to_string(::getpid())) {
    FQueue = ::mq_open(FName.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600, nullptr);
    Error = errno;
  }
  ~TMessageQueue() {
    if (FQueue != mqd_t(-1)) {
      ::mq_close(FQueue);
      ::mq_unlink(FName.c_str());
    }
  }
  bool Open() const { return FQueue != mqd_t(-1); }
  void Send(const std::string& message) { ::mq_send(FQueue, message.data(), message.size(), 0); }
  // The same file for this process and for a judge run from it.
  std::string OwnPath() const { return "/proc/self/fd/" + std::to_string(static_cast<int>(FQueue)); }
  std::string JudgePath() const {
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(static_cast<int>(FQueue));
  }
  std::string MountedPath() const { return "/dev/mqueue" + FName; }
  int Error = 0;

 private:
  std::string FName;
  mqd_t FQueue;
};

TEST(HashPseudoFiles, EveryPseudoFileHashesWhatItReads) {
  struct TFile {
    std::string Own, Judge;  // the name we hash and the name the judges read
  };
  std::vector<TFile> files;
  auto add = [&](const std::string& own, const std::string& judge) {
    struct stat st {};
    if (::stat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(own.c_str(), R_OK) == 0)
      files.push_back({own, judge});
  };
  // Always there: proc and sysfs. Where mounted: cgroup (v1 and v2), binfmt_misc,
  // securityfs, and the message queue under /dev/mqueue.
  for (const char* p : {"/proc/version", "/proc/filesystems", "/proc/sys/kernel/ostype",
                        "/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled",
                        "/sys/fs/cgroup/cgroup.controllers", "/sys/fs/cgroup/unified/cgroup.controllers",
                        "/sys/fs/cgroup/cpu/cpu.shares", "/sys/fs/cgroup/pids/pids.max",
                        "/proc/sys/fs/binfmt_misc/status", "/sys/kernel/security/lsm"})
    add(p, p);
  ASSERT_FALSE(files.empty()) << "no file of /proc or /sys could be read";
  TMessageQueue queue;
  if (queue.Open()) {
    queue.Send("a message of 26 bytes ....");
    add(queue.OwnPath(), queue.JudgePath());
    add(queue.MountedPath(), queue.MountedPath());
  } else {
    EXPECT_EQ(queue.Error, ENOSYS) << "mq_open: " << std::strerror(queue.Error);
  }
  REQUIRE_JUDGE("sha256sum");
  const bool rhash = JudgeAtHand("rhash");
  for (const TFile& f : files) {
    SCOPED_TRACE(f.Own);
    const std::string sha = CommandOutput("sha256sum '" + f.Judge + "'");
    ASSERT_GE(sha.size(), 64u) << "sha256sum gave " << sha;
    std::string ours;
    try {
      ours = HashFileById(f.Own, 7003, 16);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "no digest but " << e.what();
      continue;
    }
    EXPECT_EQ(ours, Upper(sha.substr(0, 64)));
    if (rhash) {
      const std::string r = CommandOutput("rhash --crc32 --md5 -p '%C %M' '" + f.Judge + "'");
      EXPECT_EQ(HashFileById(f.Own, 2002, 16) + " " + HashFileById(f.Own, 5003, 16), Upper(r));
    }
  }
  std::printf("hashed %zu pseudo files\n", files.size());
}

// ---------------------------------------------------------------------------
// Stopping a long hash
// ---------------------------------------------------------------------------
TEST_F(HashByIdFiles, AStopRequestEndsALongHashWithoutADigest) {
  // 64 MiB of a sparse file: MD2 (about 10 MB/s) takes seconds over it.
  std::string path = (Dir / "sparse.bin").string();
  {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, int64_t(64) << 20), 0);
    ::close(fd);
  }
  std::atomic<bool> stop{true};
  // Asked to stop before it starts: no digest, no waiting.
  EXPECT_THROW(HashFileById(path, 5001, 16, &stop), EHashStopped);
  {
    TMemoryReadStream stream(std::string(100000, 'x'));
    EXPECT_THROW(HashStreamById(stream, 7003, 16, &stop), EHashStopped);
  }
  // Asked while it runs: it returns at once (after the chunk it is hashing), by
  // the file routine and by a hasher over a file stream.
  for (int route = 0; route < 2; ++route) {
    stop = false;
    std::atomic<long long> readAtRequest{-1};
    std::thread asker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      readAtRequest = ProcessBytesRead();
      stop = true;
    });
    bool stopped = false;
    std::string digest;
    try {
      if (route == 0) {
        digest = HashFileById(path, 5001, 16, &stop);
      } else {
        THashMD2 md2;
        md2.StopFlag = &stop;
        TFileReadStream stream(path);
        digest = md2.ComputeStream(stream)->ToHexString();
      }
    } catch (const EHashStopped&) {
      stopped = true;
    }
    const long long readAtReturn = ProcessBytesRead();
    asker.join();
    EXPECT_TRUE(stopped) << "route " << route << " gave " << digest;
    // It ends with the chunk it is at: far from the rest of the 64 MiB. The time itself
    // is measured in bench/hash_bench.cpp.
    EXPECT_LT(readAtReturn - readAtRequest, 16LL << 20) << "route " << route;
  }
  // A hasher that was stopped computes the next message from its start.
  THashMD2 md2;
  md2.StopFlag = &stop;
  TMemoryReadStream stream(std::string(100000, 'x'));
  EXPECT_THROW(md2.ComputeStream(stream), EHashStopped);
  stop = false;
  EXPECT_EQ(md2.ComputeString("abc", THashEncoding::UTF8())->ToHexString(), "DA853B0D3F88D99B30283A69E6DED6BB");
}

TEST_F(HashByIdFiles, ThreadsHashingAtOnceAgreeWithOneAlone) {
  std::mt19937 rng(8);
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    TBytes b = RandomBytes(rng, 200000 + 1000 * static_cast<size_t>(i));
    paths.push_back(Write("t" + std::to_string(i), std::string(b.begin(), b.end())));
  }
  const std::vector<int32_t>& ids = HashAlgorithmIds();
  std::vector<std::vector<std::string>> alone(paths.size()), together(paths.size());
  for (size_t i = 0; i < paths.size(); ++i)
    for (int32_t id : ids) alone[i].push_back(HashFileById(paths[i], id, 16));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < paths.size(); ++i)
    threads.emplace_back([&, i] {
      for (int32_t id : ids) together[i].push_back(HashFileById(paths[i], id, 16));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(together, alone);
}

}  // namespace
