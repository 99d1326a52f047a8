#include "ZelArrayObjects.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

std::vector<std::pair<int32_t, std::string>> ItemsOf(const TIntStrArrayObj& l) {
  std::vector<std::pair<int32_t, std::string>> out;
  for (int32_t i = 0; i < l.Count(); ++i) out.emplace_back(l.GetInt(i), l.GetStr(i));
  return out;
}

using Items = std::vector<std::pair<int32_t, std::string>>;

// ---------------------------------------------------------------- small containers

TEST(IntArrayObjTest, SetMaxValueKeepsColumnMaxima) {
  TIntArrayObj a;
  a.SetMaxValue(3, 5);
  EXPECT_EQ(a.Items, (TIntArray{0, 0, 0, 5}));
  a.SetMaxValue(3, 2);
  EXPECT_EQ(a.Items[3], 5);
  a.SetMaxValue(0, -4);
  EXPECT_EQ(a.Items[0], -4);
  a.SetMaxValue(-1, 9);
  EXPECT_EQ(a.Count(), 4);
}

TEST(IntArrayObjTest, SumDoesNotWrap) {
  TIntArrayObj a;
  a.Add(2147483647);
  a.Add(1);
  EXPECT_EQ(a.Sum(), 2147483648LL);
}

TEST(StrArrayObjTest, AddCharactersJoinsCombiningMarks) {
  TStrArrayObj l;
  l.AddCharacters("e\xCC\x81x");
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Items[0].size(), 3u);
  EXPECT_EQ(l.Items[1], "x");

  TStrArrayObj empty;
  empty.AddCharacters("\xCC\x81" "a");
  EXPECT_EQ(empty.Items, (TStrArray{"\xCC\x81", "a"}));

  TStrArrayObj filled;
  filled.Items = {"q"};
  filled.AddCharacters("\xCC\x81" "a");
  EXPECT_EQ(filled.Items, (TStrArray{"q\xCC\x81", "a"}));
}

TEST(StrArrayObjTest, AddCharactersStrayBytesAndNul) {
  TStrArrayObj l;
  l.AddCharacters(std::string("\xE9" "a\0b", 4));
  EXPECT_EQ(l.Items, (TStrArray{"\xC3\xA9", "a"}));
}

TEST(StrArrayObjTest, IndexOfWithAndWithoutCase) {
  TStrArrayObj l;
  l.Items = {"abc", "Äpfel"};
  EXPECT_EQ(l.IndexOf("äpfel", false), -1);
  EXPECT_EQ(l.IndexOf("äpfel", true), 1);
  EXPECT_EQ(l.IndexOf("ABC", true), 0);
}

TEST(KeyValueArrayObjTest, AttributeTextEdgeCases) {
  struct Case {
    const char* Text;
    std::vector<std::pair<std::string, std::string>> Pairs;
  };
  const Case cases[] = {
      {"a='1' b = 'x y'", {{"a", "1"}, {"b", "x y"}}},
      {"a='say \"hi\"' b=\"it's\"", {{"a", "say \"hi\""}, {"b", "it's"}}},
      {"a='1' '2'", {{"a", "1"}, {"a", "2"}}},
      {"'2'", {{"", "2"}}},
      {"a=1 b='2'", {{"a", "2"}}},
      {"a='xyz", {{"a", "xyz"}}},
  };
  for (const auto& c : cases) {
    TKeyValueArrayObj kv;
    kv.LoadFromAttributeText(c.Text);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& it : kv.Items) got.emplace_back(it.Key, it.Value);
    EXPECT_EQ(got, c.Pairs) << c.Text;
  }
}

TEST(KeyValueArrayObjTest, GetAttributeTextAndLookups) {
  TKeyValueArrayObj kv;
  EXPECT_EQ(kv.GetAttributeText(), "");
  EXPECT_FALSE(kv.ContainsPair("a", "1"));
  kv.Add("a", "1");
  kv.Add("b", "2");
  EXPECT_EQ(kv.GetAttributeText(), "a=\"1\" b=\"2\"");
  EXPECT_EQ(kv.GetAttributeText().size(), 11u);
  kv.Add("c", "1");
  EXPECT_EQ(kv.GetKeyOfValue("1", "none"), "a");
  EXPECT_EQ(kv.GetKeyOfValue("9", "none"), "none");
  EXPECT_EQ(kv.SetValue("zz", "x"), -1);
  EXPECT_EQ(kv.Count(), 3);
  EXPECT_EQ(kv.AppendToValue("a", "x"), 0);
  EXPECT_EQ(kv.GetValue("a", ""), "1x");
  EXPECT_EQ(kv.AppendToValue("d", "y"), 3);
  std::string v = "untouched";
  EXPECT_FALSE(kv.TryGetValue("q", v, "def"));
  EXPECT_EQ(v, "def");
  EXPECT_EQ(kv.GetKey(7), "");
  EXPECT_EQ(kv.GetValueAt(-1), "");
}

