/*
 * Implements plain list and table containers over public vectors, plus a hash map from strings to
 * integers. Lookups in the lists scan from the front, so the first match wins, and report a
 * missing entry as -1; the methods that update or read by key build on these scans. Adding to a
 * key/value list does not check for duplicates, so a key may occur several times. The hash map
 * keeps keys and values in two parallel vectors in order of insertion, with a separate slot array
 * pointing into them. Its probing relies on a power-of-two slot count and on free slots remaining.
 */
#include "ZelArrayObjects.h"

#include <algorithm>

#include "ZelArrayObjects_Utf8.h"
#include "ZelHashTables.h"

// ---------------------------------------------------------------- TIntArrayObj

void TIntArrayObj::SetMaxValue(int32_t Position, int32_t Value) {
  // A negative position is ignored, while one past the end grows the list. The gap is filled with
  // 0, which counts as "not yet set": setting position 3 of an empty list leaves positions 0 to 2
  // unset.
  if (Position < 0) return;
  if (static_cast<size_t>(Position) >= Items.size()) Items.resize(static_cast<size_t>(Position) + 1, 0);
  int32_t& v = Items[static_cast<size_t>(Position)];
  if (v == 0 || Value > v) v = Value;
}

int32_t TIntArrayObj::Add(int32_t Value) {
  Items.push_back(Value);
  return Count() - 1;
}

int64_t TIntArrayObj::Sum() const {
  int64_t s = 0;
  for (int32_t v : Items) s += v;
  return s;
}

// ---------------------------------------------------------------- TStrArrayObj

void TStrArrayObj::AddCharacters(std::string_view Text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Text.data());
  const unsigned char* e = p + Text.size();
  std::string ch;
  while (p < e) {
    uint32_t cp;
    p += DecodeUTF8At(p, e, cp);
    // A code point 0 ends the text; whatever follows it is not added.
    if (cp == 0) break;
    ch.clear();
    AppendUTF8(ch, cp);
    if (IsCombiningMarkCp(cp) && !Items.empty())
      Items.back() += ch;
    else
      Items.push_back(ch);
  }
}

int32_t TStrArrayObj::Add(const std::string& Text) {
  Items.push_back(Text);
  return Count() - 1;
}

int32_t TStrArrayObj::IndexOf(const std::string& Text, bool IgnoreCase) const {
  if (!IgnoreCase) {
    for (size_t i = 0; i < Items.size(); ++i)
      if (Items[i] == Text) return static_cast<int32_t>(i);
    return -1;
  }
  // Both sides are converted to upper case; the searched text is converted once, the items anew on
  // each call.
  std::string key = UpperUTF8(Text);
  for (size_t i = 0; i < Items.size(); ++i)
    if (UpperUTF8(Items[i]) == key) return static_cast<int32_t>(i);
  return -1;
}

// ---------------------------------------------------------------- TKeyValueArrayObj

int32_t TKeyValueArrayObj::Add(const std::string& Key, const std::string& Value) {
  Items.push_back({Key, Value});
  return Count() - 1;
}

int32_t TKeyValueArrayObj::AddInt(const std::string& Key, int32_t Value) {
  return Add(Key, std::to_string(Value));
}

void TKeyValueArrayObj::AddAll(const TKeyValueArrayObj& Other) {
  // Inserting a vector's own range into itself is not allowed, since growing it invalidates the
  // source iterators. The copy makes appending a list to itself double it properly.
  if (&Other == this) {
    TKeyValueArrayObjItems copy = Items;
    Items.insert(Items.end(), copy.begin(), copy.end());
    return;
  }
  Items.insert(Items.end(), Other.Items.begin(), Other.Items.end());
}

// Only the first item with this key is changed; later duplicates keep their values. The result is
// the position of the changed or added item.
int32_t TKeyValueArrayObj::AddOrSet(const std::string& Key, const std::string& Value) {
  int32_t i = IndexOfKey(Key);
  if (i < 0) return Add(Key, Value);
  Items[static_cast<size_t>(i)].Value = Value;
  return i;
}

