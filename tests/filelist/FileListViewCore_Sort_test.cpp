// Sorting the file list by its columns, on a core filled in the test.
#include <gtest/gtest.h>

#include "FileListViewCore.h"

namespace {

// FileName is always "/d/" plus the name; the handler for dynamic content further down compares
// against that path. Information indexes keep their initial values, so a test has to link audio or
// text records itself.
TFileListViewItem Item(const std::string& Name, int64_t Size = 0, int32_t Category = 1) {
  TFileListViewItem it;
  it.Name = Name;
  it.FileName = "/d/" + Name;
  it.Size = Size;
  it.Category = Category;
  return it;
}

// Reads FileItems in their stored order, not the rows, so a filter has no influence on the result.
std::vector<std::string> Names(const TFileListViewCore& L) {
  std::vector<std::string> out;
  for (const auto& it : L.FileItems) out.push_back(it.Name);
  return out;
}

class Sorting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counts completed sorts, which lets a test tell a sort that changed nothing from one that
    // never ran. The fixture is built anew for each test, so the count starts at 0.
    L.OnSortingDone = [this](TFileListViewCore*) { ++Sorts; };
  }
  void Fill(std::initializer_list<std::string> N) {
    L.FileItems.clear();
    for (const auto& n : N) L.FileItems.push_back(Item(n));
    // The entries were replaced directly, so the rows have to be rebuilt to match them.
    L.RefreshList();
  }
  TFileListViewCore L;
  int Sorts = 0;
};

}  // namespace

TEST_F(Sorting, NothingToSortRaisesNothing) {
  Fill({"b"});
  L.SortAscending(flvColName, 0);
  Fill({"b", "a"});
  // Two entries could be sorted, but there is no column to sort by. Like the single entry above,
  // this must not report a finished sort.
  L.SortAscending(flvColNone, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(Sorts, 0);
  L.SortAscending(flvColName, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Sorts, 1);
}

TEST_F(Sorting, NameOrdersOfTheSortTypes) {
  // Natural order compares runs of digits as numbers, so File9 comes before file10. Alphabetical
  // order compares character by character, and "1" before "9" puts file10 first.
  struct {
    TFileListViewSortType Type;
    bool IgnoreCase;
    bool Descending;
    std::vector<std::string> Expected;
  } cases[] = {
      {flvSortTypeNatural, true, false, {"FILE1.TXT", "File9.txt", "file10.txt", "file10.txu"}},
      {flvSortTypeNatural, true, true, {"file10.txu", "file10.txt", "File9.txt", "FILE1.TXT"}},
      {flvSortTypeAlphabetical, true, false, {"FILE1.TXT", "file10.txt", "file10.txu", "File9.txt"}},
      // Case kept: every upper-case letter sorts before every lower-case one.
      {flvSortTypeAlphabetical, false, false, {"FILE1.TXT", "File9.txt", "file10.txt", "file10.txu"}},
      {flvSortTypeSystem, true, false, {"FILE1.TXT", "File9.txt", "file10.txt", "file10.txu"}},
  };
  for (const auto& c : cases) {
    // Filled again for each case, so that no result depends on the order left by the previous one.
    Fill({"file10.txt", "File9.txt", "file10.txu", "FILE1.TXT"});
    L.SortType = c.Type;
    L.SortIgnoreCase = c.IgnoreCase;
    L.SortList(flvColName, 0, c.Descending);
    EXPECT_EQ(Names(L), c.Expected) << int(c.Type) << " " << c.IgnoreCase << " " << c.Descending;
  }
  Fill({"b", "a", "Z", "z"});
  L.SortType = flvSortTypeAlphabetical;
  L.SortIgnoreCase = false;
  L.SortAscending(flvColName, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"Z", "a", "b", "z"}));
}

