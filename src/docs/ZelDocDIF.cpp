#include "ZelDocDIF.h"

#include <algorithm>

#include "ZelTextFiles.h"

namespace {

// A DIF string value: in double quotes, quotes doubled. The format is line based, so
// line breaks inside a value become blanks (a CR LF pair one blank) and NUL bytes are
// dropped.
void AppendDIFString(std::string& Out, const std::string& Value) {
  Out += '"';
  for (size_t I = 0; I < Value.size(); ++I) {
    char C = Value[I];
    if (C == '"') {
      Out += "\"\"";
    } else if (C == '\r') {
      Out += ' ';
      if (I + 1 < Value.size() && Value[I + 1] == '\n') ++I;
    } else if (C == '\n') {
      Out += ' ';
    } else if (C != '\0') {
      Out += C;
    }
  }
  Out += '"';
}

}  // namespace

TDocDIF::TDocDIF() : FColumnSpecifications(std::make_unique<TColumnSpecificationObj>()) {}

TDocDIF::~TDocDIF() { Data.clear(); }

void TDocDIF::SetData(const TStrArray2D& Table) {
  Data.clear();
  AddData(Table);
}

void TDocDIF::AddData(const TStrArray2D& Table) {
  Data.insert(Data.end(), Table.begin(), Table.end());
  size_t Longest = 0;
  for (const auto& Row : Data) Longest = std::max(Longest, Row.size());
  for (auto& Row : Data)
    if (Row.size() < Longest) Row.resize(Longest);
}

void TDocDIF::GetText(std::string& Text) const {
  const std::string& E = LineEndingChar;
  const size_t K = Data.empty() ? 0 : Data[0].size();
  std::string& S = Text;
  S.clear();
  S += "TABLE" + E + "0,1" + E;
  AppendDIFString(S, SheetName);
  S += E;
  S += "VECTORS" + E + "0," + std::to_string(K) + E + "\"\"" + E;
  S += "TUPLES" + E + "0," + std::to_string(Data.size()) + E + "\"\"" + E;
  S += "DATA" + E + "0,0" + E + "\"\"" + E + "-1,0" + E;
  for (const auto& Row : Data) {
    S += "BOT";
    S += E;
    for (const auto& Cell : Row) {
      S += "1,0";
      S += E;
      AppendDIFString(S, Cell);
      S += E;
    }
    S += "-1,0";
    S += E;
  }
  S += "EOD";
}

bool TDocDIF::SaveToFile(const std::string& FileName) const {
  std::string Text;
  GetText(Text);
  return WriteTextFile(Text, FileName, static_cast<TEncodingID>(Encoding), false, false,
                       NoReplacement);
}