// When a key matches in another case, the stored spelling of the key stays and only the value is
// replaced.
int32_t TKeyValueArrayObj::AddOrSetIgnoreCase(const std::string& Key, const std::string& Value) {
  int32_t i = IndexOfKeyIgnoreCase(Key);
  if (i < 0) return Add(Key, Value);
  Items[static_cast<size_t>(i)].Value = Value;
  return i;
}

int32_t TKeyValueArrayObj::AppendToValue(const std::string& Key, const std::string& Text) {
  int32_t i = IndexOfKey(Key);
  if (i < 0) return Add(Key, Text);
  Items[static_cast<size_t>(i)].Value += Text;
  return i;
}

// Unlike AddOrSet, a missing key is not added: the list stays as it is and the result is -1.
int32_t TKeyValueArrayObj::SetValue(const std::string& Key, const std::string& Value) {
  int32_t i = IndexOfKey(Key);
  if (i >= 0) Items[static_cast<size_t>(i)].Value = Value;
  return i;
}

std::string TKeyValueArrayObj::GetValue(const std::string& Key, const std::string& Default) const {
  int32_t i = IndexOfKey(Key);
  return i < 0 ? Default : Items[static_cast<size_t>(i)].Value;
}

// Value is written in both cases, so a caller that ignores the result still gets Default for a
// missing key.
bool TKeyValueArrayObj::TryGetValue(const std::string& Key, std::string& Value,
                                    const std::string& Default) const {
  int32_t i = IndexOfKey(Key);
  if (i < 0) {
    Value = Default;
    return false;
  }
  Value = Items[static_cast<size_t>(i)].Value;
  return true;
}

bool TKeyValueArrayObj::TryGetValueIgnoreCase(const std::string& Key, std::string& Value,
                                              const std::string& Default) const {
  int32_t i = IndexOfKeyIgnoreCase(Key);
  if (i < 0) {
    Value = Default;
    return false;
  }
  Value = Items[static_cast<size_t>(i)].Value;
  return true;
}

std::string TKeyValueArrayObj::GetValueAt(int32_t Position) const {
  if (Position < 0 || Position >= Count()) return {};
  return Items[static_cast<size_t>(Position)].Value;
}

std::string TKeyValueArrayObj::GetKey(int32_t Position) const {
  if (Position < 0 || Position >= Count()) return {};
  return Items[static_cast<size_t>(Position)].Key;
}

std::string TKeyValueArrayObj::GetKeyOfValue(const std::string& Value,
                                             const std::string& Default) const {
  for (const auto& it : Items)
    if (it.Value == Value) return it.Key;
  return Default;
}

int32_t TKeyValueArrayObj::IndexOfKey(const std::string& Key) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Key == Key) return static_cast<int32_t>(i);
  return -1;
}

int32_t TKeyValueArrayObj::IndexOfKeyIgnoreCase(const std::string& Key) const {
  std::string k = LowerUTF8(Key);
  for (size_t i = 0; i < Items.size(); ++i)
    if (LowerUTF8(Items[i].Key) == k) return static_cast<int32_t>(i);
  return -1;
}

bool TKeyValueArrayObj::ContainsKey(const std::string& Key) const { return IndexOfKey(Key) >= 0; }

bool TKeyValueArrayObj::ContainsPair(const std::string& Key, const std::string& Value) const {
  for (const auto& it : Items)
    if (it.Key == Key && it.Value == Value) return true;
  return false;
}

namespace {
// Strips bytes below 33, that is spaces and control characters, from both ends. The cast to
// unsigned matters: where char is signed, the bytes of non-ASCII UTF-8 characters would be
// negative and be trimmed too.
std::string TrimControl(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) < 33) --e;
  return std::string(S.substr(b, e - b));
}
}  // namespace

