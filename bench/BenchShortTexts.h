// Short texts in UTF-16 without a byte-order mark and without a zero byte, of both byte
// orders, detected many times over: shared by the text-file benchmark and the probe that
// detects them against another version's libraries (bench/peers/textfiles_detect_probe.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BenchProcessCpu.h"
#include "ZelTextFiles.h"

struct TShortText {
  std::string Bytes;
  TEncodingID Encoding;  // encUTF16LE or encUTF16BE
};

// One-line Chinese and Japanese, lines of Chinese, Japanese and Korean catalogues, and words
// of Korean, Russian, Greek, Arabic, Hindi, Tamil and Thai catalogues, in UTF-16 of both byte
// orders: those whose UTF-16 holds no zero byte.
inline const std::vector<TShortText>& ShortZeroFreeUtf16() {
  static const std::vector<TShortText> texts = [] {
    const char* const lines[] = {
        "我们明天早上去乡下看望爷爷奶奶。", "猫在温暖的窗台上睡觉，睡得很香。", "请问，附近的药店在哪里？",
        "明日の朝、私たちは田舎へ行きます。", "猫は暖かい窓辺で眠っています。", "すみません、近くの薬局はどこですか？",
        "文件不存在", "无法打开文件夹", "密码不能为空", "ファイルが見つかりません", "新しいフォルダー",
        "파일없음", "폴더저장됨", "새프린터", "Файл", "Сохранить", "Предупреждение", "Αρχείο", "Αποθήκευση",
        "ملف", "حفظ", "फ़ाइल", "सहेजें", "கோப்பு", "சேமி", "ไฟล์", "บันทึก"};
    std::vector<TShortText> out;
    for (const char* line : lines) {
      const std::u16string units = UTF8ToUTF16(line);
      for (int big = 0; big < 2; ++big) {
        std::string bytes;
        for (const char16_t u : units) {
          const char high = char(u >> 8), low = char(u & 0xFF);
          bytes += big ? high : low;
          bytes += big ? low : high;
        }
        if (bytes.find('\0') == std::string::npos) out.push_back({bytes, big ? encUTF16BE : encUTF16LE});
      }
    }
    return out;
  }();
  return texts;
}

struct TShortTextsRun {
  double CpuSeconds = 0;  // of the process, for the detections alone
  int64_t Texts = 0;      // detected
  int64_t Utf16 = 0;      // of the texts of one round, those read as UTF-16 of their byte order
};

// Detects each of the texts Rounds times, as the readers detect a file's bytes in memory.
inline TShortTextsRun DetectShortTexts(int Rounds) {
  const std::vector<TShortText>& texts = ShortZeroFreeUtf16();
  TShortTextsRun run;
  for (const TShortText& t : texts) run.Utf16 += DetectBytesEncoding(t.Bytes, false, 0) == t.Encoding;
  uint32_t verdicts = 0;
  const double t0 = ProcessCpuSeconds();
  for (int r = 0; r < Rounds; ++r)
    for (const TShortText& t : texts) verdicts += DetectBytesEncoding(t.Bytes, false, 0);
  run.CpuSeconds = ProcessCpuSeconds() - t0;
  run.Texts = int64_t(Rounds) * int64_t(texts.size());
  // The verdicts are used, so that no detection is left out.
  volatile uint32_t used = verdicts;
  (void)used;
  return run;
}
