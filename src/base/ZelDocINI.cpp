/*
 * Keeps an INI document in memory as an ordered list of sections, each with ordered key and value
 * pairs, and reads and writes it as text. Values are held in their escaped, one-line form: the
 * Write methods for single values escape, the Read methods unescape, and loading and GetText move
 * the stored form unchanged. Section names may repeat, and lookups search through all sections of
 * a name. Comment lines live apart in a grid addressed by section and pair position, filled by
 * LoadFromText and woven back in by GetText.
 */
#include "ZelDocINI.h"

#include <climits>
#include <map>

#include "PlatformFiles.h"
#include "ZelBasic.h"

namespace {

const std::string CRLF = "\r\n";

bool Contains(const std::string& S, const std::string& Sub) { return S.find(Sub) != std::string::npos; }

std::string ReplaceEvery(const std::string& S, const std::string& From, const std::string& To) {
    return ReplaceAll(S, From, To);
}

TStrArray SplitAt(const std::string& S, const std::string& Sep) {
    TStrArray parts;
    Explode(parts, Sep, S);
    return parts;
}

// The classic form: literal backslash-r and backslash-n get a second backslash, then CR and
// LF become backslash-r and backslash-n.
std::string ClassicEscape(const std::string& V) {
    std::string w = V;
    // Literal escapes must be doubled before real line breaks are turned into escapes, or the new
    // ones would be doubled as well.
    w = ReplaceEvery(w, "\\r", "\\\\r");
    w = ReplaceEvery(w, "\\n", "\\\\n");
    w = ReplaceEvery(w, "\r", "\\r");
    w = ReplaceEvery(w, "\n", "\\n");
    return w;
}

std::string ClassicUnescapeOne(const std::string& V, const std::string& W, const char* Esc,
                               const char* Doubled, const char* Ch) {
    // A plain replacement would also hit the backslash-r inside a doubled one. So the text is cut
    // at the doubled forms, the pieces are unescaped one by one, and each cut is filled with the
    // literal escape.
    if (Contains(V, Doubled)) {
        std::vector<std::string> pieces = SplitAt(W, Doubled);
        std::string out;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i) out += Esc;
            out += ReplaceEvery(pieces[i], Esc, Ch);
        }
        return out;
    }
    return ReplaceEvery(W, Esc, Ch);
}

std::string ClassicUnescape(const std::string& V) {
    if (V.empty()) return V;
    std::string w = ClassicUnescapeOne(V, V, "\\r", "\\\\r", "\r");
    return ClassicUnescapeOne(V, w, "\\n", "\\\\n", "\n");
}

// Values the classic form cannot carry (a backslash right before a line break, line breaks
// mixed with literal backslash-r or backslash-n) are stored behind this marker with every
// backslash doubled, so that they read back exactly.
const std::string FullEscapeMarker = "\\e:";