// Walks the text once and appends to the items already there. For a="1" b='x' the equals sign at 1
// fixes the name "a", the quotes at 2 and 4 enclose "1", and the next name is then read from
// position 5, giving " b", trimmed to "b". Inside one kind of quote, the other kind and equals
// signs are ordinary characters.
void TKeyValueArrayObj::LoadFromAttributeText(std::string_view Text) {
  bool inDouble = false, inSingle = false;
  bool nameStartSet = true;
  size_t nameStart = 0;   // 0-based
  size_t valueStart = 0;  // 0-based
  std::string name;
  for (size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    if (c == '"' && !inSingle) {
      if (!inDouble) {
        valueStart = i + 1;
        inDouble = true;
      } else {
        Add(name, std::string(Text.substr(valueStart, i - valueStart)));
        nameStart = i + 1;
        nameStartSet = true;
        inDouble = false;
      }
    } else if (c == '\'' && !inDouble) {
      if (!inSingle) {
        valueStart = i + 1;
        inSingle = true;
      } else {
        Add(name, std::string(Text.substr(valueStart, i - valueStart)));
        nameStart = i + 1;
        nameStartSet = true;
        inSingle = false;
      }
    } else if (c == '=' && !inDouble && !inSingle && nameStartSet) {
      name = TrimControl(Text.substr(nameStart, i - nameStart));
      // Further equals signs are ignored until a quoted value has been closed, so the name stays
      // as first read.
      nameStartSet = false;
    }
  }
  // A quote left open at the end takes the rest of the text as its value.
  if (inDouble || inSingle) Add(name, std::string(Text.substr(valueStart)));
}

std::string TKeyValueArrayObj::GetAttributeText() const {
  std::string out;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) out += ' ';
    out += Items[i].Key;
    out += "=\"";
    out += Items[i].Value;
    out += '"';
  }
  return out;
}

// ---------------------------------------------------------------- TKeyStrArrayArrayObj

int32_t TKeyStrArrayArrayObj::AddKey(const std::string& Key) {
  // An existing key is reused, so adding through here keeps keys unique.
  int32_t i = IndexOfKey(Key);
  if (i >= 0) return i;
  Entries.push_back({Key, {}});
  return Count() - 1;
}

int32_t TKeyStrArrayArrayObj::AddValues(const std::string& Key, const TStrArray& Values) {
  int32_t i = AddKey(Key);
  auto& v = Entries[static_cast<size_t>(i)].Values;
  // True when the caller passes the key's own list; it is copied first because inserting a
  // vector's range into itself is not allowed.
  if (&v == &Values) {
    TStrArray copy = Values;
    v.insert(v.end(), copy.begin(), copy.end());
  } else {
    v.insert(v.end(), Values.begin(), Values.end());
  }
  return i;
}

int32_t TKeyStrArrayArrayObj::IndexOfKey(const std::string& Key) const {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Key == Key) return static_cast<int32_t>(i);
  return -1;
}

int32_t TKeyStrArrayArrayObj::ValueCount(int32_t Position) const {
  if (Position < 0 || Position >= Count()) return 0;
  return static_cast<int32_t>(Entries[static_cast<size_t>(Position)].Values.size());
}

const std::string& TKeyStrArrayArrayObj::GetValue(int32_t Position, int32_t ValuePosition) const {
  // Uses at(), so an invalid position throws std::out_of_range. A negative one becomes a huge
  // unsigned number and throws as well.
  return Entries.at(static_cast<size_t>(Position)).Values.at(static_cast<size_t>(ValuePosition));
}

// ---------------------------------------------------------------- TStrArray2DObj

void TStrArray2DObj::EnsureCell(int32_t Row, int32_t Column) {
  if (Row < 0 || Column < 0) return;
  size_t r = static_cast<size_t>(Row), c = static_cast<size_t>(Column);
  if (Rows.size() <= r) Rows.resize(r + 1);
  // With the flag set, every row gets at least Column + 1 cells; otherwise only the requested one
  // does. On an empty table, cell (2, 3) gives three rows of four cells, or two empty rows and one
  // of four. Longer rows are never cut.
  if (ExpandLinesToSameLength) {
    for (auto& row : Rows)
      if (row.size() <= c) row.resize(c + 1);
  } else if (Rows[r].size() <= c) {
    Rows[r].resize(c + 1);
  }
}

