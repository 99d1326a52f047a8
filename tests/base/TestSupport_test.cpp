// The helpers the tests share: judges that skip or fail, CPU time against a linear
// reference, children with a budget of CPU time, and the notes of a room that ran out.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "CpuBudget.h"
#include "CpuTime.h"
#include "EnvScope.h"
#include "Judges.h"
#include "SelfExe.h"
#include "Soffice.h"
#include "TestRoom.h"

namespace fs = std::filesystem;

namespace {

// A folder on the path that holds a stand-in "xmllint" or nothing.
class TPathFolder {
public:
  explicit TPathFolder(bool WithXmllint) {
    FDir = fs::temp_directory_path() / ("lexavo_judges_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
    if (WithXmllint) {
      std::ofstream(FDir / "xmllint") << "#!/bin/sh\nexit 0\n";
      ::chmod((FDir / "xmllint").c_str(), 0755);
    }
  }
  ~TPathFolder() {
    std::error_code Ec;
    fs::remove_all(FDir, Ec);
  }
  std::string Path() const { return FDir.string(); }

private:
  fs::path FDir;
};

bool WentOn = false;

void TestNeedingXmllint() {
  REQUIRE_JUDGE("xmllint");
  WentOn = true;
}

// What a test that needs xmllint reports, with the given path and mode.
void RunNeedingXmllint(bool Present, const char* Required, ::testing::TestPartResultArray& Results) {
  TPathFolder Folder(Present);
  TEnvScope Path("PATH", Folder.Path().c_str());
  TEnvScope Mode("LEXAVO_REQUIRE_JUDGES", Required);
  WentOn = false;
  {
    ::testing::ScopedFakeTestPartResultReporter Reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &Results);
    TestNeedingXmllint();
  }
}

// The C++ sources below Folder (the fixtures left out): path and text, added to Sources.
void AddSources(const std::string& Folder, std::vector<std::pair<std::string, std::string>>& Sources) {
  for (const auto& E : fs::recursive_directory_iterator(Folder)) {
    const std::string Ext = E.path().extension().string();
    if ((Ext != ".cpp" && Ext != ".h") || E.path().string().find("/tests/fixtures/") != std::string::npos) continue;
    std::ifstream In(E.path());
    std::stringstream S;
    S << In.rdbuf();
    Sources.emplace_back(E.path().string(), S.str());
  }
}

// The test sources: path and text.
std::vector<std::pair<std::string, std::string>> TestSources() {
  std::vector<std::pair<std::string, std::string>> Sources;
  AddSources(LEXAVO_SOURCE_DIR "/tests", Sources);
  return Sources;
}

}  // namespace

TEST(TestJudges, AMissingJudgeSkipsUnlessTheJudgesWereAskedFor) {
  struct Case {
    bool Present;
    const char* Required;
    bool WentOn;
    int Parts;
    ::testing::TestPartResult::Type Type;
  };
  using T = ::testing::TestPartResult;
  for (const Case& C : {Case{false, nullptr, false, 1, T::kSkip}, Case{false, "0", false, 1, T::kSkip},
                        Case{false, "1", false, 1, T::kFatalFailure}, Case{true, nullptr, true, 0, T::kSuccess},
                        Case{true, "1", true, 0, T::kSuccess}}) {
    const std::string What =
        std::string(C.Present ? "present" : "missing") + ", LEXAVO_REQUIRE_JUDGES=" + (C.Required ? C.Required : "unset");
    ::testing::TestPartResultArray Results;
    RunNeedingXmllint(C.Present, C.Required, Results);
    EXPECT_EQ(WentOn, C.WentOn) << What;
    ASSERT_EQ(Results.size(), C.Parts) << What;
    if (C.Parts == 0) continue;
    EXPECT_EQ(Results.GetTestPartResult(0).type(), C.Type) << What;
    const std::string Message = Results.GetTestPartResult(0).message();
    EXPECT_NE(Message.find("xmllint"), std::string::npos) << Message;
    EXPECT_NE(Message.find("libxml2-utils"), std::string::npos) << Message;
  }
}