TEST(KeyValueArrayObjTest, AddOrSetIgnoreCaseKeepsKey) {
  TKeyValueArrayObj kv;
  kv.Add("NAME", "old");
  EXPECT_EQ(kv.AddOrSetIgnoreCase("Name", "new"), 0);
  EXPECT_EQ(kv.Items[0].Key, "NAME");
  EXPECT_EQ(kv.Items[0].Value, "new");
  EXPECT_EQ(kv.AddOrSet("Name", "x"), 1);  // case-sensitive: appended
  std::string v;
  EXPECT_TRUE(kv.TryGetValueIgnoreCase("name", v, ""));
  EXPECT_EQ(v, "new");
}

TEST(KeyStrArrayArrayObjTest, KeysAndValues) {
  TKeyStrArrayArrayObj k;
  EXPECT_EQ(k.AddValues("A", {"B", "C"}), 0);
  EXPECT_EQ(k.AddValues("E", {"B"}), 1);
  EXPECT_EQ(k.AddValues("A", {"B"}), 0);
  EXPECT_EQ(k.ValueCount(0), 3);
  EXPECT_EQ(k.GetValue(0, 2), "B");
  EXPECT_EQ(k.ValueCount(5), 0);
  EXPECT_EQ(k.IndexOfKey("E"), 1);
  EXPECT_EQ(k.IndexOfKey("e"), -1);
  k.Clear();
  EXPECT_EQ(k.Count(), 0);
}

TEST(StrArray2DObjTest, EnsureCellExpandsAsConfigured) {
  TStrArray2DObj t;
  t.EnsureCell(2, 3);
  ASSERT_EQ(t.LineCount(), 3);
  for (const auto& r : t.Rows) EXPECT_EQ(r.size(), 4u);

  TStrArray2DObj u;
  u.ExpandLinesToSameLength = false;
  u.EnsureCell(2, 3);
  EXPECT_EQ(u.Rows[0].size(), 0u);
  EXPECT_EQ(u.Rows[1].size(), 0u);
  EXPECT_EQ(u.Rows[2].size(), 4u);
  u.Rows[2][1] = "x";
  EXPECT_EQ(u.CountNonEmpty(), 1);
  u.EnsureCell(-1, 0);
  EXPECT_EQ(u.LineCount(), 3);
}

TEST(ArrayObjHashTableTest, PutGetClear) {
  TArrayObjHashTable h(3);
  for (int i = 0; i < 1000; ++i) h.Put("w" + std::to_string(i), i);
  h.Put("w7", 70);
  EXPECT_EQ(h.Count(), 1000);
  EXPECT_EQ(h.Get("w7", -1), 70);
  EXPECT_EQ(h.Get("w999", -1), 999);
  EXPECT_EQ(h.Get("nope", -1), -1);
  h.Clear();
  EXPECT_EQ(h.Get("w7", -1), -1);
  h.Put("a", 1);
  EXPECT_EQ(h.Get("a", 0), 1);
}

// ---------------------------------------------------------------- counted string list

TEST(IntStrArrayObjTest, EmptyListLookups) {
  for (int buckets : {0, 521}) {
    TIntStrArrayObj l(buckets);
    EXPECT_EQ(l.IndexOf("x"), -1);
    EXPECT_EQ(l.GetIntByStr("x", 77), 77);
    EXPECT_EQ(l.GetInt(0), 0);
    EXPECT_EQ(l.GetStr(-1), "");
    EXPECT_EQ(l.GetIntAsStr(3), "");
    EXPECT_EQ(l.Sum(), 0);
  }
}

TEST(IntStrArrayObjTest, DuplicateTextFirstOrLastByKind) {
  TIntStrArrayObj plain, hashed(7);
  for (TIntStrArrayObj* l : {&plain, &hashed}) {
    l->Add(1, "a");
    l->Add(2, "b");
    l->Add(3, "a");
  }
  EXPECT_EQ(plain.IndexOf("a"), 0);
  EXPECT_EQ(hashed.IndexOf("a"), 2);
  // The same holds when the list without index is long enough to build one.
  TIntStrArrayObj longPlain, longHashed(7);
  for (int i = 0; i < 100; ++i) {
    longPlain.Add(i, "t" + std::to_string(i % 40));
    longHashed.Add(i, "t" + std::to_string(i % 40));
  }
  EXPECT_EQ(longPlain.IndexOf("t3"), 3);
  EXPECT_EQ(longHashed.IndexOf("t3"), 83);
}

TEST(IntStrArrayObjTest, AddOrIncrementAfterSortUsesNewPosition) {
  TIntStrArrayObj l(521);
  l.AddOrIncrement("a", 1);
  l.AddOrIncrement("b", 5);
  l.AddOrIncrement("c", 3);
  l.SortByIntDesc();
  EXPECT_EQ(ItemsOf(l), (Items{{5, "b"}, {3, "c"}, {1, "a"}}));
  l.AddOrIncrement("a", 10);
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(ItemsOf(l), (Items{{5, "b"}, {3, "c"}, {11, "a"}}));
}

