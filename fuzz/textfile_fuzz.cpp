// Text files: encoding detection over the bytes (whole and cut at every kind of
// limit), reading the file through the detecting readers, decoding in every
// encoding a user can choose, the repair of ill-formed UTF-8 (in place and into a fresh
// text), and the UTF-7 codec both ways.
// First byte: selects the encoding and the detection limit; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFile.h"
#include "ZelBasic.h"
#include "ZelTextFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t sel = Data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const int64_t limit = sel & 0x0F;
  (void)DetectBytesEncoding(bytes, true, 0);
  (void)DetectBytesEncoding(bytes, false, limit);

  const std::string file = fuzzfile::Scratch().Write("txt", Data + 1, Size - 1);
  if (DetectEncoding(file, true, 0) != DetectBytesEncoding(bytes, true, 0)) __builtin_trap();
  (void)ReadTextFile(file);
  std::string text;
  ReadTextFileRange(file, text, 0, 0, limit);
  ReadTextFileRange(file, text, limit, static_cast<int64_t>(bytes.size()) / 2 + limit, 0);

  // Repair: mended where it lies (with room to spare) or into a fresh text, as in pieces.
  std::string repaired;
  TUTF8PieceRepairer repairer;
  repairer.Repair(bytes, repaired);
  repairer.Finish(repaired);
  std::string roomy;
  roomy.reserve(3 * bytes.size() + 1);
  roomy.assign(bytes);
  RepairUTF8(roomy);
  std::string tight(bytes);
  RepairUTF8(tight);
  if (roomy != repaired || tight != repaired) __builtin_trap();

  TIntArray ids;
  EncodingIDList(ids);
  const TEncodingID enc = ids.empty() ? encUTF8 : ids[(sel >> 4) % ids.size()];
  const std::string decoded = DecodeTextBytes(bytes, enc);
  (void)EncodeTextBytes(decoded, enc, (sel & 0x80) != 0);

  // UTF-7: decoding never fails, and what we encode decodes to the same units.
  const std::u16string units = UTF7Decode(bytes);
  const std::string utf7 = UTF7Encode(units);
  if (UTF7Decode(utf7) != units) __builtin_trap();
  return 0;
}
