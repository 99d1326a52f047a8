#include "ZelDocTXT.h"
#include "ZelDisplayWidth.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ChildOutput.h"
#include "DocsTestUtil.h"

namespace {

std::string Render(const TStrArray2D& T, const TIntArray& Dividers = {},
                   const std::vector<std::pair<int, int>>& Align = {}, const char* Div = "=") {
  TDocTXT D;
  D.DividerChar = Div;
  D.SetDividerRows(Dividers);
  for (auto [C, A] : Align) D.SetColumnAlignment(C, A);
  D.AddTable(T);
  return D.AsText;
}

}  // namespace

TEST(DocTXT, RendersTables) {
  const TStrArray2D Three = {{"a", "1"}, {"bbb", "22"}, {"c", "3"}};
  struct {
    const char* What;
    TStrArray2D Table;
    TIntArray Dividers;
    std::vector<std::pair<int, int>> Align;
    const char* Div;
    std::string Expected;
  } Cases[] = {
      {"empty table", {}, {0}, {}, "=", ""},
      {"row without cells", {{}}, {}, {}, "=", "\r\n"},
      {"right-aligned count", {{"a", "1"}, {"bbb", "22"}}, {}, {{1, 1}}, "=",
       "a     1\r\nbbb  22\r\n"},
      {"left pads the last column", {{"a", "1"}, {"bbb", "22"}}, {}, {}, "=",
       "a    1 \r\nbbb  22\r\n"},
      {"centred odd blank goes right", {{"x"}, {"wxyz"}}, {}, {{0, 2}}, "=", " x  \r\nwxyz\r\n"},
      {"divider before row 1", Three, {1}, {}, "=", "a    1 \r\n=======\r\nbbb  22\r\nc    3 \r\n"},
      {"divider before row 0", {{"a", "bb"}}, {0}, {}, "=", "=====\r\na  bb\r\n"},
      {"dividers out of order", Three, {2, 1}, {}, "=", "a    1 \r\nbbb  22\r\n=======\r\nc    3 \r\n"},
      {"repeated divider once", Three, {1, 1}, {}, "=", "a    1 \r\n=======\r\nbbb  22\r\nc    3 \r\n"},
      {"divider beyond rows", Three, {3}, {}, "=", "a    1 \r\nbbb  22\r\nc    3 \r\n"},
      {"two-character divider", {{"a", "bb"}}, {0}, {}, "-+", "-+-+-\r\na  bb\r\n"},
      {"combining accent is one wide", {{"e\xcc\x81", "|"}, {"ab", "|"}}, {}, {}, "=",
       "e\xcc\x81   |\r\nab  |\r\n"},
      {"leading combining mark counts", {{"\xcc\x81"}, {"ab"}}, {}, {}, "=", "\xcc\x81 \r\nab\r\n"},
      {"width stops at NUL", {{std::string("a\0bc", 4)}, {"xy"}}, {}, {}, "=",
       std::string("a\0bc", 4) + " \r\nxy\r\n"},
      {"ragged rows", {{"a", "b", "c"}, {"dd"}}, {}, {}, "=", "a   b  c\r\ndd\r\n"},
      {"invalid UTF-8 counts bytes as characters", {{"\xff\xfe"}, {"abc"}}, {}, {}, "=",
       "\xff\xfe \r\nabc\r\n"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Render(C.Table, C.Dividers, C.Align, C.Div), C.Expected) << C.What;
}

TEST(DocTXT, AlignmentCodes) {
  TDocTXT D;
  D.SetColumnAlignment(3, 2);
  EXPECT_EQ(D.ColumnAlignments().size(), 4u);
  EXPECT_EQ(D.GetColumnAlignment(3), 2);
  EXPECT_EQ(D.GetColumnAlignment(0), 0);
  EXPECT_EQ(D.GetColumnAlignment(10), 0);
  D.SetColumnAlignment(3, 5);  // unknown code: no change
  EXPECT_EQ(D.GetColumnAlignment(3), 2);
  D.SetColumnAlignment(-1, 1);
  EXPECT_EQ(D.ColumnAlignments().size(), 4u);
}

TEST(DocTXT, SecondTableKeepsWidthsAndAppends) {
  TDocTXT D;
  D.SetColumnAlignment(1, 1);
  D.AddTable({{"long item", "100"}});
  D.AddTable({{"x", "1"}});
  EXPECT_EQ(D.AsText, "long item  100\r\nx            1\r\n");
  D.LineEndingChar = "\n";
  D.AddTable({{"a"}});
  EXPECT_EQ(D.AsText.substr(D.AsText.size() - 11), "\na        \n");
}

TEST(DocTXT, LongTableIsLinear) {
  // 10^5 rows render quickly and every line has the same width.
  TStrArray2D T;
  for (int I = 0; I < 100000; ++I) T.push_back({"item" + std::to_string(I), std::to_string(I * 7), "1.5%"});
  TDocTXT D;
  D.SetColumnAlignment(1, 1);
  D.SetColumnAlignment(2, 1);
  D.AddTable(T);
  size_t Lines = 0, Pos = 0, Width = D.AsText.find("\r\n");
  while ((Pos = D.AsText.find("\r\n", Pos)) != std::string::npos) {
    ++Lines;
    Pos += 2;
  }
  EXPECT_EQ(Lines, T.size());
  EXPECT_EQ(D.AsText.size(), Lines * (Width + 2));
}

namespace {

// The layout spelled out cell by cell: widths in characters, padding by alignment, two
// blanks between cells, divider lines cut to the table's width.
std::string ReferenceLayout(const TStrArray2D& T, const TIntArray& Dividers,
                            const std::vector<int>& Align, const std::string& Div,
                            const std::string& LE, bool ScreenWidth = false) {
  auto Width = [&](const std::string& S) {
    return std::min<int64_t>(ScreenWidth ? UTF8DisplayWidth(S) : UTF8CharCount(S), INT32_MAX);
  };
  std::vector<int64_t> W;
  for (const auto& Row : T) {
    if (Row.size() > W.size()) W.resize(Row.size(), 0);
    for (size_t C = 0; C < Row.size(); ++C) W[C] = std::max(W[C], Width(Row[C]));
  }
  int64_t Total = 2 * (static_cast<int64_t>(W.size()) - 1);
  for (int64_t X : W) Total += X;
  std::string Line;
  if (Total > 0 && !Div.empty() && !Dividers.empty()) {
    std::string Rep;
    while (UTF8CharCount(Rep) <= Total) Rep += Div;
    for (size_t I = 0, N = 0; I < Rep.size() && static_cast<int64_t>(N) < Total; ++N) {
      size_t Len;
      UTF8DecodeChar(Rep, I, Len);
      Line.append(Rep, I, Len ? Len : 1);
      I += Len ? Len : 1;
    }
  }
  std::string Out;
  size_t D = 0;
  for (size_t R = 0; R < T.size(); ++R) {
    if (D < Dividers.size() && Dividers[D] == static_cast<int32_t>(R)) {
      Out += Line + LE;
      ++D;
    }
    for (size_t C = 0; C < T[R].size(); ++C) {
      const std::string& S = T[R][C];
      const int64_t Pad = W[C] - Width(S);
      const int A = C < Align.size() ? Align[C] : 0;
      const size_t Left = Pad <= 0 ? 0 : A == 1 ? Pad : A == 2 ? Pad / 2 : 0;
      const size_t Right = Pad <= 0 ? 0 : A == 1 ? 0 : A == 2 ? Pad - Pad / 2 : Pad;
      Out += std::string(Left, ' ') + S + std::string(Right, ' ');
      if (C + 1 < T[R].size()) Out += "  ";
    }
    Out += LE;
  }
  return Out;
}

}  // namespace

TEST(DocTXT, AgreesWithReferenceLayoutOnRandomTables) {
  const std::string Pieces[] = {"a", "bc", "1234567", "\xc3\xa9", "e\xcc\x81", "\xe2\x82\xac", " ",
                                "\xff", std::string(1, '\0'), "long cell text of many bytes", "\t"};
  const std::string Divs[] = {"=", "-~", "\xe2\x94\x80", ""};
  uint32_t Seed = 31337;
  auto Next = [&](uint32_t N) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % N;
  };
  for (int Round = 0; Round < 500; ++Round) {
    TStrArray2D T(Next(12));
    for (auto& Row : T) {
      Row.resize(Next(5));
      const bool Plain = Next(2);  // many tables are plain ASCII throughout
      for (auto& Cell : Row)
        for (uint32_t K = Next(6); K > 0; --K) Cell += Plain ? Pieces[Next(3)] : Pieces[Next(std::size(Pieces))];
    }
    TIntArray Dividers;
    for (int32_t R = 0; R <= static_cast<int32_t>(T.size()); ++R)
      if (Next(4) == 0) Dividers.push_back(R);
    std::vector<int> Align(Next(5));
    for (int& A : Align) A = static_cast<int>(Next(3));
    const std::string& Div = Divs[Next(std::size(Divs))];
    const std::string LE = Next(2) ? "\r\n" : "\n";
    TDocTXT D;
    D.DividerChar = Div;
    D.LineEndingChar = LE;
    D.SetDividerRows(Dividers);
    for (size_t C = 0; C < Align.size(); ++C) D.SetColumnAlignment(static_cast<int32_t>(C), Align[C]);
    D.AddTable(T);
    ASSERT_EQ(D.AsText, ReferenceLayout(T, Dividers, Align, Div, LE)) << "round " << Round;
  }
}