TEST(IntStrArrayObjTest, KeepContainingKeepsIndexValid) {
  TIntStrArrayObj l(521);
  for (const char* s : {"apple", "pear", "grape", "plum"}) l.Add(1, s);
  ASSERT_TRUE(l.KeepContaining("ap", true, false));
  EXPECT_EQ(ItemsOf(l), (Items{{1, "apple"}, {1, "grape"}}));
  EXPECT_EQ(l.IndexOf("pear"), -1);
  EXPECT_EQ(l.IndexOf("grape"), 1);
}

TEST(IntStrArrayObjTest, IncrementAndInsertBeyondEnd) {
  TIntStrArrayObj l;
  l.Add(1, "a");
  l.IncrementAt(l.Count() + 2, 5);
  EXPECT_EQ(ItemsOf(l), (Items{{1, "a"}, {0, ""}, {0, ""}, {5, ""}}));
  l.IncrementAt(-1, 5);
  l.InsertAt(-1, 5, "z");
  l.Delete(-1);
  l.Delete(99);
  EXPECT_EQ(l.Count(), 4);

  TIntStrArrayObj m(5);
  m.Add(1, "a");
  m.Add(2, "b");
  m.Add(3, "c");
  m.InsertAt(0, 7, "x");
  EXPECT_EQ(ItemsOf(m), (Items{{7, "x"}, {1, "a"}, {2, "b"}, {3, "c"}}));
  EXPECT_EQ(m.IndexOf("c"), 3);
}

TEST(IntStrArrayObjTest, CountsSaturateAndSumIs64Bit) {
  TIntStrArrayObj l;
  l.Add(2147483647, "a");
  l.Add(1, "b");
  EXPECT_EQ(l.Sum(), 2147483648LL);
  l.AddOrIncrement("a", 5);
  EXPECT_EQ(l.GetInt(0), 2147483647);
}

TEST(IntStrArrayObjTest, DeleteShorterThanCountsCharacters) {
  TIntStrArrayObj l;
  l.Add(1, "e\xCC\x81");
  l.Add(1, "ab");
  l.Add(1, "x");
  l.DeleteShorterThan(2);
  EXPECT_EQ(ItemsOf(l), (Items{{1, "ab"}}));
}

TEST(IntStrArrayObjTest, DeleteBelowKeepsOrder) {
  TIntStrArrayObj l(3);
  l.Add(3, "a");
  l.Add(0, "b");
  l.Add(5, "c");
  l.Add(1, "d");
  l.DeleteBelow(2);
  EXPECT_EQ(ItemsOf(l), (Items{{3, "a"}, {5, "c"}}));
  EXPECT_EQ(l.IndexOf("c"), 1);
}

TEST(IntStrArrayObjTest, PlainFilters) {
  struct Case {
    const char* Name;
    int Kind;  // 0 starting, 1 ending, 2 containing
    const char* Text;
    bool CaseSensitive;
    std::vector<std::string> Input, Kept;
  };
  const Case cases[] = {
      {"ending ing", 1, "ing", true, {"sing", "in", "ingot"}, {"sing"}},
      {"starting ci", 0, "ap", false, {"Apple", "grape", "ap"}, {"Apple", "ap"}},
      {"starting cs", 0, "ap", true, {"Apple", "grape", "ap"}, {"ap"}},
      {"containing ci umlaut", 2, "ä", false, {"ÄRGER", "haar", "bär"}, {"ÄRGER", "bär"}},
      {"empty removes all", 2, "", true, {"a", "b"}, {}},
  };
  for (const auto& c : cases) {
    TIntStrArrayObj l(11);
    for (const auto& s : c.Input) l.Add(1, s);
    bool ok = c.Kind == 0   ? l.KeepStartingWith(c.Text, c.CaseSensitive, false)
              : c.Kind == 1 ? l.KeepEndingWith(c.Text, c.CaseSensitive, false)
                            : l.KeepContaining(c.Text, c.CaseSensitive, false);
    EXPECT_TRUE(ok) << c.Name;
    std::vector<std::string> got;
    for (const auto& it : l.Items()) got.emplace_back(it.Str);
    EXPECT_EQ(got, c.Kept) << c.Name;
  }
}