TEST_F(Sorting, StableKeepsThePreviousOrderOfEqualKeys) {
  Fill({"c", "a", "d", "b"});
  L.SortAscending(flvColNumbering, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"c", "a", "d", "b"}));
  // Two sizes, each run keeps its previous relative order in both directions.
  const int64_t sizes[] = {2, 1, 2, 1};
  // In the order c, a, d, b this gives c and d size 2, a and b size 1.
  for (size_t i = 0; i < 4; ++i) L.FileItems[i].Size = sizes[i];
  L.SortAscending(flvColSize, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b", "c", "d"}));
  L.SortDescending(flvColSize, 0);
  // Not the ascending result reversed, which would be d, c, b, a: the direction applies to the
  // keys only, and equal entries keep their order.
  EXPECT_EQ(Names(L), (std::vector<std::string>{"c", "d", "a", "b"}));
  // A long list of few keys stays in its previous order within each key.
  L.FileItems.clear();
  // The name records the original position, so the loop below can check it within each of the
  // three sizes.
  for (int i = 0; i < 5000; ++i) L.FileItems.push_back(Item(std::to_string(i), i % 3));
  L.SortDescending(flvColSize, 0);
  for (size_t i = 1; i < L.FileItems.size(); ++i) {
    const auto& a = L.FileItems[i - 1];
    const auto& b = L.FileItems[i];
    ASSERT_TRUE(a.Size > b.Size || (a.Size == b.Size && std::stoi(a.Name) < std::stoi(b.Name))) << i;
  }
}

TEST_F(Sorting, TypeOrderPutsOthersLast) {
  L.FileItems = {Item("o", 0, 13), Item("t", 0, 1), Item("f", 0, 0), Item("i", 0, 2)};
  L.Texts.CategoryNames[0] = "Folder";
  L.Texts.CategoryNames[1] = "Text";
  L.Texts.CategoryNames[2] = "Image";
  // By name this would come first, yet category 13 must end up last. The others follow their names
  // (Folder, Image, Text) and not their numbers, which would put Text before Image.
  L.Texts.CategoryNames[13] = "Aaa others";
  L.SortAscending(flvColType, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"f", "i", "t", "o"}));
}

TEST_F(Sorting, MissingInformationSortsFirst) {
  L.FileItems = {Item("with"), Item("without"), Item("pending")};
  TFileListViewAudioInfo a;
  a.Duration = 0.5;
  a.Channels = 0;  // mono
  L.AudioInfos = {a};
  L.FileItems[0].AudioInfoIndex = 0;
  L.FileItems[2].AudioInfoIndex = flvInfoPending;
  L.SortAscending(flvColAudioDuration, 0);
  EXPECT_EQ(Names(L).front(), "without");
  EXPECT_EQ(Names(L).back(), "with");
  // The channel value of "with" is 0, so an entry without a record needs a key below 0, or the two
  // would tie.
  L.SortAscending(flvColAudioChannels, 0);
  EXPECT_EQ(Names(L).back(), "with");
  L.SortDescending(flvColAudioChannels, 0);
  EXPECT_EQ(Names(L).front(), "with");
}

TEST_F(Sorting, EncodingWithBOMFollowsTheEncodingWithoutBOM) {
  L.FileItems = {Item("bom"), Item("plain"), Item("other")};
  // The encoding decides first and the BOM only within the same encoding: 5 without, 5 with, then
  // 6. The entry with the BOM starts in front, so keeping the previous order would not pass.
  TFileListViewTextInfo bom, plain, other;
  bom.Encoding = plain.Encoding = 5;
  bom.HasBOM = true;
  other.Encoding = 6;
  L.TextInfos = {bom, plain, other};
  for (int32_t i = 0; i < 3; ++i) L.FileItems[size_t(i)].TextInfoIndex = i;
  L.SortAscending(flvColTextEncodingWithBOM, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"plain", "bom", "other"}));
}

TEST_F(Sorting, RandomSortsSeedOnceAndDiffer) {
  L.SortType = flvSortTypeRandom;
  L.FileItems.clear();
  for (int i = 0; i < 200; ++i) L.FileItems.push_back(Item(std::to_string(i)));
  EXPECT_FALSE(L.RandomSeeded());
  L.SortAscending(flvColName, 0);
  EXPECT_TRUE(L.RandomSeeded());
  const auto first = Names(L);
  L.SortAscending(flvColName, 0);
  // With 200 entries, two independent random orders are practically never the same.
  EXPECT_NE(Names(L), first);
  EXPECT_EQ(Sorts, 2);
  // The random keys remain in the entries after the sort, within 0 to 999999.
  for (const auto& it : L.FileItems) EXPECT_TRUE(it.SortKeyOrder >= 0 && it.SortKeyOrder <= 999999);
}

TEST_F(Sorting, FilteredRowsFollowTheirEntries) {
  Fill({"d", "a", "c", "b"});
  L.FilterOn = true;
  // These are indexes into FileItems. Sorting moves the entries, so they have to be translated: d
  // goes from 0 to 3 and c stays at 2, and the rows must then show c before d.
  L.VisibleIndexes = {0, 2};  // d and c shown
  L.RefreshList();
  L.SortAscending(flvColName, 0);
  ASSERT_EQ(L.RowCount(), 2);
  EXPECT_EQ(L.FileItems[size_t(L.RowToItemIndex(0))].Name, "c");
  EXPECT_EQ(L.FileItems[size_t(L.RowToItemIndex(1))].Name, "d");
}

