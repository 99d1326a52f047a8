// ZelBasic: reading and writing delimited text with quoted fields.
#include "ZelBasic.h"

namespace {

// pos must not exceed the text size, or the unsigned subtraction wraps. An empty s never matches,
// which is how empty separators are skipped and how an empty quote turns quoting off.
inline bool OccursAt(std::string_view text, size_t pos, std::string_view s) {
  return !s.empty() && s.size() <= text.size() - pos &&
         text.compare(pos, s.size(), s) == 0;
}

// What the scanner reports to its reader.
struct TScanSink {
  virtual ~TScanSink() = default;
  virtual void Field(std::string&& field) = 0;
  // Called after the field that the separator ended.
  virtual void FieldSeparator(const std::string& sep) = 0;
  // Arrives after the last field of the row. The final field of the text is followed by neither
  // kind of separator call.
  virtual void LineBreak(const std::string& lb) = 0;
};

// The one scanner behind every reader. fieldSeps and lineBreaks list the
// alternatives in the order they are tested; empty entries are skipped. In raw
// mode the fields keep their quotes, a quote only switches quoted mode, and
// doubled quotes stay doubled.
void ScanQuoted(std::string_view text, std::string_view quote, const TStrArray& fieldSeps,
                const TStrArray& lineBreaks, bool raw, TScanSink& sink) {
  const size_t n = text.size();
  const size_t qlen = quote.size();
  std::string doubled;
  if (qlen > 0) {
    doubled.assign(quote);
    doubled += quote;
  }
  size_t pos = 0, fieldStart = 0;
  // closing is true while the last thing read was a quote that ended quoted mode. It tells the
  // field code that this quote still has to be cut off.
  bool quoted = false, closing = false;
  for (;;) {
    const std::string* matched = nullptr;
    bool isLineBreak = false;
    // Separators are looked for only outside quotes, which is what lets a quoted field contain
    // them.
    if (!quoted && pos < n) {
      // The first match wins, not the longest. With ";" listed before ";;" the longer one would
      // never be found.
      for (const auto& s : fieldSeps)
        if (OccursAt(text, pos, s)) {
          matched = &s;
          break;
        }
      if (!matched)
        for (const auto& s : lineBreaks)
          if (OccursAt(text, pos, s)) {
            matched = &s;
            isLineBreak = true;
            break;
          }
    }
    // The end of the text finishes the field even inside an open quote, so an unclosed quote runs
    // to the end.
    if (pos >= n || matched) {
      std::string field;
      if (pos > fieldStart) {
        size_t end = pos;
        // The opening quote was already skipped by moving fieldStart, so only the closing one is
        // removed here. For "a" in quotes, fieldStart is 1 and pos is 3, and end becomes 2.
        if (!raw && closing) end = (end - fieldStart >= qlen) ? end - qlen : fieldStart;
        field.assign(text.substr(fieldStart, end - fieldStart));
        // Doubled quotes were merely stepped over during the scan and become single ones here.
        // This has to follow the cut, so that the closing quote is not taken for half of a pair.
        if (!raw && qlen > 0 && field.find(quote) != std::string::npos)
          field = ReplaceAll(field, doubled, quote);
      }
      sink.Field(std::move(field));
      // Leaving only when no separator matched gives a text that ends in a separator one more,
      // empty field: "a," yields "a" and "". An empty text yields one empty field.
      if (!matched) break;
      if (isLineBreak)
        sink.LineBreak(*matched);
      else
        sink.FieldSeparator(*matched);
      // quoted needs no reset, since a separator can match only while it is false.
      pos += matched->size();
      fieldStart = pos;
      closing = false;
      continue;
    }
    if (OccursAt(text, pos, quote)) {
      if (raw) {
        quoted = !quoted;
        pos += 1;
        continue;
      }
      // Testing quoted as well as the position matters for an empty quoted field: its second quote
      // stands exactly at the moved fieldStart, but it closes the field.
      if (!quoted && pos == fieldStart) fieldStart = pos + qlen;
      if (quoted) closing = true;
      quoted = !quoted;
      pos += qlen;
      continue;
    }
    // An ordinary byte cancels closing, so only a quote directly before a separator or the end is
    // cut off.
    closing = false;
    ++pos;
  }
}

// Appends the fields to the caller's array, and the separators to found unless that is null. Both
// belong to the caller and must outlive the scan.
struct TLineSink : TScanSink {
  TStrArray& arr;
  TStrArray* found;
  TLineSink(TStrArray& a, TStrArray* f) : arr(a), found(f) {}
  void Field(std::string&& f) override { arr.push_back(std::move(f)); }
  void FieldSeparator(const std::string& s) override {
    if (found) found->push_back(s);
  }
  void LineBreak(const std::string&) override {}
};

struct TTableSink : TScanSink {
  TStrArray2D& table;
  TStrArray* rowBreaks;
  TStrArray2D* perRow;
  TTableSink(TStrArray2D& t, TStrArray* rb, TStrArray2D* pr) : table(t), rowBreaks(rb), perRow(pr) {
    // Field writes to the last row, so one must exist before the scan starts. It also keeps new
    // fields out of rows the table already held.
    table.emplace_back();
  }
  void Field(std::string&& f) override { table.back().push_back(std::move(f)); }
  void FieldSeparator(const std::string& s) override {
    if (perRow) {
      if (perRow->empty()) perRow->emplace_back();
      perRow->back().push_back(s);
    }
  }
  void LineBreak(const std::string& lb) override {
    if (rowBreaks) rowBreaks->push_back(lb);
    if (perRow) {
      // The first row is created on demand, by whichever separator comes first. The next line then
      // opens the row for the line that follows: "a,b\nc" gives {","} and an empty row. A text
      // without any separators leaves the list empty.
      if (perRow->empty()) perRow->emplace_back();
      perRow->emplace_back();
    }
    table.emplace_back();
  }
};

// An empty separator gives an empty list, so the scanner never splits at it.
TStrArray One(std::string_view s) {
  TStrArray r;
  if (!s.empty()) r.emplace_back(s);
  return r;
}

bool NeedsQuotes(const std::string& field, std::string_view a, std::string_view b) {
  return (!a.empty() && field.find(a) != std::string::npos) ||
         (!b.empty() && field.find(b) != std::string::npos);
}

// Appends one field in a form the scanner can read back. An empty field becomes a pair of quotes
// or nothing, depending on quoteEmpty.
void WriteField(std::string& out, const std::string& field, char quote, bool quoteEmpty,
                std::string_view sep1, std::string_view sep2) {
  if (field.empty()) {
    if (quoteEmpty) {
      out += quote;
      out += quote;
    }
    return;
  }
  // Tested before the separators because such a field needs doubling as well as enclosing, and the
  // enclosing covers separators too: a"b is written as "a""b".
  if (field.find(quote) != std::string::npos) {
    out += quote;
    for (char c : field) {
      out += c;
      if (c == quote) out += quote;
    }
    out += quote;
    return;
  }
  if (NeedsQuotes(field, sep1, sep2)) {
    out += quote;
    out += field;
    out += quote;
    return;
  }
  out += field;
}

}  // namespace