TEST(IntStrArrayObjTest, RegexFilters) {
  auto make = [] {
    TIntStrArrayObj l(11);
    for (const char* s : {"Apfel", "apfel", "Banane", "Kirsche", "ab1"}) l.Add(1, s);
    return l;
  };
  auto strs = [](const TIntStrArrayObj& l) {
    std::vector<std::string> v;
    for (const auto& it : l.Items()) v.emplace_back(it.Str);
    return v;
  };
  TIntStrArrayObj a = make();
  ASSERT_TRUE(a.KeepStartingWith("^A", true, true));
  EXPECT_EQ(strs(a), (std::vector<std::string>{"Apfel"}));
  TIntStrArrayObj b = make();
  ASSERT_TRUE(b.KeepStartingWith("^A", false, true));
  EXPECT_EQ(strs(b), (std::vector<std::string>{"Apfel", "apfel", "ab1"}));
  // \d keeps its meaning in case-insensitive mode (no upper-casing of the pattern).
  TIntStrArrayObj c = make();
  ASSERT_TRUE(c.KeepEndingWith("\\d", false, true));
  EXPECT_EQ(strs(c), (std::vector<std::string>{"ab1"}));
  TIntStrArrayObj d = make();
  ASSERT_TRUE(d.KeepContaining("n+e", true, true));
  EXPECT_EQ(strs(d), (std::vector<std::string>{"Banane"}));
  // Start means a match that begins at the first byte.
  TIntStrArrayObj e = make();
  ASSERT_TRUE(e.KeepStartingWith("p", true, true));
  EXPECT_TRUE(strs(e).empty());
}