int32_t TStrArray2DObj::CountNonEmpty() const {
  int64_t n = 0;
  for (const auto& row : Rows)
    for (const auto& cell : row)
      if (!cell.empty()) ++n;
  // Counted in 64 bits and capped, so the conversion to 32 bits cannot wrap.
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

// ---------------------------------------------------------------- TArrayObjHashTable

TArrayObjHashTable::TArrayObjHashTable(int32_t BucketCount) {
  // The slot count must be a power of two because Find uses size - 1 as a bit mask. The request is
  // clamped to 1 through 2^22 and doubled to leave half the slots free: 100 asks for 200 and gets
  // 256, while 0 gets the minimum of 16.
  size_t n = 16;
  while (n < static_cast<size_t>(std::clamp(BucketCount, 1, 1 << 22)) * 2) n <<= 1;
  FSlots.assign(n, TSlot{0, -1});
}

// Linear probing from the hash's home slot, wrapping at the end. The loop ends because Put never
// lets more than half the slots fill. A hit returns the slot; a miss returns the free slot i
// encoded as -i - 1, so that slot 0 (-1) also reads as a miss and slot 5 gives -6.
int64_t TArrayObjHashTable::Find(std::string_view Key, uint32_t Hash) const {
  size_t mask = FSlots.size() - 1;
  size_t i = Hash & mask;
  while (FSlots[i].Entry >= 0) {
    if (FSlots[i].Hash == Hash && FKeys[static_cast<size_t>(FSlots[i].Entry)] == Key)
      return static_cast<int64_t>(i);
    i = (i + 1) & mask;
  }
  return -static_cast<int64_t>(i) - 1;
}

void TArrayObjHashTable::Grow() {
  std::vector<TSlot> old;
  old.swap(FSlots);
  FSlots.assign(old.size() * 2, TSlot{0, -1});
  size_t mask = FSlots.size() - 1;
  // Slots are placed again by their stored hashes, since the mask has changed. Keys are already
  // distinct, so none are compared, and entry numbers stay valid because the key and value vectors
  // do not move.
  for (const TSlot& s : old) {
    if (s.Entry < 0) continue;
    size_t i = s.Hash & mask;
    while (FSlots[i].Entry >= 0) i = (i + 1) & mask;
    FSlots[i] = s;
  }
}

void TArrayObjHashTable::Put(std::string_view Key, int32_t Value) {
  uint32_t h = MurmurHash2(Key);
  int64_t f = Find(Key, h);
  if (f >= 0) {
    FValues[static_cast<size_t>(FSlots[static_cast<size_t>(f)].Entry)] = Value;
    return;
  }
  // Keeps the table at most half full, counting the new key: with 16 slots the eighth key still
  // fits (16 > 16 is false), while the ninth doubles the table. Growing moves the slots, so the
  // free slot must be looked up again.
  if ((FKeys.size() + 1) * 2 > FSlots.size()) {
    Grow();
    f = Find(Key, h);
  }
  size_t slot = static_cast<size_t>(-f - 1);
  // The entry number is taken before the key is appended, so it is the index the key and its value
  // are about to get; both vectors must grow together.
  FSlots[slot] = TSlot{h, static_cast<int32_t>(FKeys.size())};
  FKeys.emplace_back(Key);
  FValues.push_back(Value);
}

int32_t TArrayObjHashTable::Get(std::string_view Key, int32_t Default) const {
  int64_t f = Find(Key, MurmurHash2(Key));
  if (f < 0) return Default;
  return FValues[static_cast<size_t>(FSlots[static_cast<size_t>(f)].Entry)];
}

void TArrayObjHashTable::Clear() {
  // The slots must be emptied along with the vectors they index. Their number is kept, so a
  // refilled table need not grow again up to its former size.
  std::fill(FSlots.begin(), FSlots.end(), TSlot{0, -1});
  FKeys.clear();
  FValues.clear();
}
