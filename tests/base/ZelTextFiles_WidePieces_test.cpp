// Decoding a UTF-16 or UTF-32 text that comes in pieces (TWideTextPieceDecoder): whatever
// the pieces, the text is the one ReadTextFileAs reads from the whole file, and the one
// Python's codecs decode (an unpaired surrogate as U+FFFD, as Python's "replace" has it).
#include "ZelTextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Judges.h"
#include "PlatformFiles.h"
#include "RunCommand.h"

namespace {

std::string Decoded(TEncodingID Encoding, std::string_view Bytes, const std::vector<size_t>& Cuts) {
  TWideTextPieceDecoder d(Encoding);
  std::string text;
  size_t from = 0;
  for (size_t cut : Cuts) {
    d.Decode(Bytes.substr(from, cut - from), text);
    from = cut;
  }
  d.Decode(Bytes.substr(from), text);
  d.Finish(text);
  return text;
}

// The bytes of UTF-16 or UTF-32 units in the byte order of Encoding.
std::string Units(TEncodingID Encoding, std::initializer_list<uint32_t> Values) {
  const bool wide32 = Encoding == encUTF32LE || Encoding == encUTF32BE;
  const bool be = Encoding == encUTF16BE || Encoding == encUTF32BE;
  const int n = wide32 ? 4 : 2;
  std::string out;
  for (uint32_t v : Values)
    for (int k = 0; k < n; ++k) out += char((v >> (8 * (be ? n - 1 - k : k))) & 0xFF);
  return out;
}

std::string TempDir() {
  std::string tmpl = GetTempFolder() + "lexavo_widepieces_XXXXXX";
  EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
  return tmpl + "/";
}

}  // namespace

// Texts with and without a byte-order mark, surrogate pairs, unpaired surrogates (in the
// middle and at the end), values beyond Unicode, a NUL, an incomplete last unit: cut at every
// place (and into pieces of every size up to five bytes), each decodes as the whole file does.
TEST(WideTextPieces, EveryCutGivesWhatTheWholeFileGives) {
  const std::string dir = TempDir();
  const TEncodingID encodings[] = {encUTF16LE, encUTF16BE, encUTF32LE, encUTF32BE};
  int checked = 0;
  for (const TEncodingID e : encodings) {
    const bool wide32 = e == encUTF32LE || e == encUTF32BE;
    const std::vector<std::string> texts = {
        "",
        Units(e, {0xFEFF}),
        Units(e, {0xFEFF, 'a', 0xFEFF, 'b'}),
        Units(e, {'a', 0x4E00, 0xE9, 0, 'z'}),
        wide32 ? Units(e, {0x1F600, 0x110000, 0xD800, 'x'}) : Units(e, {0xD83D, 0xDE00, 'x', 0xD83C, 0xDF00}),
        wide32 ? Units(e, {0xFEFF, 0x10FFFF}) : Units(e, {0xD800, 0xD800, 0xDC00, 0xDC00, 'y', 0xDBFF}),
        wide32 ? Units(e, {'a', 'b'}) + "\x01\x02\x03" : Units(e, {0xFEFF, 0xD83D, 0xDE00}) + "\x41",
        wide32 ? std::string("\xFF\xFE\x00", 3) : std::string("\xFF", 1),
    };
    for (const std::string& bytes : texts) {
      SCOPED_TRACE(std::to_string(e) + ": " + std::to_string(bytes.size()) + " bytes");
      const std::string f = dir + "t.txt";
      ASSERT_TRUE(WriteFileAtomic(f, bytes));
      std::string whole;
      ReadTextFileAs(f, e, whole, 0, 0);
      EXPECT_EQ(Decoded(e, bytes, {}), whole);
      for (size_t cut = 0; cut <= bytes.size(); ++cut) EXPECT_EQ(Decoded(e, bytes, {cut}), whole) << "cut at " << cut;
      for (size_t piece = 1; piece <= 5; ++piece) {
        std::vector<size_t> cuts;
        for (size_t c = piece; c < bytes.size(); c += piece) cuts.push_back(c);
        EXPECT_EQ(Decoded(e, bytes, cuts), whole) << "pieces of " << piece;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 32);
  RemoveFolderTree(dir);
}

// Texts Python writes in UTF-16 and UTF-32 of both byte orders (random characters of every
// plane, unpaired surrogates in UTF-16 through "surrogatepass"), decoded in pieces of odd
// sizes: the text is the one Python decodes ("replace" for the unpaired surrogates).
TEST(WideTextPieces, PythonsTextsInPiecesOfAnySize) {
  REQUIRE_JUDGE("python3");
  const std::string dir = TempDir();
  const std::string py = dir + "w.py";
  ASSERT_TRUE(WriteFileAtomic(py, R"PY(
import random, sys
folder = sys.argv[1]
rnd = random.Random(95)
def char(lone):
    r = rnd.random()
    if r < 0.3: return chr(rnd.randrange(32, 127))
    if r < 0.55: return chr(rnd.choice([rnd.randrange(0xA0, 0xD800), rnd.randrange(0xE000, 0x10000)]))
    if r < 0.9 or not lone: return chr(rnd.randrange(0x10000, 0x110000))
    return chr(rnd.randrange(0xD800, 0xE000))
for codec, lone in (('utf-16-le', True), ('utf-16-be', True), ('utf-32-le', False), ('utf-32-be', False)):
    for n in range(6):
        text = ''.join(char(lone) for _ in range(rnd.randrange(1, 3000)))
        data = text.encode(codec, 'surrogatepass')
        open(f'{folder}/{codec}.{n}.in', 'wb').write(data)
        open(f'{folder}/{codec}.{n}.out', 'wb').write(data.decode(codec, 'replace').encode('utf-8'))
)PY"));
  std::string out;
  ASSERT_EQ(RunCommand(PythonJudge() + " '" + py + "' '" + dir + "'", &out), 0) << out;
  const std::pair<const char*, TEncodingID> codecs[] = {
      {"utf-16-le", encUTF16LE}, {"utf-16-be", encUTF16BE}, {"utf-32-le", encUTF32LE}, {"utf-32-be", encUTF32BE}};
  for (const auto& [codec, e] : codecs) {
    for (int n = 0; n < 6; ++n) {
      SCOPED_TRACE(std::string(codec) + " " + std::to_string(n));
      std::string in, judged;
      ASSERT_TRUE(ReadWholeFile(dir + codec + "." + std::to_string(n) + ".in", in));
      ASSERT_TRUE(ReadWholeFile(dir + codec + "." + std::to_string(n) + ".out", judged));
      ASSERT_FALSE(judged.empty());
      for (size_t piece : {size_t(1), size_t(3), size_t(5), size_t(7), size_t(1021), in.size()}) {
        std::vector<size_t> cuts;
        for (size_t c = piece; c < in.size(); c += piece) cuts.push_back(c);
        EXPECT_EQ(Decoded(e, in, cuts), judged) << "pieces of " << piece;
      }
    }
  }
  RemoveFolderTree(dir);
}