TEST(IntStrArrayObjTest, InvalidRegexReportsAndKeepsList) {
  TIntStrArrayObj l(11);
  l.Add(1, "a");
  std::string err;
  EXPECT_FALSE(l.KeepContaining("(", true, true, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(l.Count(), 1);
}

TEST(IntStrArrayObjTest, SortsByUpperCaseBytes) {
  TIntStrArrayObj l(3);
  for (const char* s : {"ä", "ABC", "z", "AB"}) l.Add(1, s);
  l.SortByStrAsc();
  std::vector<std::string> got;
  for (const auto& it : l.Items()) got.emplace_back(it.Str);
  EXPECT_EQ(got, (std::vector<std::string>{"AB", "ABC", "z", "ä"}));
  l.SortByStrDesc();
  EXPECT_EQ(l.GetStr(0), "ä");
  EXPECT_EQ(l.IndexOf("z"), 1);
  l.SortByIntAsc();
  EXPECT_EQ(l.Count(), 4);

  TIntStrArrayObj n;
  n.Add(2, "x");
  n.Add(9, "y");
  n.Add(-1, "z");
  n.SortByIntAsc();
  EXPECT_EQ(ItemsOf(n), (Items{{-1, "z"}, {2, "x"}, {9, "y"}}));
  n.SortByIntDesc();
  EXPECT_EQ(ItemsOf(n), (Items{{9, "y"}, {2, "x"}, {-1, "z"}}));
}

TEST(IntStrArrayObjTest, MergeAddMissingAndAddStrArrayObj) {
  TIntStrArrayObj a, b(5);
  a.Add(1, "x");
  a.Add(2, "y");
  b.Add(5, "y");
  b.Add(7, "z");
  a.Merge(b);
  EXPECT_EQ(ItemsOf(a), (Items{{1, "x"}, {7, "y"}, {7, "z"}}));
  a.Merge(a);
  EXPECT_EQ(ItemsOf(a), (Items{{2, "x"}, {14, "y"}, {14, "z"}}));

  TStrArrayObj s;
  s.Items = {"x", "w", "w"};
  a.AddMissing(0, s);
  EXPECT_EQ(ItemsOf(a), (Items{{2, "x"}, {14, "y"}, {14, "z"}, {0, "w"}}));
  a.AddStrArrayObj(3, s);
  EXPECT_EQ(a.Count(), 7);
  a.AddIfNew(1, "x");
  EXPECT_EQ(a.Count(), 7);
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.IndexOf("x"), -1);
}

// Random operation sequences: after each step every lookup must agree with a
// plain scan (last occurrence for a hashed list, first for a list without index).
// Items added from the list's own texts, a list merged into itself, and a list that
// lost most of its items keep every text as it was.
TEST(IntStrArrayObjTest, ItemTextsSurviveGrowthSelfCopiesAndRemovals) {
  for (int hashed = 0; hashed < 2; ++hashed) {
    TIntStrArrayObj l(hashed ? 7 : 0);
    std::vector<std::pair<int32_t, std::string>> model;
    l.Add(0, "Anfang");
    model.emplace_back(0, "Anfang");
    for (int32_t i = 1; i < 3000; ++i) {
      // The text to add lies in the list's own store, which grows while it is added.
      const std::string_view from = l.Item(static_cast<size_t>(i / 2)).Str;
      std::string want(from);
      if (i % 3 == 0) {
        want += std::string(static_cast<size_t>(i % 50), static_cast<char>('a' + i % 26));
        l.Add(i, want);
      } else {
        l.Add(i, from);
      }
      model.emplace_back(i, want);
    }
    ASSERT_EQ(ItemsOf(l), model);
    TIntStrArrayObj copy = l;
    copy.Merge(copy);
    ASSERT_EQ(copy.Count(), l.Count());  // every text is there already: only numbers grow
    ASSERT_EQ(copy.Sum(), 2 * l.Sum());
    l.DeleteBelow(2900);  // most texts go; the store keeps the rest only
    std::erase_if(model, [](auto& x) { return x.first < 2900; });
    ASSERT_EQ(ItemsOf(l), model);
    for (size_t k = 0; k < model.size(); ++k) EXPECT_GE(l.IndexOf(model[k].second), 0) << model[k].second;
    l.SortByStrAsc();
    std::stable_sort(model.begin(), model.end(), [](auto& a, auto& b) { return a.second < b.second; });
    l.Add(7, model.front().second);
    model.emplace_back(7, model.front().second);
    EXPECT_EQ(ItemsOf(l), model);
  }
}

TEST(IntStrArrayObjTest, PropertyIndexAgreesWithPlainScan) {
  std::mt19937 rng(12345);
  for (int hashed = 0; hashed < 2; ++hashed) {
    TIntStrArrayObj l(hashed ? 3 : 0);
    std::vector<std::pair<int32_t, std::string>> model;
    // Every fifth word is long, so that removed items leave enough text behind for
    // the list to drop it from its store.
    auto named = [](int N) { return "w" + std::to_string(N) + (N % 5 == 0 ? std::string(300, 'x') : ""); };
    auto word = [&] { return named(static_cast<int>(rng() % 60)); };
    auto scan = [&](const std::string& s) {
      int r = -1;
      for (size_t i = 0; i < model.size(); ++i)
        if (model[i].second == s) {
          r = static_cast<int>(i);
          if (!hashed) break;
        }
      return r;
    };
    for (int step = 0; step < 4000; ++step) {
      int op = static_cast<int>(rng() % 12);
      std::string w = word();
      switch (op) {
        case 0:
        case 1:
        case 2: {
          int32_t amt = static_cast<int32_t>(rng() % 5);
          l.AddOrIncrement(w, amt);
          int f = scan(w);
          if (f >= 0) model[static_cast<size_t>(f)].first += amt;
          else model.emplace_back(amt, w);
          break;
        }
        case 3:
          l.Add(1, w);
          model.emplace_back(1, w);
          break;
        case 4: {
          int p = model.empty() ? 0 : static_cast<int>(rng() % model.size());
          l.Delete(p);
          if (p < static_cast<int>(model.size())) model.erase(model.begin() + p);
          break;
        }
        case 5: {
          int p = static_cast<int>(rng() % (model.size() + 3));
          l.InsertAt(p, 2, w);
          if (p < static_cast<int>(model.size())) {
            model.insert(model.begin() + p, {2, w});
          } else {
            while (static_cast<int>(model.size()) < p) model.emplace_back(0, "");
            model.emplace_back(2, w);
          }
          break;
        }
        case 6:
          if (model.size() >= 2) {
            int i = static_cast<int>(rng() % model.size()), j = static_cast<int>(rng() % model.size());
            l.Swap(i, j);
            std::swap(model[static_cast<size_t>(i)], model[static_cast<size_t>(j)]);
          }
          break;
        case 7: {
          // Equal counts keep the order in which their items were added (swaps and
          // insertions in between notwithstanding).
          std::vector<std::pair<uint32_t, std::pair<int32_t, std::string>>> ranked;
          for (size_t k = 0; k < model.size(); ++k) ranked.emplace_back(l.Items()[k].Rank, model[k]);
          std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) {
            return a.second.first != b.second.first ? a.second.first > b.second.first : a.first < b.first;
          });
          l.SortByIntDesc();
          model.clear();
          for (auto& r : ranked) model.push_back(r.second);
          break;
        }
        case 8: {
          int32_t m = static_cast<int32_t>(rng() % 3);
          l.DeleteBelow(m);
          std::erase_if(model, [m](auto& x) { return x.first < m; });
          break;
        }
        case 9: {
          std::string t = std::to_string(rng() % 10);
          l.KeepContaining(t, true, false);
          std::erase_if(model, [&](auto& x) { return x.second.find(t) == std::string::npos; });
          if (model.size() < 5) {  // refill now and then
            for (int k = 0; k < 30; ++k) {
              std::string v = word();
              l.Add(1, v);
              model.emplace_back(1, v);
            }
          }
          break;
        }
        case 10: {
          TIntStrArrayObj other;
          for (int k = 0; k < 5; ++k) other.Add(1, word());
          l.Merge(other);
          for (const auto& it : other.Items()) {
            int f = scan(std::string(it.Str));
            if (f >= 0) model[static_cast<size_t>(f)].first += it.Int;
            else model.emplace_back(it.Int, it.Str);
          }
          break;
        }
        case 11:
          if (rng() % 50 == 0) {
            l.Clear();
            model.clear();
          } else if (rng() % 3 == 0) {
            l.ReleaseIndex();  // lookups make it again and find what they found before
          }
          break;
      }
      ASSERT_EQ(l.Count(), static_cast<int32_t>(model.size())) << "step " << step;
      ASSERT_EQ(ItemsOf(l), model) << "step " << step << " op " << op;
      for (int k = 0; k < 60; k += 7) {
        std::string q = named(k);
        ASSERT_EQ(l.IndexOf(q), scan(q)) << "step " << step << " op " << op << " " << k;
      }
      ASSERT_EQ(l.IndexOf(""), scan("")) << "step " << step;
    }
  }
}

}  // namespace