TEST(TestJudges, APartThatNeedsAMissingJudgeSkipsOrFailsWhenTheJudgesWereAskedFor) {
  TPathFolder Folder(false);
  TEnvScope Path("PATH", Folder.Path().c_str());
  for (const char* Required : {static_cast<const char*>(nullptr), "1"}) {
    TEnvScope Mode("LEXAVO_REQUIRE_JUDGES", Required);
    ::testing::TestPartResultArray Results;
    bool AtHand = true;
    {
      ::testing::ScopedFakeTestPartResultReporter Reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &Results);
      AtHand = JudgeAtHand("pdfinfo");
    }
    EXPECT_FALSE(AtHand);
    // Never silent: a skip that marks the test, or a failure when the judges were asked for.
    ASSERT_EQ(Results.size(), 1);
    EXPECT_EQ(Results.GetTestPartResult(0).type(),
              Required ? ::testing::TestPartResult::kNonFatalFailure : ::testing::TestPartResult::kSkip);
    EXPECT_NE(std::string(Results.GetTestPartResult(0).message()).find("pdfinfo"), std::string::npos);
  }
}

// Every judge a test names is in the table, and the table's packages are the ones the
// test command installs.
TEST(TestJudges, EveryJudgeIsInstalledByTheTestCommand) {
  std::ifstream SetupFile(LEXAVO_SOURCE_DIR "/tools/setup.sh");
  std::stringstream Setup;
  Setup << SetupFile.rdbuf();
  const std::string Text = Setup.str();
  // The test command installs both lists: the program's and the tests'.
  std::set<std::string> Packages;
  for (const char* List : {"\nPROGRAM_PACKAGES=(", "\nTEST_PACKAGES=("}) {
    const size_t From = Text.find(List), To = Text.find(')', From);
    ASSERT_NE(From, std::string::npos) << List;
    const size_t Start = From + std::strlen(List);
    std::stringstream Words(Text.substr(Start, To - Start));
    for (std::string W; Words >> W;) Packages.insert(W);
  }
  for (const TJudge& J : JudgeTable())
    EXPECT_TRUE(Packages.count(J.Package) || J.Package == "coreutils")  // coreutils: always there
        << J.Name << " comes with " << J.Package << ", which tools/setup.sh does not install";

  const std::regex Use(R"re((REQUIRE_JUDGE|JudgeAtHand)\("([^"]+)"\))re");
  std::set<std::string> Named;
  for (const auto& [Path, Source] : TestSources()) {
    if (Path.find("/tests/common/") != std::string::npos || Path.find("TestSupport_test") != std::string::npos)
      continue;
    for (std::sregex_iterator It(Source.begin(), Source.end(), Use), End; It != End; ++It) Named.insert((*It)[2]);
  }
  EXPECT_GT(Named.size(), 10u);
  const std::string Py = PythonJudge();
  for (const std::string& N : Named) {
    if (FindJudge(N)) continue;
    // Other modules must be python3's own: they import without the site's packages.
    EXPECT_EQ(N.rfind("python3:", 0), 0u) << N << " is no judge of the table in tests/common/Judges.h";
    if (N.rfind("python3:", 0) == 0 && !Py.empty()) {
      EXPECT_EQ(RunCommand(Py + " -S -c 'import " + N.substr(8) + "' >/dev/null 2>&1"), 0)
          << N << " is no module of python3 itself: it needs an entry with its package in tests/common/Judges.h";
    }
  }
}

namespace {

// The places ("line: text") where a test skips, or returns quietly, for a missing judge
// on a check of its own instead of REQUIRE_JUDGE or JudgeAtHand, which say so.
std::vector<std::string> OwnJudgeSkips(const std::string& Text) {
  static const std::regex Check(R"(HaveProgram|CommandOnPath|PythonHasModule|Python\(\)\.empty|)"
                                R"(HaveTool|command -v|-c 'import|QFile::exists)");
  static const std::regex Quiet(
      R"(if\s*\(\s*(!\s*(HaveProgram|CommandOnPath|PythonHasModule|PythonImports|HaveTool)\s*\(|)"
      R"((PythonJudge|Python)\(\)\.empty\(\)|!\s*MissingJudge\s*\())");
  static const std::regex Leaves(R"(^\s*(return|continue|break)\b|\)\s*(return|continue|break)\b)");
  std::vector<std::string> Found;
  std::stringstream Lines(Text);
  std::string Previous, Line;
  for (int No = 1; std::getline(Lines, Line); ++No, Previous = Line) {
    const bool Skips = Line.find("GTEST_SKIP") != std::string::npos && std::regex_search(Previous + Line, Check);
    const bool Returns = std::regex_search(Line, Leaves) &&
                         (std::regex_search(Line, Quiet) || std::regex_search(Previous, Quiet));
    if (Skips || Returns) Found.push_back(std::to_string(No) + ": " + Line);
  }
  return Found;
}

}  // namespace

// A test that needs a judge asks for it through REQUIRE_JUDGE or JudgeAtHand, never by a
// check of its own that skips or returns without a word.
TEST(TestJudges, NoTestSkipsForAMissingJudgeOnItsOwn) {
  const struct {
    const char* Source;
    bool Own;
  } Cases[] = {
      {"  if (!CommandOnPath(\"xmllint\")) GTEST_SKIP() << \"no xmllint\";", true},
      {"  if (!CommandOnPath(\"xmllint\")) return;", true},
      {"  if (PythonJudge().empty())\n    return;", true},
      {"  for (auto& C : Cases) {\n    if (!PythonImports(\"odf\")) continue;", true},
      {"  if (!MissingJudge(\"pdfinfo\").empty()) return;", true},
      {"  REQUIRE_JUDGE(\"xmllint\");\n  if (!JudgeAtHand(\"pdfinfo\")) return;", false},
      {"  if (CommandOnPath(\"magick\")) return {\"magick\", \"magick identify\"};", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(!OwnJudgeSkips(C.Source).empty(), C.Own) << C.Source;

  for (const auto& [Path, Text] : TestSources()) {
    if (Path.find("/tests/common/") != std::string::npos || Path.find("TestSupport_test") != std::string::npos)
      continue;
    for (const std::string& F : OwnJudgeSkips(Text))
      ADD_FAILURE() << Path << ":" << F << "\nskips for a missing judge by itself: use REQUIRE_JUDGE or JudgeAtHand";
  }
}

// A judge runs as the test command installed it, whatever the calling shell left behind:
// in C.UTF-8 under a German locale, with the system's python3 while a python3 without its
// modules comes first on the path and a module of the same name lies on PYTHONPATH, and
// with its warnings on standard error apart from its output.
TEST(TestJudges, AJudgeRunsAsTheTestCommandInstalledIt) {
  REQUIRE_JUDGE("python3:openpyxl");
  TEnvScope All("LC_ALL", "de_DE.UTF-8"), Lang("LANG", "de_DE.UTF-8"), Numeric("LC_NUMERIC", "de_DE.UTF-8");
  TPathFolder Folder(false);
  std::ofstream(Folder.Path() + "/python3") << "#!/bin/sh\necho 'a python3 of its own'\nexit 1\n";
  ::chmod((Folder.Path() + "/python3").c_str(), 0755);
  std::ofstream(Folder.Path() + "/openpyxl.py") << "raise SystemExit('the module on PYTHONPATH')\n";
  const std::string OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  TEnvScope Path("PATH", (Folder.Path() + ":" + OldPath).c_str()), PyPath("PYTHONPATH", Folder.Path().c_str());
  const TCommandRun Run = RunPython(
      "import locale, sys, warnings, openpyxl\n"
      "warnings.warn('a warning of the judge')\n"
      "print(locale.setlocale(locale.LC_ALL, ''), sys.stdout.encoding, locale.format_string('%.1f', 2.5), '\\u00e9', sys.argv[1])\n",
      {"\xC3\xA4"});
  EXPECT_TRUE(Run.Ok()) << Run;
  EXPECT_EQ(Run.Out, "C.UTF-8 utf-8 2.5 \xC3\xA9 \xC3\xA4\n") << Run;
  EXPECT_NE(Run.Err.find("a warning of the judge"), std::string::npos) << Run;
  // A shell command's output and errors, its exit status and its input.
  const TCommandRun Shell = RunJudge("cat; printf ' %s' \"$LC_ALL\"; echo trouble >&2; exit 3", "given");
  EXPECT_EQ(Shell.Exit, 3);
  EXPECT_EQ(Shell.Out, "given C.UTF-8");
  EXPECT_EQ(Shell.Err, "trouble\n");
  // A megabyte each way through the pipes at once.
  const std::string Big(1 << 20, 'x');
  const TCommandRun Both = RunJudge("tee /dev/stderr", Big);
  EXPECT_TRUE(Both.Ok()) << Both.Exit;
  EXPECT_TRUE(Both.Out == Big && Both.Err == Big) << Both.Out.size() << " and " << Both.Err.size() << " bytes";
}

namespace {

// A source split into its code (comments dropped, the insides of literals blanked, lines
// kept) and its string literals with their lines.
struct TSourceParts {
  std::string Code;
  std::vector<std::pair<int, std::string>> Literals;
};

TSourceParts SplitSource(const std::string& Text) {
  TSourceParts P;
  int Line = 1;
  size_t I = 0;
  auto keepLines = [&](size_t From, size_t To) {
    for (size_t K = From; K < To; ++K)
      if (Text[K] == '\n') P.Code += '\n', ++Line;
  };
  while (I < Text.size()) {
    const char C = Text[I];
    if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '/') {
      const size_t E = Text.find('\n', I);
      I = E == std::string::npos ? Text.size() : E;
    } else if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '*') {
      const size_t E = std::min(Text.find("*/", I + 2), Text.size() - 2) + 2;
      keepLines(I, E);
      I = E;
    } else if (C == 'R' && I + 1 < Text.size() && Text[I + 1] == '"' &&
               (I == 0 || !(std::isalnum(static_cast<unsigned char>(Text[I - 1])) || Text[I - 1] == '_') ||
                (I >= 1 && (Text[I - 1] == '8' || Text[I - 1] == 'L' || Text[I - 1] == 'u' || Text[I - 1] == 'U')))) {
      const size_t Open = Text.find('(', I + 2);
      const std::string Close = ")" + Text.substr(I + 2, Open - I - 2) + "\"";
      const size_t E = std::min(Text.find(Close, Open), Text.size());
      P.Literals.emplace_back(Line, Text.substr(Open + 1, E - Open - 1));
      P.Code += "\"\"";
      keepLines(I, E);
      I = std::min(E + Close.size(), Text.size());
    } else if (C == '"' || (C == '\'' && !(I > 0 && std::isxdigit(static_cast<unsigned char>(Text[I - 1]))))) {
      // A literal ('\'' after a digit is a digit separator).
      std::string Body;
      size_t K = I + 1;
      for (; K < Text.size() && Text[K] != C && Text[K] != '\n'; ++K) {
        if (Text[K] == '\\' && K + 1 < Text.size()) Body += Text[K++];
        Body += Text[K];
      }
      if (C == '"') P.Literals.emplace_back(Line, Body);
      P.Code += std::string(2, C);
      I = K + 1;
    } else {
      P.Code += C;
      if (C == '\n') ++Line;
      ++I;
    }
  }
  return P;
}

// The places where Text starts a process or a python3 of its own, each as "line: what".
// Only the shared runner (tests/common/RunCommand.h) starts processes: every other start
// (QProcess, system, popen, the exec family, posix_spawn, fork, clone) is one, and so is
// every python that a command names (python3 -c, env python3, a path to one, "python3"
// held in a variable): the path or the caller's environment would pick that python.
// "python3" alone is the judge's name, for REQUIRE_JUDGE and JudgeAtHand.
// Pythons false: the starts only (the judges' table names "python3" as data).
std::vector<std::string> OwnProcessStarts(const std::string& Text, bool Pythons = true) {
  static const std::regex Start(
      R"((^|[^\w:.>])(::|std::)?(system|popen|fork|vfork|clone|clone3|execl|execlp|execle|execv|execvp|execvpe|)"
      R"(execve|execveat|fexecve|posix_spawn|posix_spawnp|wordexp)\s*\(|\bQProcess\b|\bsyscall\s*\(\s*SYS_(clone3?|v?fork|execve(at)?)\b)");
  // A python word that a command would run: alone, or before an option, a path, a quote,
  // a redirection or a script ("python3 failed" is a message).
  static const std::regex Python(
      R"((^|[^\w.-])python[0-9.]*(?=\s*$|\s+([-/'"<$.]|\w[\w./-]*\.py\b)))");
  static const std::regex JudgeName(R"(\b(REQUIRE_JUDGE|JudgeAtHand)\s*\()");
  const TSourceParts Parts = SplitSource(Text);
  std::vector<std::string> Found;
  std::stringstream Lines(Parts.Code);
  std::string Line;
  std::vector<std::string> CodeLines;
  for (int No = 1; std::getline(Lines, Line); ++No) {
    CodeLines.push_back(Line);
    std::smatch M;
    if (std::regex_search(Line, M, Start)) Found.push_back(std::to_string(No) + ": " + M.str());
  }
  for (const auto& [No, Literal] : Parts.Literals) {
    if (!Pythons || !std::regex_search(Literal, Python)) continue;
    // The judge's name on a line that asks for the judge.
    if (Literal == "python3" && size_t(No) <= CodeLines.size() && std::regex_search(CodeLines[size_t(No) - 1], JudgeName))
      continue;
    Found.push_back(std::to_string(No) + ": \"" + Literal + "\"");
  }
  return Found;
}