TEST_F(Sorting, CustomColumnsAndAnIndexOutsideTheirArrays) {
  L.FileItems = {Item("x"), Item("y"), Item("z")};
  L.FileItems[0].CustomStrColumns = {"b"};
  L.FileItems[1].CustomStrColumns = {"a"};
  L.FileItems[0].CustomIntColumns = {3};
  L.FileItems[1].CustomIntColumns = {-4};
  // z has no custom values: it reads as the empty text and 0.
  L.SortAscending(flvColCustomStr, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"z", "y", "x"}));
  L.SortAscending(flvColCustomInt, 0);
  EXPECT_EQ(Names(L), (std::vector<std::string>{"y", "z", "x"}));
  // No entry has a column 99 or -1, so all keys are equal. The sort still runs to its end and is
  // reported, which together with the two sorts above makes 4.
  L.SortAscending(flvColCustomStr, 99);
  L.SortAscending(flvColCustomInt, -1);
  EXPECT_EQ(Sorts, 4);
  // Dynamic content asks the handler; without one every key is "?".
  L.OnFetchDynamicColumnContent = [](TFileListViewCore*, int32_t, int32_t, const std::string& F, int32_t&,
                                     std::string& C) { C = F == "/d/x" ? "0" : "1"; };
  // The handler gives x the key "0" and the others "1". The integer sort had left x last, so its
  // move to the front comes from the handler.
  L.SortAscending(flvColCustomDynamicContent, 0);
  EXPECT_EQ(Names(L).front(), "x");
}

TEST_F(Sorting, LongSortedAndReversedListsDoNotExhaustTheStack) {
  L.SortStable = false;
  L.FileItems.clear();
  // The sizes fall from 200000 to 1, so the ascending sort meets a fully reversed list, and the
  // descending sort by number then meets the opposite order again. A recursion that splits off one
  // entry at a time would go 200000 levels deep on such input.
  for (int i = 0; i < 200000; ++i) L.FileItems.push_back(Item("", 200000 - i));
  L.SortAscending(flvColSize, 0);
  for (size_t i = 1; i < L.FileItems.size(); ++i) ASSERT_LE(L.FileItems[i - 1].Size, L.FileItems[i].Size);
  L.SortDescending(flvColNumbering, 0);
  EXPECT_EQ(L.ItemCount(), 200000);
}

TEST_F(Sorting, AutoSortUsesTheAutomaticColumnAndOrder) {
  Fill({"a", "c", "b"});
  // The automatic column is still none, so nothing is sorted or reported.
  L.DoAutoSort();
  EXPECT_EQ(Sorts, 0);
  L.AutoSortColumn = flvColName;
  L.AutoSortOrder = soKeep;  // sorts ascending
  L.DoAutoSort();
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b", "c"}));
  L.AutoSortOrder = soDescending;
  L.DoAutoSort();
  EXPECT_EQ(Names(L), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(Sorting, HeaderClicksToggleTheDirectionAcrossColumns) {
  Fill({"b", "c", "a"});
  L.FileItems[0].Size = 1;
  L.FileItems[1].Size = 3;
  L.FileItems[2].Size = 2;
  // Header clicks count the shown columns, so 0 is Name and 1 is Size.
  L.SetVisibleColumns({flvColName, flvColSize});
  L.ColumnHeaderClick(0);  // ascending by name
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b", "c"}));
  L.ColumnHeaderClick(1);  // descending, now by size
  // The sizes moved along with their entries: c has 3, a has 2 and b has 1.
  EXPECT_EQ(Names(L), (std::vector<std::string>{"c", "a", "b"}));
  L.ColumnHeaderClick(7);  // no column there: nothing, the toggle stays
  L.AllowSortingColumnHeaders = false;
  L.ColumnHeaderClick(0);
  // Neither the click outside the columns nor the one while sorting was off has sorted or turned
  // the direction. The next click is therefore the third that counts, and ascending.
  EXPECT_EQ(Sorts, 2);
  L.AllowSortingColumnHeaders = true;
  L.ColumnHeaderClick(0);  // ascending again
  EXPECT_EQ(Names(L), (std::vector<std::string>{"a", "b", "c"}));
}