// Columns line up by the width text takes on screen: wide and full-width characters take
// two columns, a combining mark after a letter none.
TEST(DocTXT, WideCharactersTakeTwoColumns) {
  EXPECT_EQ(Render({{"合計", "12"}, {"ab", "3"}}, {}, {{1, 1}}), "合計  12\r\nab     3\r\n");
  EXPECT_EQ(Render({{"ＡＢ", "x"}, {"e\xcc\x81", "y"}, {"한", "z"}}, {}, {{1, 1}}),
            "ＡＢ  x\r\n"
            "e\xcc\x81     y\r\n"
            "한    z\r\n");
  EXPECT_EQ(UTF8DisplayWidth("合計"), 4);
  EXPECT_EQ(UTF8DisplayWidth("e\xcc\x81\xe3\x83\xbc"), 3);  // e, acute accent, long-vowel mark
  EXPECT_EQ(UTF8DisplayWidth("\xf0\x9f\x98\x80"), 2);        // an emoji
  EXPECT_EQ(UTF8DisplayWidth(std::string_view("a\0\xe5\x90\x88", 5)), 1);  // stops at NUL, as the count does
  EXPECT_EQ(UTF8DisplayWidth("\xc3\xa9\xd0\x96\xef\xbd\xa1"), 3);  // é, Ж, half-width 。
}