// The sources of the tests and of the benchmarks: path and text.
std::vector<std::pair<std::string, std::string>> TestAndBenchSources() {
  std::vector<std::pair<std::string, std::string>> Sources = TestSources();
  AddSources(LEXAVO_SOURCE_DIR "/bench", Sources);
  return Sources;
}

}  // namespace

// The scan sees every way of starting an outside program beside the shared runner, and
// lets the runner's own forms and the words that merely look alike pass.
TEST(TestJudges, TheScanSeesEveryProgramStartedBesideTheRunner) {
  const struct {
    const char* Source;
    bool Own;
  } Cases[] = {
      {"  std::system(\"xmllint --noout f\");", true},
      {"  FILE* p = popen(cmd.c_str(), \"r\");", true},
      {"  RunCommand(\"python3 -c 'import odf'\");", true},
      {"  RunCommand(\"cd '\" + Dir + \"' && python3 -c 'print(1)'\");", true},
      {"  RunCommand(\"python3 /tmp/judge.py \" + File);", true},
      {"  RunCommand(\"env python3 -c 'import docx'\");", true},
      {"  RunCommand(\"/usr/bin/env python3 -c 'import docx'\");", true},
      {"  const std::string Judge = \"python3\";\n  RunCommand(Judge + \" -c 'import odf'\");", true},
      {"  QProcess p;\n  p.start(\"xmllint\", {\"--noout\", F});", true},
      {"  const int Rc = QProcess::execute(\"xmllint\", {F});", true},
      {"  ::execlp(\"xmllint\", \"xmllint\", F, nullptr);", true},
      {"  posix_spawnp(&Pid, \"xmllint\", nullptr, nullptr, Argv, environ);", true},
      // A shell script that names its python, a raw string, a fork of the test itself.
      {"  RunCommand(R\"(cd d && python3.11 -c 'x')\");", true},
      {"  const pid_t Pid = ::fork();", true},
      {"  const long Pid = syscall(SYS_clone3, &Args, sizeof Args);", true},
      {"  const char* Py = \"/usr/bin/python3\";", true},
      // The runner's forms, the judges' names and words that look alike.
      {"  REQUIRE_JUDGE(\"python3\");\n  REQUIRE_JUDGE(\"python3:openpyxl\");", false},
      {"  if (JudgeAtHand(\"python3\") && JudgeAtHand(\"python3:odf\")) {}", false},
      {"  RunCommand(PythonJudge() + \" -c 'import odf'\");\n  RunPython(\"import sys\");", false},
      {"  const QLocale L = QLocale::system();  // not system(\"x\") nor fork()", false},
      {"  /* popen(\"python3 -c x\") */ ADD_FAILURE() << \"cannot fork() here\";", false},
      {"  EXPECT_EQ(Run.Err, \"the Python judge\");  // python3 -c", false},
      {"  const int Count = 1'000'000; Result.system_time = 0;", false},
      {"  if (Call == SYS_clone3) return EPERM;  // a filter that refuses threads", false},
      {"  for (const char* J : {\"python3\", \"xmllint\"}) REQUIRE_JUDGE(J);", false},
      {"  EXPECT_TRUE(Run.Ok()) << \"python3 failed: \" << Run;", false},
  };
  for (const auto& C : Cases) {
    const std::vector<std::string> Found = OwnProcessStarts(C.Source);
    std::string All;
    for (const std::string& F : Found) All += F + "\n";
    EXPECT_EQ(!Found.empty(), C.Own) << C.Source << "\nfound:\n" << All;
  }
}

