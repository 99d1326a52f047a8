// DetectEncodingOrNul gives up on a file as soon as the judged bytes settle that the text
// holds a NUL. Judged against DetectEncoding over the whole file and the text in the
// encoding it gives: the early verdict is given only where that text holds a NUL, and
// otherwise the result is DetectEncoding's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ZelTextFiles.h"

namespace fs = std::filesystem;

TEST(DetectEncodingOrNul, AgreesWithTheWholeFileOnRandomFiles) {
  const fs::path dir = fs::temp_directory_path() / ("lexavo_nul_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "f.bin").string();
  // Bytes that make the forms detection tells apart: zeros at chosen places, ASCII, UTF-8
  // sequences, lone high bytes, control bytes, byte-order marks.
  const std::string alphabet("\0\0\0a \n\x01\xC3\xA4\xE2\x80\xA8\xFF\xFE", 15);
  std::mt19937 rng(78);
  int early = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    const int n = int(rng() % 24);
    const int pattern = int(rng() % 4);
    for (int i = 0; i < n; ++i) {
      // Some files hold zeros only at the places of one UTF-16 or UTF-32 form.
      if (pattern == 1 && i % 2 == 1) bytes += '\0';
      else if (pattern == 2 && i % 4 != 0) bytes += '\0';
      else bytes += alphabet[rng() % alphabet.size()];
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    SCOPED_TRACE(::testing::PrintToString(bytes));
    bool binary = false;
    const TEncodingID r = DetectEncodingOrNul(file, true, binary);
    const TEncodingID whole = DetectEncoding(file, true, 0);
    if (binary) {
      ++early;
      std::string text;
      ReadTextFileAs(file, whole % encBOMFlag, text, 0, 0);
      EXPECT_NE(text.find('\0'), std::string::npos) << "called binary, but the text holds no NUL";
    } else {
      EXPECT_EQ(r, whole);
    }
  }
  EXPECT_GT(early, 100);
  fs::remove_all(dir);
}