namespace {
// A pattern that backtracks without end runs out of the engine's step budget:
// the filter says so instead of silently dropping the item.
TEST(IntStrArrayObjTest, RegexFilterReportsStepBudget) {
  TIntStrArrayObj l(11);
  l.Add(1, std::string(30, 'a') + "cb");
  l.Add(1, "aab");
  std::string err;
  EXPECT_FALSE(l.KeepContaining("(.*a){20}b", true, true, &err));
  EXPECT_FALSE(err.empty());
  // An invalid pattern is reported the same way, and leaves the list alone.
  std::string err2;
  EXPECT_FALSE(l.KeepContaining("(.*)*b", true, true, &err2));
  EXPECT_FALSE(err2.empty());
  EXPECT_EQ(l.Count(), 0);  // neither item matched (one gave up)
}
}  // namespace

// Sorting by item agrees with a stable sort on the upper-cased texts compared byte
// by byte, for texts that share long prefixes, differ only in case, hold NUL bytes,
// are empty, or are not in upper case at all; and lookups work after it.
TEST(IntStrArrayObjTest, SortByStrAgreesWithStableSortOfUpperCaseKeys) {
  const std::vector<std::string> parts = {"a", "A", "b", "Z", "ä", "Ä", "ß", "é", "日", std::string(1, '\0'),
                                          "abcdefgh", "ABCDEFGH", "-", " ", "\xFF"};
  std::mt19937 rng(99);
  for (int round = 0; round < 60; ++round) {
    TIntStrArrayObj l(round % 2 ? 0 : 64);
    std::vector<std::pair<std::string, int32_t>> ref;
    const int count = 1 + static_cast<int>(rng() % 300);
    for (int i = 0; i < count; ++i) {
      std::string s;
      const int len = static_cast<int>(rng() % 5);
      for (int k = 0; k < len; ++k) s += parts[rng() % parts.size()];
      l.Add(i, s);
      ref.emplace_back(s, i);
    }
    const bool desc = round % 3 == 0;
    desc ? l.SortByStrDesc() : l.SortByStrAsc();
    std::stable_sort(ref.begin(), ref.end(), [&](const auto& a, const auto& b) {
      return desc ? UTF8UpperCase(a.first) > UTF8UpperCase(b.first)
                  : UTF8UpperCase(a.first) < UTF8UpperCase(b.first);
    });
    ASSERT_EQ(l.Count(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(l.GetStr(i), ref[static_cast<size_t>(i)].first);
      EXPECT_EQ(l.GetInt(i), ref[static_cast<size_t>(i)].second);
    }
    const int32_t probe = static_cast<int32_t>(rng() % static_cast<uint32_t>(count));
    EXPECT_EQ(l.GetStr(l.IndexOf(l.GetStr(probe))), l.GetStr(probe));
    // Grown after sorting (as cumulative counts grow it) and sorted again.
    const int more = static_cast<int>(rng() % 40);
    for (int i = 0; i < more; ++i) {
      std::string s = parts[rng() % parts.size()] + parts[rng() % parts.size()];
      l.Add(1000 + i, s);
      ref.emplace_back(s, 1000 + i);
    }
    desc ? l.SortByStrDesc() : l.SortByStrAsc();
    std::stable_sort(ref.begin(), ref.end(), [&](const auto& a, const auto& b) {
      return desc ? UTF8UpperCase(a.first) > UTF8UpperCase(b.first)
                  : UTF8UpperCase(a.first) < UTF8UpperCase(b.first);
    });
    ASSERT_EQ(l.Count(), count + more);
    for (int i = 0; i < count + more; ++i) {
      EXPECT_EQ(l.GetStr(i), ref[static_cast<size_t>(i)].first);
      EXPECT_EQ(l.GetInt(i), ref[static_cast<size_t>(i)].second);
    }
    // The index followed the items: the first (unhashed) or last (hashed) item of each text.
    for (int i = 0; i < count + more; i += 3) {
      int32_t want = -1;
      for (int k = 0; k < count + more; ++k)
        if (ref[static_cast<size_t>(k)].first == ref[static_cast<size_t>(i)].first && (want < 0 || l.Hashed())) want = k;
      ASSERT_EQ(l.IndexOf(ref[static_cast<size_t>(i)].first), want) << "round " << round << " item " << i;
    }
  }
}

// A list that grows between sorts (as cumulative counts grow it: counts of kept
// items go up, new items are appended) is in exactly the order a list built afresh
// from the same items in the order they were first added gets from the same sort,
// whatever sorts came before; equal keys included (texts that differ only in case).
TEST(IntStrArrayObjTest, SortsOfAGrowingListMatchASortOfTheSameItemsBuiltAfresh) {
  const std::vector<std::string> parts = {"a", "A", "b", "B", "ß", "ẞ", "é", "É", "x", "abcdefgh", "ABCDEFGH", "日"};
  std::mt19937 rng(4711);
  for (int round = 0; round < 40; ++round) {
    TIntStrArrayObj grown(round % 2 ? 0 : 97);
    std::vector<std::string> firstAdded;
    std::map<std::string, int32_t> counts;
    for (int step = 0; step < 12; ++step) {
      const int adds = 1 + static_cast<int>(rng() % 60);
      for (int i = 0; i < adds; ++i) {
        std::string s;
        const int len = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < len; ++k) s += parts[rng() % parts.size()];
        const int32_t amount = 1 + static_cast<int32_t>(rng() % 3);
        if (!counts.count(s)) firstAdded.push_back(s);
        counts[s] += amount;
        grown.AddOrIncrement(s, amount);
      }
      TIntStrArrayObj fresh(round % 2 ? 0 : 97);
      for (const auto& s : firstAdded) fresh.Add(counts[s], s);
      const int kind = static_cast<int>(rng() % (step % 3 ? 2 : 4));  // mostly by item
      auto sort = [kind](TIntStrArrayObj& l) {
        switch (kind) {
          case 0: l.SortByStrAsc(); break;
          case 1: l.SortByStrDesc(); break;
          case 2: l.SortByIntAsc(); break;
          default: l.SortByIntDesc(); break;
        }
      };
      sort(grown);
      sort(fresh);
      ASSERT_EQ(ItemsOf(grown), ItemsOf(fresh)) << "round " << round << " step " << step << " sort " << kind;
      for (int32_t i = 0; i < grown.Count(); i += 5) ASSERT_EQ(grown.IndexOf(grown.GetStr(i)), i);
    }
  }
}