// A long table written into one large text through a pointer: the text must be the
// layout spelled out cell by cell, with divider lines throughout, rows of every length
// (none too), wide characters and combining marks, and plain ASCII alike.
TEST(DocTXT, LongTableAgreesWithReferenceLayout) {
  const std::string Pieces[] = {"item", "42", "\xe5\x90\x88", "\xef\xbc\xa1", "e\xcc\x81", "\xc3\xa9", " ", "x"};
  uint32_t Seed = 4242;
  auto Next = [&](uint32_t N) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % N;
  };
  const size_t Rows = 200003;
  TStrArray2D T(Rows);
  for (auto& Row : T) {
    Row.resize(Next(8) == 0 ? Next(5) : 3);
    for (auto& Cell : Row)
      for (uint32_t K = Next(4); K > 0; --K) Cell += Pieces[Next(std::size(Pieces))];
  }
  TIntArray Dividers{0};
  for (size_t N = 2; N <= 8; ++N)
    for (size_t K = 1; K < N; ++K)
      for (int D = -1; D <= 1; ++D) Dividers.push_back(static_cast<int32_t>(Rows * K / N) + D);
  Dividers.push_back(static_cast<int32_t>(Rows - 1));
  std::sort(Dividers.begin(), Dividers.end());
  Dividers.erase(std::unique(Dividers.begin(), Dividers.end()), Dividers.end());
  const std::vector<int> Align{0, 1, 2};
  for (const bool Plain : {false, true}) {
    if (Plain)
      for (auto& Row : T)
        for (auto& Cell : Row)
          if (!Cell.empty() && static_cast<unsigned char>(Cell[0]) >= 0x80) Cell = "p";
    TDocTXT D;
    D.SetDividerRows(Dividers);
    for (size_t C = 0; C < Align.size(); ++C) D.SetColumnAlignment(static_cast<int32_t>(C), Align[C]);
    D.AddTable(T);
    const std::string Want = ReferenceLayout(T, Dividers, Align, "=", "\r\n", true);
    ASSERT_EQ(D.AsText.size(), Want.size()) << Plain;
    EXPECT_TRUE(D.AsText == Want) << Plain;
  }
}

namespace {

// Resident peak of this process (VmHWM), in KB; Reset sets it back to what is resident now.
long PeakKB(bool Reset = false) {
  if (Reset) std::ofstream("/proc/self/clear_refs") << "5";
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmHWM:", 0) == 0) return std::atol(Line.c_str() + 6);
  return -1;
}

}  // namespace