// Every outside program of the tests and the benchmarks runs through the shared runner of
// RunCommand.h (RunJudge and its short forms, TChildProcess, ForkTestChild): no process
// is started any other way, and no python that the path picks.
TEST(TestJudges, EveryJudgeRunsThroughTheSharedRunner) {
  int Checked = 0;
  for (const auto& [Path, Text] : TestAndBenchSources()) {
    if (Path.find("/tests/common/RunCommand.h") != std::string::npos || Path.find("TestSupport_test") != std::string::npos)
      continue;
    ++Checked;
    for (const std::string& F : OwnProcessStarts(Text, Path.find("/tests/common/Judges.h") == std::string::npos))
      ADD_FAILURE() << Path << ":" << F
                    << "\nstarts a program beside the shared runner: use RunJudge, RunCommand, RunPython, "
                       "PythonJudge(), TChildProcess or ForkTestChild of tests/common/RunCommand.h";
  }
  EXPECT_GT(Checked, 130);
}

// The tests that run LibreOffice hold ctest's lock "soffice", which CMakeLists.txt gives
// to the tests whose names hold "LibreOffice".
TEST(TestJudges, TestsThatRunLibreOfficeShareIt) {
  const std::regex Test(R"(\nTEST(_F)?\((\w+),\s*(\w+)\))");
  int Found = 0;
  for (const auto& [Path, Text] : TestSources()) {
    std::vector<std::pair<size_t, std::string>> Starts;
    for (std::sregex_iterator It(Text.begin(), Text.end(), Test), End; It != End; ++It)
      Starts.emplace_back(size_t(It->position()), (*It)[2].str() + "." + (*It)[3].str());
    for (size_t I = 0; I < Starts.size(); ++I) {
      const size_t To = I + 1 < Starts.size() ? Starts[I + 1].first : Text.size();
      if (Text.substr(Starts[I].first, To - Starts[I].first).find("REQUIRE_JUDGE(\"soffice\")") == std::string::npos)
        continue;
      ++Found;
      EXPECT_NE(Starts[I].second.find("LibreOffice"), std::string::npos)
          << Starts[I].second << " (" << Path << ") runs soffice: its name must hold \"LibreOffice\"";
    }
  }
  EXPECT_GT(Found, 5);
}