// A batch of counted texts merged into a list sorted by text leaves the list as adding
// each text in turn and sorting again would: counts, order, ranks (a later sort by number
// puts equal counts alike) and what a lookup finds. Where it cannot merge (a list not so
// sorted, a text or a list item that is not its own sort key, a negative count) it says
// so and leaves the list as it was.
TEST(IntStrArrayObjTest, BatchMergedIntoASortedListEqualsAddingItsTextsAndSorting) {
  auto batchOf = [](const std::vector<std::pair<std::string, int32_t>>& Texts) {
    TIntStrArrayObj::TCountedTexts b;
    for (const auto& [t, n] : Texts) {
      const size_t start = b.Open(n);
      b.Records += t;
      b.Close(start);
    }
    return b;
  };
  std::mt19937 rng(2081);
  static const char* parts[] = {"A", "B", "Z", "É", "Ж", "ABCDEFGH", "ABCDEFGHI", "日", "X1"};
  auto text = [&] {
    std::string w;
    for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n) w += parts[rng() % 9];
    return w;
  };
  for (int round = 0; round < 60; ++round) {
    const bool hashed = round % 2;
    TIntStrArrayObj merged(hashed ? 64 : 0), added(hashed ? 64 : 0);
    // Some rounds hold one text twice (Add), as only a list filled by hand does; some
    // start from an empty list.
    for (int i = 0; i < (round % 6 == 5 ? 0 : 40 + round * 7); ++i) {
      const std::string t = text();
      const int32_t n = 1 + static_cast<int32_t>(rng() % 9);
      if (round % 5 == 0 && i % 13 == 0) {
        merged.Add(n, t);
        added.Add(n, t);
      } else {
        merged.AddOrIncrement(t, n);
        added.AddOrIncrement(t, n);
      }
    }
    merged.SortByStrAsc();
    added.SortByStrAsc();
    for (int step = 0; step < 3; ++step) {
      std::vector<std::pair<std::string, int32_t>> texts;
      for (int i = 0; i < 30 + static_cast<int>(rng() % 200); ++i)
        texts.emplace_back(text(), 1 + static_cast<int32_t>(rng() % 5));
      std::vector<std::string> before;
      for (int32_t i = 0; i < merged.Count(); ++i) before.push_back(merged.GetStr(i));
      zelblocks::TBlockVector<uint32_t> places, newPos;
      ASSERT_TRUE(merged.MergeSortedAsc(batchOf(texts), &places, &newPos)) << "round " << round;
      // Where each text and each item that was there before went.
      ASSERT_EQ(places.size(), texts.size());
      for (size_t r = 0; r < texts.size(); ++r)
        ASSERT_EQ(merged.GetStr(static_cast<int32_t>(places[r])), texts[r].first) << "round " << round;
      ASSERT_TRUE(newPos.empty() || newPos.size() == before.size());
      for (size_t p = 0; p < before.size(); ++p)
        ASSERT_EQ(merged.GetStr(static_cast<int32_t>(newPos.empty() ? p : newPos[p])), before[p]) << "round " << round;
      for (const auto& [t, n] : texts) added.AddOrIncrement(t, n);
      added.SortByStrAsc();
      ASSERT_EQ(ItemsOf(merged), ItemsOf(added)) << "round " << round << " step " << step;
      for (int32_t i = 0; i < merged.Count(); i += 3)
        ASSERT_EQ(merged.IndexOf(merged.GetStr(i)), added.IndexOf(added.GetStr(i))) << "round " << round;
    }
    merged.SortByIntDesc();
    added.SortByIntDesc();
    ASSERT_EQ(ItemsOf(merged), ItemsOf(added)) << "round " << round;
  }
  const struct {
    const char* What;
    std::vector<std::pair<std::string, int32_t>> List;
    bool SortFirst;
    std::vector<std::pair<std::string, int32_t>> Batch;
  } Refused[] = {
      {"list not sorted", {{"B", 1}, {"A", 2}}, false, {{"C", 1}}},
      {"a list item in small letters", {{"b", 1}, {"A", 2}}, true, {{"C", 1}}},
      {"a batch text in small letters", {{"B", 1}, {"A", 2}}, true, {{"c", 1}}},
      {"a negative count", {{"B", 1}, {"A", 2}}, true, {{"C", -1}}},
      // Texts of the list met before the one that cannot go in keep their counts.
      {"a batch text in small letters after known ones", {{"B", 1}, {"A", 2}}, true,
       {{"A", 4}, {"K07", 2}, {"Q", 1}, {"B", 3}, {"c", 1}, {"K03", 1}}},
      {"a negative count after known ones", {{"B", 1}, {"A", 2}}, true,
       {{"K11", 5}, {"A", 2147483647}, {"Q", 2}, {"B", -1}}},
  };
  for (const auto& R : Refused) {
    // Long enough for the list to keep an index.
    TIntStrArrayObj l(0);
    for (const auto& [t, n] : R.List) l.Add(n, t);
    for (int k = 0; k < 40; ++k) l.Add(k + 1, "K" + std::string(k < 10 ? "0" : "") + std::to_string(k));
    if (R.SortFirst) l.SortByStrAsc();
    const auto before = ItemsOf(l);
    EXPECT_FALSE(l.MergeSortedAsc(batchOf(R.Batch))) << R.What;
    EXPECT_EQ(ItemsOf(l), before) << R.What;
  }
}