// Appends to arr and returns its last index, counting entries that were there before; "a,b" into
// an empty array returns 1.
int32_t ExplodeQuoted(TStrArray& arr, std::string_view text, std::string_view separator,
                      std::string_view quote) {
  TLineSink sink(arr, nullptr);
  ScanQuoted(text, quote, One(separator), {}, false, sink);
  return static_cast<int32_t>(arr.size()) - 1;
}

int32_t ExplodeQuotedMulti(TStrArray& arr, std::string_view text, std::string_view quote,
                           const TStrArray& separators) {
  TLineSink sink(arr, nullptr);
  ScanQuoted(text, quote, separators, {}, false, sink);
  return static_cast<int32_t>(arr.size()) - 1;
}

int32_t ExplodeQuotedMultiStore(TStrArray& arr, std::string_view text, std::string_view quote,
                                const TStrArray& separators, TStrArray& foundSeparators) {
  foundSeparators.clear();
  TLineSink sink(arr, &foundSeparators);
  // Raw mode keeps quotes and doubled quotes, so the fields and found separators put together
  // alternately reproduce the text exactly.
  ScanQuoted(text, quote, separators, {}, true, sink);
  return static_cast<int32_t>(arr.size()) - 1;
}

int32_t ExplodeCSVTable(TStrArray2D& table, std::string_view text, std::string_view lineBreak,
                        std::string_view fieldSeparator, std::string_view quote) {
  TTableSink sink(table, nullptr, nullptr);
  ScanQuoted(text, quote, One(fieldSeparator), One(lineBreak), false, sink);
  return static_cast<int32_t>(table.size()) - 1;
}

int32_t ExplodeCSVTableMulti(TStrArray2D& table, std::string_view text, std::string_view quote,
                             const TStrArray& lineBreaks, const TStrArray& fieldSeparators) {
  TTableSink sink(table, nullptr, nullptr);
  ScanQuoted(text, quote, fieldSeparators, lineBreaks, false, sink);
  return static_cast<int32_t>(table.size()) - 1;
}

int32_t ExplodeCSVTableMultiStore(TStrArray2D& table, std::string_view text,
                                  std::string_view quote, const TStrArray& lineBreaks,
                                  const TStrArray& fieldSeparators, TStrArray& rowBreaks,
                                  TStrArray2D& fieldSeparatorsPerRow) {
  // The separator lists start afresh while the table is appended to, so their indexes match the
  // table rows only if the table was empty.
  rowBreaks.clear();
  fieldSeparatorsPerRow.clear();
  TTableSink sink(table, &rowBreaks, &fieldSeparatorsPerRow);
  ScanQuoted(text, quote, fieldSeparators, lineBreaks, false, sink);
  return static_cast<int32_t>(table.size()) - 1;
}

std::string ImplodeCSVLine(char separator, char quote, bool quoteEmpty, const TStrArray& fields) {
  std::string out;
  const std::string_view sep(&separator, 1);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += separator;
    // Only the one separator is passed. The empty second one is ignored by NeedsQuotes.
    WriteField(out, fields[i], quote, quoteEmpty, sep, {});
  }
  return out;
}

std::string ImplodeCSVTable(std::string_view lineBreak, std::string_view fieldSeparator,
                            char quote, const TStrArray2D& table, bool quoteEmpty) {
  std::string out;
  for (size_t r = 0; r < table.size(); ++r) {
    const TStrArray& row = table[r];
    // A row without fields writes nothing, not even its line break. A row with one empty field
    // does count as a line.
    if (row.empty()) continue;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += fieldSeparator;
      WriteField(out, row[c], quote, quoteEmpty, lineBreak, fieldSeparator);
    }
    if (r + 1 < table.size()) out += lineBreak;
  }
  return out;
}