namespace {

// Work in proportion to N.
size_t Linear(const std::string& S) {
  size_t Sum = 0;
  for (char C : S) Sum = Sum * 31 + size_t(C);
  return Sum;
}

// Work in proportion to the square of N: every position meets the rest, one after another.
size_t Quadratic(const std::string& S) {
  size_t Sum = 0;
  for (size_t I = 0; I < S.size(); ++I)
    for (size_t J = I + 1; J < S.size(); ++J) Sum = Sum * 31 + size_t(S[I] ^ S[J]);
  return Sum;
}

}  // namespace

TEST(TestCpuTime, LinearWorkPassesAndQuadraticWorkFails) {
  volatile size_t Sink = 0;
  // The same linear work as reference and as work: well within a factor of 3, and dear
  // enough (some tens of milliseconds) that no pause a busy machine charges decides.
  const std::string Big(48 << 20, 'a');
  EXPECT_TRUE(CpuWithin(3, [&] { Sink = Sink + Linear(Big); }, [&] { Sink = Sink + Linear(Big); }));
  const std::string S(30000, 'a');
  // 30,000 steps against 450 million: far beyond 100.
  const ::testing::AssertionResult R =
      CpuWithin(100, [&] { Sink = Sink + Quadratic(S); }, [&] { Sink = Sink + Linear(S); });
  EXPECT_FALSE(R);
  EXPECT_NE(std::string(R.message()).find("linear reference"), std::string::npos) << R.message();
}