std::string FullEscape(const std::string& V) {
    std::string out = FullEscapeMarker;
    for (char c : V) {
        if (c == '\\') out += "\\\\";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string FullUnescape(const std::string& V) {
    std::string out;
    // Skips the marker without testing for it; the caller must have checked that it is there.
    for (size_t i = FullEscapeMarker.size(); i < V.size(); ++i) {
        char c = V[i];
        if (c == '\\' && i + 1 < V.size()) {
            char n = V[i + 1];
            // Only the three escapes FullEscape writes are resolved. A backslash before anything
            // else, or at the very end, is kept as it stands.
            if (n == '\\' || n == 'r' || n == 'n') {
                out += n == '\\' ? '\\' : (n == 'r' ? '\r' : '\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}



}  // namespace

// Uses the classic form only when reading it back gives exactly Value. The path "C:\root" is
// stored as "C:\\root" and passes. A backslash followed by a real CR also becomes two backslashes
// and an r, which would read back as a literal backslash-r, so it takes the full form. A classic
// result that happens to start with the marker is refused too, since UnescapeValue would take it
// for the full form.
std::string TDocINI::EscapeValue(const std::string& Value) {
    std::string classic = ClassicEscape(Value);
    if (classic.rfind(FullEscapeMarker, 0) != 0 && ClassicUnescape(classic) == Value) return classic;
    return FullEscape(Value);
}

std::string TDocINI::UnescapeValue(const std::string& Stored) {
    if (Stored.rfind(FullEscapeMarker, 0) == 0) return FullUnescape(Stored);
    return ClassicUnescape(Stored);
}

// With ForceNew a second section of the same name can arise; otherwise an existing one is left as
// it is.
void TDocINI::AddSection(const std::string& Name, bool ForceNew) {
    if (ForceNew || IndexOfSection(Name) < 0) Sections.push_back({Name, {}});
}

int32_t TDocINI::IndexOfSection(const std::string& Name) const {
    for (size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i].Name == Name) return int32_t(i);
    return -1;
}

// The position counts within the section that holds the key, which with repeated names need not be
// the one IndexOfSection returns.
int32_t TDocINI::IndexOfKey(const std::string& Section, const std::string& Key) const {
    for (const auto& s : Sections) {
        if (s.Name != Section) continue;
        for (size_t p = 0; p < s.Pairs.size(); ++p)
            if (s.Pairs[p].Key == Key) return int32_t(p);
    }
    return -1;
}

// The first match over all sections of that name wins. The pointer leads into the section's own
// list, so it must not be kept across a call that adds or removes pairs or sections.
const TDocINIPair* TDocINI::FindPair(const std::string& Section, const std::string& Key) const {
    for (const auto& s : Sections) {
        if (s.Name != Section) continue;
        for (const auto& p : s.Pairs)
            if (p.Key == Key) return &p;
    }
    return nullptr;
}

// Changes the first pair with this key in any section of that name; only if there is none is a new
// pair appended, to the first such section. AddSection comes first so that the index used at the
// end can't be -1.
void TDocINI::WriteString(const std::string& Section, const std::string& Key, const std::string& Value) {
    AddSection(Section, false);
    const std::string stored = EscapeValue(Value);
    for (auto& s : Sections) {
        if (s.Name != Section) continue;
        for (auto& p : s.Pairs)
            if (p.Key == Key) {
                p.Value = stored;
                return;
            }
    }
    Sections[size_t(IndexOfSection(Section))].Pairs.push_back({Key, stored});
}

void TDocINI::WriteBool(const std::string& Section, const std::string& Key, bool Value) {
    WriteString(Section, Key, Value ? "1" : "0");
}

void TDocINI::WriteInteger(const std::string& Section, const std::string& Key, int32_t Value) {
    WriteString(Section, Key, std::to_string(Value));
}

void TDocINI::WriteStrArray2D(const std::string& Section, const std::string& Key,
                              const std::vector<std::vector<std::string>>& Table) {
    // The old cells go first, otherwise a smaller table would leave cells of the larger one
    // behind. Cells are stored as key|row|column from 0, so a 2 by 2 table "T" runs from T|0|0 to
    // T|1|1.
    DeleteKeysStartingWith(Section, Key + "|");
    for (size_t r = 0; r < Table.size(); ++r)
        for (size_t c = 0; c < Table[r].size(); ++c)
            WriteString(Section, Key + "|" + std::to_string(r) + "|" + std::to_string(c), Table[r][c]);
}

// Replaces the whole content of the section and returns its index. The values are stored without
// escaping, as LoadFromText passes text already in stored form; other callers must hand over
// escaped values.
int32_t TDocINI::WriteKeyValueSection(const std::string& Section, const TKeyValuePairs& Pairs, bool ForceNew) {
    int32_t idx;
    if (ForceNew) {
        Sections.push_back({Section, {}});
        idx = int32_t(Sections.size() - 1);
    } else {
        AddSection(Section, false);
        idx = IndexOfSection(Section);
    }
    auto& pairs = Sections[size_t(idx)].Pairs;
    pairs.clear();
    for (const auto& kv : Pairs) pairs.push_back({kv.first, kv.second});
    return idx;
}

std::string TDocINI::ReadString(const std::string& Section, const std::string& Key,
                                const std::string& Default) const {
    const TDocINIPair* p = FindPair(Section, Key);
    // Default stands in only for a missing key; a key with an empty value gives an empty string.
    return p ? UnescapeValue(p->Value) : Default;
}

bool TDocINI::TryReadString(const std::string& Section, const std::string& Key, std::string& Value) const {
    const TDocINIPair* p = FindPair(Section, Key);
    Value = p ? UnescapeValue(p->Value) : std::string();
    return p != nullptr;
}

// With repeated section names the last section holding the key decides, while ReadString takes the
// first. The stored text is compared directly, which works because escaping leaves "1" and "0"
// unchanged; any other value gives Default.
bool TDocINI::ReadBool(const std::string& Section, const std::string& Key, bool Default) const {
    const TDocINIPair* last = nullptr;
    for (const auto& s : Sections) {
        if (s.Name != Section) continue;
        for (const auto& p : s.Pairs)
            if (p.Key == Key) {
                last = &p;
                break;
            }
    }
    if (!last) return Default;
    if (last->Value == "1") return true;
    if (last->Value == "0") return false;
    return Default;
}

// The result only tells whether the key exists: a stored "yes" returns true with Value false.
bool TDocINI::TryReadBool(const std::string& Section, const std::string& Key, bool& Value) const {
    std::string s;
    bool found = TryReadString(Section, Key, s);
    Value = s == "1";
    return found;
}

bool TDocINI::TryReadInteger(const std::string& Section, const std::string& Key, int32_t& Value) const {
    std::string s;
    // Value is 0 after any failure: a missing key, an empty value or text that is no strict
    // integer.
    Value = 0;
    if (!TryReadString(Section, Key, s) || s.empty()) return false;
    int32_t v;
    if (!TryStrToIntStrict(s, v)) return false;
    Value = v;
    return true;
}

// The size of the table isn't stored. A row ends at its first missing column and the table at the
// first row without column 0, so an empty row written in the middle hides the rows after it.
std::vector<std::vector<std::string>> TDocINI::ReadStrArray2D(const std::string& Section,
                                                              const std::string& Key) const {
    std::vector<std::vector<std::string>> table;
    for (size_t r = 0;; ++r) {
        std::vector<std::string> row;
        for (size_t c = 0;; ++c) {
            std::string v;
            if (!TryReadString(Section, Key + "|" + std::to_string(r) + "|" + std::to_string(c), v)) break;
            row.push_back(v);
        }
        if (row.empty()) break;
        table.push_back(std::move(row));
    }
    return table;
}

bool TDocINI::TryReadStrArray2D(const std::string& Section, const std::string& Key,
                                std::vector<std::vector<std::string>>& Table) const {
    Table = ReadStrArray2D(Section, Key);
    return !Table.empty();
}

bool TDocINI::DeleteKey(const std::string& Section, const std::string& Key) {
    for (auto& s : Sections) {
        if (s.Name != Section) continue;
        for (size_t i = 0; i < s.Pairs.size(); ++i) {
            if (s.Pairs[i].Key != Key) continue;
            s.Pairs.erase(s.Pairs.begin() + std::ptrdiff_t(i));
            // For list keys the numbers close up again in the order of the pairs: after removing
            // item|1 from item|0, item|1 and item|2, the last one becomes item|1.
            if (Contains(Key, "|")) {
                // Renumber the list keys: base|n with n counting per base from 0.
                std::map<std::string, int32_t> counts;
                for (auto& p : s.Pairs) {
                    size_t bar = p.Key.find('|');
                    if (bar == std::string::npos) continue;
                    std::string base = p.Key.substr(0, bar);
                    p.Key = base + "|" + std::to_string(counts[base]++);
                }
            }
            return true;
        }
    }
    return false;
}

// The result tells whether the section exists, not whether anything was deleted. An empty prefix
// deletes nothing, although every key would begin with it.
bool TDocINI::DeleteKeysStartingWith(const std::string& Section, const std::string& Prefix) {
    int32_t idx = IndexOfSection(Section);
    if (idx < 0) return false;
    if (Prefix.empty()) return true;
    auto& pairs = Sections[size_t(idx)].Pairs;
    // Runs from the end so that a removal doesn't shift the pairs still to be visited.
    for (size_t i = pairs.size(); i-- > 0;) {
        if (i >= pairs.size()) continue;
        if (pairs[i].Key.rfind(Prefix, 0) == 0) {
            // A copy is needed, since DeleteKey still reads its Key argument after erasing the
            // pair this string belongs to.
            const std::string key = pairs[i].Key;
            DeleteKey(Section, key);
        }
    }
    return true;
}

std::string TDocINI::GetText() const {
    std::string out;
    bool haveComments = false;
    if (KeepComments)
        for (const auto& row : CommentStore)
            for (const auto& c : row)
                if (!c.empty()) haveComments = true;
    // Row 0 holds the text before the first section and row i + 1 belongs to section i. Column 0
    // follows the header line and column p + 1 follows pair p.
    auto cell = [&](size_t r, size_t c) -> const std::string* {
        if (haveComments && r < CommentStore.size() && c < CommentStore[r].size() && !CommentStore[r][c].empty())
            return &CommentStore[r][c];
        return nullptr;
    };
    if (auto* lead = cell(0, 0)) out += *lead + CRLF;
    for (size_t i = 0; i < Sections.size(); ++i) {
        out += "[" + Sections[i].Name + "]" + CRLF;
        if (auto* c = cell(i + 1, 0)) out += *c + CRLF;
        for (size_t p = 0; p < Sections[i].Pairs.size(); ++p) {
            out += Sections[i].Pairs[p].Key + "=" + Sections[i].Pairs[p].Value + CRLF;
            if (auto* c = cell(i + 1, p + 1)) out += *c + CRLF;
        }
    }
    return out;
}

bool TDocINI::SaveToFile(const std::string& FileName) const {
    size_t slash = FileName.find_last_of('/');
    // A name without a slash, or with its only slash at the front, needs no folder to be made.
    if (slash != std::string::npos && slash > 0) {
        std::string folder = FileName.substr(0, slash);
        if (!FolderExists(folder) && !MakeFolderPath(folder)) return false;
    }
    return WriteFileAtomic(FileName, GetText());
}

bool TDocINI::LoadFromFile(const std::string& FileName) {
    if (!FileExistsRegular(FileName)) return false;
    std::string data;
    if (!ReadWholeFile(FileName, data)) return false;
    // The UTF-8 mark would otherwise stand before the "[" of a first header line and keep it from
    // being recognised.
    if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
    return LoadFromText(data);
}

bool TDocINI::LoadFromText(const std::string& Text) {
    if (Text.empty()) return false;
    // Decided once, before anything is stored. In an empty document every block of pairs becomes a
    // section of its own, even under a repeated name; in a filled one a block replaces the pairs
    // of the first section of its name.
    const bool forceNew = Sections.empty();
    TKeyValuePairs pending;
    std::string name;
    // s and k are the positions of the current section and pair, -1 before the first. In a
    // document that starts empty, a comment after the second pair of the first section has s = 0
    // and k = 1 and goes to cell (1, 2), where GetText looks for it.
    int32_t s = -1, k = -1;
    auto store = [&] {
        int32_t idx = WriteKeyValueSection(name, pending, forceNew);
        s = idx + 1;
        k = -1;
        pending.clear();
    };
    // Lines end at CR LF, LF or CR alike, so a file with mixed line ends loses nothing.
    const size_t n = Text.size();
    size_t pos = 0;
    while (pos < n) {
        size_t e = Text.find_first_of("\r\n", pos);
        if (e == std::string::npos) e = n;
        std::string line = Text.substr(pos, e - pos);
        pos = e;
        if (pos < n) pos += (Text[pos] == '\r' && pos + 1 < n && Text[pos + 1] == '\n') ? 2 : 1;

        // Lines of fewer than two bytes are skipped, so a single character isn't even kept as a
        // comment.
        if (line.size() < 2) continue;
        const std::string t = TrimStr(line);
        if (t.empty()) continue;
        // The first "]" must be the last character, and "[]" is too short, so a header always has
        // a name and that name has no "]" in it.
        if (t.size() > 2 && t.front() == '[' && t.find(']') == t.size() - 1) {
            // Pairs are collected until the next header or the end of the text and stored in one
            // go. A header with no pairs after it therefore creates no section.
            if (!pending.empty()) store();
            else if (s == -1) s = 0;
            name = t.substr(1, t.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c". The untrimmed
        // line is used, which keeps blanks around key and value. Pairs before the first header
        // have no section to go to and are handled like comments.
        if (eq != std::string::npos && eq >= 1 && !name.empty() && line[0] != CommentChar) {
            pending.emplace_back(line.substr(0, eq), line.substr(eq + 1));
            k = int32_t(pending.size() - 1);
            continue;
        }
        if (KeepComments) {
            const size_t r = size_t(s + 1), c = size_t(k + 1);
            if (CommentStore.size() <= r) CommentStore.resize(r + 1);
            if (CommentStore[r].size() <= c) CommentStore[r].resize(c + 1);
            std::string& cellText = CommentStore[r][c];
            // Several comment lines at one place share a cell, joined so that GetText writes them
            // as separate lines again.
            if (!cellText.empty()) cellText += CRLF;
            cellText += line;
        }
    }
    // No header follows the last section, so its pairs are stored here.
    if (!pending.empty()) store();
    return true;
}
