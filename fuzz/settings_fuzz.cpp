// Settings files: an arbitrary file loaded into a settings object with items of
// every stored kind, then every item read back as text, number, flag and float.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "ZelSettingsObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TSettingsObj so;
  so.ProgName = "Lexavo";
  const int32_t tab = so.AddTab(1000, "creator");
  so.AddCheckBox(tab, 1001, false, "upper", false, 10, false, 0);
  so.AddEdit(tab, 1002, false, "separator", " ", 70, false, 0, 0);
  so.AddEdit(tab, 1002, false, "count", "5", 20, false, 0, 0);
  so.AddEdit(tab, 1002, false, "percent", "2.5", 30, false, 0, 0);
  const int32_t g = so.AddRadioGroup(tab, "writing", 0, 40);
  so.AddRadioItem(tab, g, 0, "normal", 1003, false, 0, 0, -1);
  so.AddRadioItem(tab, g, 1, "uppercase", 1004, false, 0, 0, -1);
  so.AddCodePageComboBox(tab, 1005, false, "codepage", 65001, 50, false, 0, 0);
  so.AddMemoButton(tab, 1006, "memo", "a\r\nb", 60, false, 0);
  const std::string file = fuzzfile::Scratch().Write("cfg", Data, Size);
  (void)so.LoadSettings(file, false);
  for (int32_t id : {10, 20, 30, 40, 50, 60, 70}) {
    (void)so.GetSettingStr(id, "");
    (void)so.GetSettingBool(id, false);
    (void)so.GetSettingInt(id, 0);
    (void)so.GetSettingFloat(id, 0);
  }
  return 0;
}
