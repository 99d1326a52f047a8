#include "ZelDocDIF.h"

#include <algorithm>

#include "ZelTextFiles.h"

namespace {

// A DIF string value: in double quotes, quotes doubled. The format is line based, so
// line breaks inside a value become blanks (a CR LF pair one blank) and NUL bytes are
// left out, each counted in Dropped.
void AppendDIFString(std::string& Out, const std::string& Value, int64_t& Dropped) {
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
    } else {
      ++Dropped;
    }
  }
  Out += '"';
}

// A cell that is a plain decimal number written as readers show it back: an optional
// minus, digits without a superfluous leading zero, optionally "." and digits, at most 15
// digits in all. Anything else (leading zeros, "+", exponents, percent signs, commas) stays
// text so that it reads back exactly as written.
bool IsDIFNumber(const std::string& T) {
  size_t I = T.empty() || T[0] != '-' ? 0 : 1;
  const size_t IntStart = I;
  while (I < T.size() && T[I] >= '0' && T[I] <= '9') ++I;
  size_t Digits = I - IntStart;
  if (Digits == 0 || (Digits > 1 && T[IntStart] == '0')) return false;
  if (I < T.size() && T[I] == '.') {
    const size_t FracStart = ++I;
    while (I < T.size() && T[I] >= '0' && T[I] <= '9') ++I;
    if (I == FracStart) return false;
    Digits += I - FracStart;
  }
  return I == T.size() && Digits <= 15;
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

void TDocDIF::GetText(std::string& Text, int64_t* Dropped) const {
  int64_t Left = 0;
  const std::string& E = LineEndingChar;
  const size_t K = Data.empty() ? 0 : Data[0].size();
  std::string& S = Text;
  S.clear();
  S += "TABLE" + E + "0,1" + E;
  AppendDIFString(S, SheetName, Left);
  S += E;
  S += "VECTORS" + E + "0," + std::to_string(K) + E + "\"\"" + E;
  S += "TUPLES" + E + "0," + std::to_string(Data.size()) + E + "\"\"" + E;
  S += "DATA" + E + "0,0" + E + "\"\"" + E + "-1,0" + E;
  for (const auto& Row : Data) {
    S += "BOT";
    S += E;
    for (const auto& Cell : Row) {
      if (IsDIFNumber(Cell)) {
        // A numeric value: "0," and the number, then the value indicator V.
        S += "0,";
        S += Cell;
        S += E;
        S += "V";
        S += E;
        continue;
      }
      S += "1,0";
      S += E;
      AppendDIFString(S, Cell, Left);
      S += E;
    }
    S += "-1,0";
    S += E;
  }
  S += "EOD";
  if (Dropped) *Dropped = Left;
}

bool TDocDIF::SaveToFile(const std::string& FileName) const {
  std::string Text;
  int64_t Dropped = 0;
  GetText(Text, &Dropped);
  const bool Ok = WriteTextFile(Text, FileName, static_cast<TEncodingID>(Encoding), false, false,
                                NoReplacement, &ReplacedChars);
  ReplacedChars += Dropped;
  return Ok;
}