// A table saved straight to a file holds the layout AddTable makes (the reference above),
// written block by block: tables of every shape, a row longer than a block, a long table
// with divider lines; a folder that does not exist gives false with a reason and no file.
TEST(DocTXT, SaveTableWritesTheLayoutToTheFile) {
  // In memory where the system has such a folder: each save waits for its file to reach
  // the disk, which a busy disk makes slow, and the layout is what is tested here.
  const bool Shm = ::access("/dev/shm", W_OK) == 0;
  TPrivateTempFolder Dir(Shm ? std::string("/dev/shm/lexavo-docs-test") : GetTempFolder() + "lexavo-docs-test");
  ASSERT_TRUE(Dir.IsValid());
  const std::string File = Dir.Path() + "table.txt";
  uint32_t Seed = 777;
  auto Next = [&](uint32_t N) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % N;
  };
  const std::string Pieces[] = {"a", "bc", "\xc3\xa9", "e\xcc\x81", "\xe5\x90\x88", " ", "\xff", "long cell text"};
  struct TCase {
    std::string What;
    TStrArray2D Table;
    TIntArray Dividers;
    std::vector<int> Align;
  };
  std::vector<TCase> Cases = {{"empty table", {}, {0}, {}},
                              {"a row longer than a block", {{"x", std::string(700000, 'y') + "\xc3\xa9"}, {"zz", "1"}}, {}, {1, 1}}};
  for (int Round = 0; Round < 40; ++Round) {
    TCase C{"random table " + std::to_string(Round), TStrArray2D(Next(12)), {}, std::vector<int>(Next(5))};
    for (auto& Row : C.Table) {
      Row.resize(Next(5));
      for (auto& Cell : Row)
        for (uint32_t K = Next(6); K > 0; --K) Cell += Pieces[Next(std::size(Pieces))];
    }
    for (int32_t R = 0; R <= static_cast<int32_t>(C.Table.size()); ++R)
      if (Next(4) == 0) C.Dividers.push_back(R);
    for (int& A : C.Align) A = static_cast<int>(Next(3));
    Cases.push_back(std::move(C));
  }
  TCase Long{"long table", TStrArray2D(300007), {0, 1, 150000, 300006}, {0, 1, 2}};
  for (auto& Row : Long.Table)
    for (int K = 0; K < 3; ++K) Row.push_back(Pieces[Next(std::size(Pieces))] + std::to_string(Next(100000)));
  Cases.push_back(std::move(Long));
  for (const TCase& C : Cases) {
    TDocTXT D;
    D.SetDividerRows(C.Dividers);
    for (size_t K = 0; K < C.Align.size(); ++K) D.SetColumnAlignment(static_cast<int32_t>(K), C.Align[K]);
    std::string Error;
    ASSERT_TRUE(D.SaveTable(C.Table, File, &Error)) << C.What << ": " << Error;
    EXPECT_TRUE(docstest::ReadFile(File) == ReferenceLayout(C.Table, C.Dividers, C.Align, "=", "\r\n", true)) << C.What;
    EXPECT_TRUE(D.AsText.empty()) << C.What;
  }
  TDocTXT D;
  std::string Error;
  EXPECT_FALSE(D.SaveTable({{"a"}}, Dir.Path() + "missing/table.txt", &Error));
  EXPECT_FALSE(Error.empty());
  EXPECT_FALSE(docstest::IsFolder(Dir.Path() + "missing"));
}

// The text of a large table goes to the file as it is made: saving a table of 1.5 million
// rows (some 40 MB of text) raises the process's resident peak by a small part of that,
// measured in a process of its own.
TEST(DocTXT, SaveTableDoesNotHoldTheWholeText) {
  docstest::TTempDir Dir;
  ASSERT_TRUE(Dir.IsValid());
  const std::string File = Dir.Path("large.txt");
  int Status = -1;
  const std::string Out = RunInChild(
      [&](int Fd) {
        TStrArray2D T;
        T.reserve(1500000);
        for (int I = 0; I < 1500000; ++I)
          T.push_back({"item" + std::to_string(I), std::to_string(I % 99991), std::to_string(I % 100) + ",00%"});
        TDocTXT D;
        D.SetColumnAlignment(1, 1);
        D.SetColumnAlignment(2, 1);
        const long Before = PeakKB(true);
        const bool Ok = D.SaveTable(T, File);
        const std::string Line = std::to_string(Ok) + " " + std::to_string(PeakKB() - Before) + "\n";
        return ::write(Fd, Line.data(), Line.size()) == static_cast<ssize_t>(Line.size()) ? 0 : 1;
      },
      Status);
  ASSERT_EQ(Status, 0) << Out;
  long Ok = 0, GrowthKB = -1;
  std::istringstream(Out) >> Ok >> GrowthKB;
  struct stat St {};
  ASSERT_EQ(::stat(File.c_str(), &St), 0);
  ASSERT_EQ(Ok, 1);
  ASSERT_GT(St.st_size, 30 << 20);
  EXPECT_LT(GrowthKB * 1024, St.st_size / 8) << "peak grew by " << GrowthKB << " KB for a file of " << St.st_size << " bytes";
}