TEST(TestCpuTime, WaitingCostsNoCpu) {
  const double Waited = CpuSecondsOf([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  EXPECT_LT(Waited, 0.1);
  // The process clock sees the work of another thread, the thread clock does not. The
  // worker works until its own clock shows 300 ms: far more than starting and joining it
  // costs the waiting thread, which on a busy machine can be several milliseconds.
  volatile size_t Sink = 0;
  const std::string S(3000, 'a');
  double ThreadCpu = 0, WorkerCpu = 0;
  const double ProcessCpu = CpuSecondsOf(
      [&] {
        ThreadCpu = CpuSecondsOf([&] {
          std::thread([&] {
            WorkerCpu = CpuSecondsOf([&] {
              for (const double T0 = CpuSeconds(); CpuSeconds() - T0 < 0.3;) Sink = Sink + Quadratic(S);
            });
          }).join();
        });
      },
      TCpuClock::Process);
  EXPECT_GE(WorkerCpu, 0.3);
  EXPECT_GE(ProcessCpu, WorkerCpu) << ProcessCpu << " s of the process, " << WorkerCpu << " s of the worker";
  EXPECT_GT(ProcessCpu, 4 * ThreadCpu) << ProcessCpu << " s of the process, " << ThreadCpu << " s of the thread";
}

// The kernel stops a child at its budget by the CPU time it charges at its clock's ticks,
// while the child's CPU time as reported is what it ran: on a busy machine, where other
// programs wake up between the ticks, the child is charged ticks it shared and stopped
// somewhat before it ran its whole budget (0.87 s of 1 s seen). Half the budget tells a
// stop by the budget from one that came early (no budget given, or one of 0 s).
TEST(TestCpuBudget, AChildIsStoppedByItsCpuBudgetNotByWaiting) {
  const TChildRun Spinning = RunWithCpuBudget("while :; do :; done", 1);
  EXPECT_TRUE(Spinning.Status != -1 && WIFSIGNALED(Spinning.Status) && WTERMSIG(Spinning.Status) == SIGXCPU)
      << "stopped otherwise than by the signal of its CPU limit: " << Spinning.Describe();
  EXPECT_TRUE(Spinning.OutOfCpu()) << Spinning.Describe();
  EXPECT_GE(Spinning.CpuSeconds, 0.5) << Spinning.Describe();
  // Waiting longer than the budget costs no CPU: the child ends of itself.
  const TChildRun Waiting = RunWithCpuBudget("sleep 2; echo waited; exit 3", 1);
  EXPECT_TRUE(Waiting.Exited(3)) << Waiting.Describe();
  EXPECT_FALSE(Waiting.OutOfCpu());
  EXPECT_EQ(Waiting.Output, "waited\n");
  EXPECT_LT(Waiting.CpuSeconds, 0.5) << Waiting.Describe();
}

// A file of a test that cannot be written says why, and that the disk is full when the
// write met its end of room (/dev/full answers every write so); a write that fails for
// another reason says that reason alone.
TEST(TestRoom, AWriteThatRunsOutOfRoomSaysTheDiskIsFull) {
  const std::string Data(100000, 'x');
  const ::testing::AssertionResult Whole = WriteTestFile("/dev/full", Data);
  EXPECT_FALSE(Whole);
  EXPECT_NE(std::string(Whole.message()).find("No space left on device"), std::string::npos) << Whole.message();
  EXPECT_NE(std::string(Whole.message()).find("the disk is full"), std::string::npos) << Whole.message();
  TTestFileWriter Pieces("/dev/full");
  Pieces.Write("head");
  Pieces.Write(Data);
  const ::testing::AssertionResult Piecewise = Pieces.Finish();
  EXPECT_FALSE(Piecewise);
  EXPECT_NE(std::string(Piecewise.message()).find("(0 of 100004 bytes written)"), std::string::npos)
      << Piecewise.message();
  EXPECT_NE(std::string(Piecewise.message()).find("the disk is full"), std::string::npos) << Piecewise.message();
  const ::testing::AssertionResult Missing = WriteTestFile(TestTempFolder() + "/lexavo-no-such-folder/f", Data);
  EXPECT_FALSE(Missing);
  EXPECT_NE(std::string(Missing.message()).find("No such file or directory"), std::string::npos) << Missing.message();
  EXPECT_EQ(std::string(Missing.message()).find("the disk is full"), std::string::npos) << Missing.message();
}

// What a run of LibreOffice says: its failure with its exit status and standard error, why
// it exits with 77, and that the room for its profile and output ran out where the folder's
// file system has none (as /proc has none), even when it ended with 0, since a conversion
// that cannot write its output still ends so.
TEST(TestRoom, LibreOfficeSaysWhenTheRoomRanOut) {
  const std::string Roomy = TestTempFolder();
  ASSERT_EQ(RoomNote(Roomy), "") << "the temporary folder has no room for this test";
  const auto Ended = [](int Exit, const std::string& Err) {
    TCommandRun Run;
    Run.Exit = Exit;
    Run.Err = Err;
    return Run;
  };
  struct {
    const char* What;
    std::string Folder;
    TCommandRun Run;
    std::vector<std::string> Said;  // empty: nothing to say
  } const Cases[] = {
      {"a run with room", Roomy, Ended(0, ""), {}},
      {"a failure", Roomy, Ended(1, "Error: source file could not be loaded"),
       {"soffice --convert-to csv t.xlsx failed: exit 1", "source file could not be loaded"}},
      {"no profile", Roomy, Ended(77, ""), {"exit 77", "could not write its profile in " + Roomy}},
      {"no room for the output", "/proc", Ended(0, ""), {"ended with 0", "the disk is full", "cut short"}},
      {"no room for the profile", "/proc", Ended(77, ""), {"could not write its profile", "the disk is full"}},
  };
  for (const auto& C : Cases) {
    const std::string Said = SofficeTrouble(C.Folder, "--convert-to csv t.xlsx", C.Run);
    if (C.Said.empty()) {
      EXPECT_EQ(Said, "") << C.What;
    }
    for (const std::string& S : C.Said) EXPECT_NE(Said.find(S), std::string::npos) << C.What << ": " << Said;
  }
}

// Every test program notes after a failure that the temporary folder's file system has no
// room, when it has none: the program is run again for a test that fails, with its temporary
// folder on a file system without room (/proc) and on one with room.
TEST(TestRoom, AFailureWhereTheRoomRanOutIsNoted) {
  if (std::getenv("LEXAVO_ROOM_INNER")) GTEST_SKIP() << "inner run";
  for (const bool Full : {true, false}) {
    const std::string Tmp = Full ? "/proc" : TestTempFolder();
    const TCommandRun Run = RunJudge("TMPDIR=" + ShellQuote(Tmp) + " LEXAVO_ROOM_INNER=1 " + ShellQuote(SelfExe()) +
                                     " --gtest_filter=TestRoom.InnerFailure");
    EXPECT_EQ(Run.Exit, 1) << Run;
    EXPECT_NE(Run.Out.find("a failure of the inner run"), std::string::npos) << Run.Out;
    const size_t Note = Run.Out.find("[ room     ] the disk is full: the file system of " + Tmp);
    EXPECT_EQ(Note != std::string::npos, Full) << Tmp << "\n" << Run.Out;
  }
}

// The inner run of AFailureWhereTheRoomRanOutIsNoted.
TEST(TestRoom, InnerFailure) {
  if (!std::getenv("LEXAVO_ROOM_INNER")) GTEST_SKIP() << "runs inside TestRoom.AFailureWhereTheRoomRanOutIsNoted";
  ADD_FAILURE() << "a failure of the inner run";
}