// A list sorted by text or by number (afresh, or merging what was added since, as
// cumulative counts do) keeps its items' texts one after another in the items' order, so
// that a walk over the items (the result table) reads the texts as one stream; the items
// themselves, their order and lookups stay as they were.
TEST(IntStrArrayObjTest, SortedItemsTextsFollowTheirOrder) {
  std::mt19937 rng(81);
  auto word = [&] {
    std::string w;
    static const char* letters[] = {"A", "B", "K", "R", "s", "t", "\xc3\x89", "\xc3\xa9", "\xd0\x96", "\xd0\xb6"};
    for (int n = 3 + static_cast<int>(rng() % 12); n > 0; --n) w += letters[rng() % 10];
    return w;
  };
  auto textsInOrder = [](const TIntStrArrayObj& L) {
    for (size_t i = 1; i < static_cast<size_t>(L.Count()); ++i)
      if (L.Item(i).Str.data() != L.Item(i - 1).Str.data() + L.Item(i - 1).Str.size()) return false;
    return true;
  };
  using TSort = void (TIntStrArrayObj::*)();
  const struct {
    const char* What;
    TSort Sort;
  } Sorts[] = {{"by text, ascending", &TIntStrArrayObj::SortByStrAsc},
               {"by text, descending", &TIntStrArrayObj::SortByStrDesc},
               {"by number", &TIntStrArrayObj::SortByIntDesc}};
  for (const auto& S : Sorts)
    for (bool hashed : {false, true}) {
      TIntStrArrayObj l(hashed ? 1024 : 0);
      std::map<std::string, int32_t> model;
      for (int round = 0; round < 4; ++round) {  // each round adds words, new and known, then sorts
        for (int k = 0; k < 3000; ++k) {
          const std::string w = word();
          const int32_t n = 1 + static_cast<int32_t>(rng() % 5);
          l.AddOrIncrement(w, n);
          model[w] += n;
        }
        (l.*S.Sort)();
        EXPECT_TRUE(textsInOrder(l)) << S.What << " hashed " << hashed << " round " << round;
        ASSERT_EQ(static_cast<size_t>(l.Count()), model.size()) << S.What;
        for (const auto& [w, n] : model) ASSERT_EQ(l.GetIntByStr(w, -1), n) << S.What << " " << w;
      }
    }
}
