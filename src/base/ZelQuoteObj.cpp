/*
 * Turns a table of strings into delimited text. The public calls first decide which separators
 * apply and record them in FSeparatorsInUse; then Build walks the rows and sends the cells through
 * AppendQuoted, which reads that list to decide on quotes. The list must therefore be filled
 * before Build runs. The mixed variants take turns through the given separators. When the field
 * separators are empty or there are fewer than two line breaks, they overwrite the public
 * SeparatorFields or SeparatorLines and use the plain way.
 */
#include "ZelQuoteObj.h"

#include <algorithm>

TQuoteObj::TQuoteObj(std::string SeparatorLines, std::string SeparatorFields,
                     std::string QuoteChar, bool QuoteAllFields)
    : SeparatorLines(std::move(SeparatorLines)),
      SeparatorFields(std::move(SeparatorFields)),
      QuoteChar(std::move(QuoteChar)),
      QuoteAllFields(QuoteAllFields) {}

void TQuoteObj::AppendQuoted(std::string& Out, const std::string& Value) const {
  if (QuoteChar.empty()) {
    Out += Value;
    return;
  }
  bool needs = QuoteAllFields;
  // A line break inside a cell always needs quotes: readers end a row at a lone CR or LF
  // even when the table's own line separator is another one.
  if (!needs && Value.find_first_of("\r\n") != std::string::npos) needs = true;
  // Empty separators are skipped because find() locates an empty string in every value, which
  // would quote every cell.
  if (!needs)
    for (const auto& s : FSeparatorsInUse)
      if (!s.empty() && Value.find(s) != std::string::npos) {
        needs = true;
        break;
      }
  const bool hasQuote = Value.find(QuoteChar) != std::string::npos;
  if (needs || hasQuote) Out += QuoteChar;
  // Doubles each quote inside the value: with " as QuoteChar, a"b is written as "a""b".
  if (hasQuote) {
    size_t start = 0, p;
    while ((p = Value.find(QuoteChar, start)) != std::string::npos) {
      Out.append(Value, start, p - start);
      Out += QuoteChar;
      Out += QuoteChar;
      start = p + QuoteChar.size();
    }
    Out.append(Value, start, std::string::npos);
  } else {
    Out += Value;
  }
  if (needs || hasQuote) Out += QuoteChar;
}

void TQuoteObj::CollectSeparatorsInUse(const TStrArray2D* FieldSeps, const TStrArray* LineBreaks) {
  FSeparatorsInUse.clear();
  auto add = [&](const std::string& s) {
    if (std::find(FSeparatorsInUse.begin(), FSeparatorsInUse.end(), s) == FSeparatorsInUse.end())
      FSeparatorsInUse.push_back(s);
  };
  if (FieldSeps)
    for (const auto& row : *FieldSeps)
      for (const auto& s : row) add(s);
  if (LineBreaks)
    for (const auto& s : *LineBreaks) add(s);
  // A set that is not given falls back to the plain separator, which Build then writes and cells
  // must be checked against.
  if (!FieldSeps || FieldSeps->empty()) add(SeparatorFields);
  if (!LineBreaks || LineBreaks->empty()) add(SeparatorLines);
}

// Writes the table; FieldSeps and LineBreaks, when given, are handed out in turn in place of
// SeparatorFields and SeparatorLines.
std::string TQuoteObj::Build(const TStrArray2D& Table, const TStrArray2D* FieldSeps,
                             const TStrArray* LineBreaks) {
  std::string out;
  size_t lineIndex = 0;
  // The row loop increments fieldRow before use, so the first table row reads separator row 0.
  int64_t fieldRow = -1;
  size_t fieldPos = 0;
  auto nextLine = [&]() -> const std::string& {
    if (!LineBreaks) return SeparatorLines;
    // Wraps around: with two line breaks the rows get numbers 0, 1, 0, 1 and so on.
    if (lineIndex >= LineBreaks->size()) lineIndex = 0;
    return (*LineBreaks)[lineIndex++];
  };
  static const std::string Empty;
  auto nextField = [&]() -> const std::string& {
    if (!FieldSeps) return SeparatorFields;
    if (FieldSeps->empty()) return Empty;
    if (fieldRow >= static_cast<int64_t>(FieldSeps->size())) fieldRow = 0;
    const TStrArray& row = (*FieldSeps)[static_cast<size_t>(fieldRow)];
    if (row.empty()) return Empty;
    if (fieldPos >= row.size()) fieldPos = 0;
    return row[fieldPos++];
  };
  for (size_t r = 0; r < Table.size(); ++r) {
    ++fieldRow;
    const TStrArray& row = Table[r];
    // An empty row is its line break alone, written even when it is the last row; a last row with
    // cells gets none.
    if (row.empty()) {
      out += nextLine();
      continue;
    }
    for (size_t c = 0; c < row.size(); ++c) {
      // Compares with the row above in the table, not in the output, so x, x, x in a column
      // becomes x and two empty cells.
      bool shortened = ShortenDataSets && r > 0 && c < Table[r - 1].size() && Table[r - 1][c] == row[c];
      static const std::string EmptyValue;
      AppendQuoted(out, shortened ? EmptyValue : row[c]);
      if (c + 1 < row.size()) out += nextField();
    }
    if (r + 1 < Table.size()) out += nextLine();
  }
  return out;
}

std::string TQuoteObj::TableToText(const TStrArray2D& Table) {
  FSeparatorsInUse.clear();
  FSeparatorsInUse.push_back(SeparatorLines);
  FSeparatorsInUse.push_back(SeparatorFields);
  return Build(Table, nullptr, nullptr);
}

std::string TQuoteObj::TableToTextMixedFieldSeparators(const TStrArray2D& Table,
                                                       const TStrArray2D& FieldSeparators) {
  // Without field separators the cells of a row run together, and SeparatorFields stays empty for
  // later calls.
  if (FieldSeparators.empty() || FieldSeparators[0].empty()) {
    SeparatorFields.clear();
    return TableToText(Table);
  }
  CollectSeparatorsInUse(&FieldSeparators, nullptr);
  return Build(Table, &FieldSeparators, nullptr);
}

std::string TQuoteObj::TableToTextMixedLineBreaks(const TStrArray2D& Table,
                                                  const TStrArray& LineBreaks) {
  if (LineBreaks.size() < 2) {
    SeparatorLines = LineBreaks.size() == 1 ? LineBreaks[0] : std::string();
    return TableToText(Table);
  }
  CollectSeparatorsInUse(nullptr, &LineBreaks);
  return Build(Table, nullptr, &LineBreaks);
}

std::string TQuoteObj::TableToTextMixedSeparators(const TStrArray2D& Table,
                                                  const TStrArray2D& FieldSeparators,
                                                  const TStrArray& LineBreaks) {
  const bool fieldsUsable = !FieldSeparators.empty() && !FieldSeparators[0].empty();
  const size_t l = LineBreaks.size();
  if (fieldsUsable && l >= 2) {
    CollectSeparatorsInUse(&FieldSeparators, &LineBreaks);
    return Build(Table, &FieldSeparators, &LineBreaks);
  }
  if (fieldsUsable) {
    // A single line break cannot alternate; it becomes SeparatorLines, which nextLine returns when
    // no list is given.
    SeparatorLines = l == 1 ? LineBreaks[0] : std::string();
    return TableToTextMixedFieldSeparators(Table, FieldSeparators);
  }
  SeparatorFields.clear();
  if (l >= 2) return TableToTextMixedLineBreaks(Table, LineBreaks);
  SeparatorLines = l == 1 ? LineBreaks[0] : std::string();
  return TableToText(Table);
}
