// Writes a table of strings as delimited text (CSV and the other separator-based exports),
// quoting cells where needed; can hand out a file's own mixture of separators again.
#pragma once

#include "ZelBasic.h"

#include <string>

class TQuoteObj {
public:
  TQuoteObj(std::string SeparatorLines, std::string SeparatorFields, std::string QuoteChar,
            bool QuoteAllFields);
  ~TQuoteObj() { FSeparatorsInUse.clear(); }

  std::string SeparatorLines;
  std::string SeparatorFields;
  std::string QuoteChar;
  bool QuoteAllFields;
  bool ShortenDataSets = false;

  std::string TableToText(const TStrArray2D& Table);
  std::string TableToTextMixedFieldSeparators(const TStrArray2D& Table,
                                              const TStrArray2D& FieldSeparators);
  std::string TableToTextMixedLineBreaks(const TStrArray2D& Table, const TStrArray& LineBreaks);
  std::string TableToTextMixedSeparators(const TStrArray2D& Table,
                                         const TStrArray2D& FieldSeparators,
                                         const TStrArray& LineBreaks);

private:
  std::string Build(const TStrArray2D& Table, const TStrArray2D* FieldSeps,
                    const TStrArray* LineBreaks);
  void CollectSeparatorsInUse(const TStrArray2D* FieldSeps, const TStrArray* LineBreaks);
  void AppendQuoted(std::string& Out, const std::string& Value) const;

  TStrArray FSeparatorsInUse;
};
