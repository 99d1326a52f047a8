// The main window when memory runs out: a large text is loaded into the counter's input,
// the window is resized and the text counted, in a child process whose address space is
// limited, so that a text the memory cannot take is refused. The program must live on, say
// so, and keep the text. The outer test starts this test binary again under the limit; the inner test
// does the work there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QMouseEvent>
#include <QMimeData>
#include <QUrl>
#include <QTabWidget>
#include <QTextBlock>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "AddressSpaceWatch.h"
#include "AdvancedMemo.h"
#include "CpuBudget.h"
#include "Judges.h"
#include "MemoRefusals.h"
#include "Patience.h"
#include "ProgramFolders.h"
#include "QNLProgObj.h"
#include "RefuseNewThreads.h"
#include "Sanitizers.h"
#include "SeededNumbers.h"
#include "SelfExe.h"
#include "SprResGlobal.h"
#include "ZelSettingsObject.h"
#include "u_prog.h"

namespace fs = std::filesystem;

namespace {

// Size of the process's address space in bytes.
uint64_t AddressSpaceBytes() {
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

// The main window, shown on the counter tab, with the messages it shows collected.
struct TCounterWindow {
    std::vector<std::tuple<std::string, std::string, bool>> Messages;
    std::unique_ptr<Tprog> W = std::make_unique<Tprog>();
    TCounterWindow() {
        W->OnShowMessage = [this](const std::string& C, const std::string& T, bool E) { Messages.emplace_back(C, T, E); };
        W->resize(900, 700);
        W->show();
        W->pc->setCurrentWidget(W->tab_counter);
    }
};

}  // namespace

namespace {

// A value in kB of /proc/self/status.
int64_t StatusKB(const std::string& Key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, Key.size() + 1, Key + ":") == 0) return std::atoll(line.c_str() + Key.size() + 1);
    return -1;
}

}  // namespace

namespace {

// Lines of about LineBytes bytes of words drawn from a vocabulary of Vocabulary words with
// the weights of a natural text (the word of rank r one in (r + 1)^0.935), words of Latin
// letters and, one in three, of Cyrillic ones, written to Out until it holds Bytes bytes;
// gives the number of lines. Counted by words, such a text makes a table of many rows.
int64_t WriteDrawnWords(std::ofstream& Out, int64_t Bytes, int Vocabulary, size_t LineBytes) {
    std::vector<double> upTo(static_cast<size_t>(Vocabulary));
    double sum = 0;
    for (int r = 0; r < Vocabulary; ++r) upTo[size_t(r)] = sum += std::pow(double(r + 1), -0.935);
    static const char* const latin[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "k", "l", "m", "n", "o", "p", "r", "s", "t", "u", "w"};
    static const char* const cyrillic[] = {"\u0430", "\u0431", "\u0432", "\u0433", "\u0434", "\u0435", "\u0436", "\u0437", "\u0438", "\u043A",
                                           "\u043B", "\u043C", "\u043D", "\u043E", "\u043F", "\u0440", "\u0441", "\u0442", "\u0443", "\u0444"};
    TSeededNumbers next{11u};
    int64_t written = 0, lines = 0;
    std::string line;
    while (written < Bytes) {
        const double at = double(next(1u << 24)) / double(1u << 24) * sum;
        int r = int(std::lower_bound(upTo.begin(), upTo.end(), at) - upTo.begin());
        const char* const* letters = r % 3 == 1 ? cyrillic : latin;
        std::string word;
        for (r = std::min(r, Vocabulary - 1) + 20 * 20; r > 0; r /= 20) word += letters[r % 20];
        line += (line.empty() ? "" : " ") + word;
        if (line.size() >= LineBytes) {
            Out << line << '\n';
            written += int64_t(line.size()) + 1;
            ++lines;
            line.clear();
        }
    }
    return lines;
}

}  // namespace

TEST(OutOfMemory, InnerLoadResizeAndCount) {
    const char* sizeText = std::getenv("LEXAVO_MEMORY_CHILD");
    if (!sizeText) GTEST_SKIP() << "runs only in the child process";
    const TProgramFolders folders("lexavo_memory");
    const fs::path& root = folders.Root;
    const int64_t textBytes = std::atoll(sizeText) << 20;
    const fs::path file = root / "large.txt";
    int64_t lines = 0;
    {
        std::ofstream out(file, std::ios::binary);
        const char* lineText = std::getenv("LEXAVO_MEMORY_LINE");
        if (const char* vocabulary = std::getenv("LEXAVO_MEMORY_VOCABULARY")) {
            lines = WriteDrawnWords(out, textBytes, std::atoi(vocabulary), std::strlen(lineText));
        } else {
            // The line given may be several lines (the lines of a subtitle).
            const std::string unit = lineText ? lineText : "ab cd";
            const int64_t unitLines = int64_t(std::count(unit.begin(), unit.end(), '\n')) + 1;
            std::string chunk;
            for (int i = 0; i < 256; ++i) chunk += unit + "\n";
            for (int64_t n = 0; n < textBytes; n += int64_t(chunk.size())) {
                out << chunk;
                lines += 256 * unitLines;
            }
        }
    }
    const int64_t fileBytes = int64_t(fs::file_size(file));
    std::string fileText;
    {
        std::ifstream in(file, std::ios::binary);
        fileText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const int64_t estimate = TAdvancedMemo::MemoryNeeded(fileText);
    fileText = std::string();
    {
        TCounterWindow shown;
        auto& messages = shown.Messages;
        auto& w = shown.W;
        TAdvancedMemo* input = w->m_counter_in;
        ASSERT_TRUE(input->SetText("kept\r\ntext"));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // The address space from here on is what the load, the layout and the count may use:
        // the memo's estimate times the factor, the text the load holds beside it as it
        // checks, and a little for the buffers of the read.
        const double factor = std::atof(std::getenv("LEXAVO_MEMORY_FACTOR"));
        const uint64_t budget = uint64_t(double(estimate) * factor) + uint64_t(fileBytes) + (8u << 20);
        const int64_t startKB = StatusKB("VmSize");
        std::cout << "start: address space " << (AddressSpaceBytes() >> 20) << " MB, estimate " << (estimate >> 20)
                  << " MB, budget " << (budget >> 20) << " MB" << std::endl;
        rlimit lim{AddressSpaceBytes() + budget, AddressSpaceBytes() + budget};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &lim), 0);

        w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return file.string(); };
        w->Action("m_load_general")->trigger();
        const int shownLines = input->LineCount();
        const bool loaded = shownLines == lines + 1;
        std::cout << "loaded: " << loaded << " lines " << shownLines << " of " << lines + 1 << ", messages "
                  << messages.size() << " address space " << (AddressSpaceBytes() >> 20) << " MB" << std::endl;
        EXPECT_TRUE(loaded || input->Text() == "kept\r\ntext") << "the text is loaded whole or not at all";
        // The next resizes lay the text out anew, at other widths.
        for (const QSize s : {QSize(700, 600), QSize(1000, 750), QSize(640, 500)}) {
            w->resize(s);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
        }
        auto keys = [&](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys) {
            for (const auto& [key, mods] : Keys) {
                QKeyEvent press(QEvent::KeyPress, key, mods);
                QApplication::sendEvent(input, &press);
                QKeyEvent release(QEvent::KeyRelease, key, mods);
                QApplication::sendEvent(input, &release);
            }
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
        };
        auto copied = [] {
            const QMimeData* data = QApplication::clipboard()->mimeData();
            return data ? int64_t(data->data(QStringLiteral("text/plain")).size()) : int64_t(-1);
        };
        // Counted by words or letters (LEXAVO_MEMORY_COUNT), or as the settings are.
        if (const char* countType = std::getenv("LEXAVO_MEMORY_COUNT")) {
            TSettingsItem* type = w->SP->SettingsObj->Item(33);
            type->ValueInt = std::atoi(countType);
            type->ValueText = countType;
        }
        // What each step may say: nothing, or that memory is short for the result (a table of
        // the many words of a text counted by words) or, for an edit, for the change.
        const std::string result = "\"" + SprResString(688) + "\" is too large for the free memory";
        auto onlyShortMemory = [&](const std::string& Step, bool Result) {
            for (const auto& [caption, text, isError] : messages) {
                const bool said = text.find(Result ? result : std::string("is too large for the free memory")) != std::string::npos;
                EXPECT_TRUE(said) << Step << ": " << text;
            }
            const bool any = !messages.empty();
            messages.clear();
            return any;
        };
        int64_t copiedFirst = -1, copiedAfter = -1;
        // A result table of many rows (a text of many words counted by words) may take the
        // room a copy after it would need: the copy then says that memory is short.
        bool copyAfterRefused = false;
        const bool manyRows = std::getenv("LEXAVO_MEMORY_VOCABULARY") != nullptr;
        if (loaded) {
            // Select All and Copy of the whole text, kept on the clipboard while the text is
            // deleted and the deletion undone, done again and undone, and while it is counted;
            // then the result and Select All and Copy once more.
            keys({{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}});
            copiedFirst = copied();
            std::cout << "copied: " << copiedFirst << " bytes, messages " << messages.size() << " address space "
                      << (AddressSpaceBytes() >> 20) << " MB" << std::endl;
            onlyShortMemory("Select All and Copy", false);
            keys({{Qt::Key_Delete, Qt::NoModifier}});
            const bool deleted = input->LineCount() == 1;
            const bool refused = onlyShortMemory("Delete", false);
            EXPECT_TRUE(deleted != refused) << "the whole text is deleted, or the memo says memory is short";
            if (deleted) {
                keys({{Qt::Key_Z, Qt::ControlModifier}});
                EXPECT_EQ(input->LineCount(), shownLines) << "Undo gives the text back";
                keys({{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}});
                EXPECT_EQ(input->LineCount(), 1) << "Redo deletes it again";
                keys({{Qt::Key_Z, Qt::ControlModifier}});
                EXPECT_EQ(input->LineCount(), shownLines) << "Undo gives the text back again";
            }
            std::cout << "deleted and undone: " << deleted << ", address space " << (AddressSpaceBytes() >> 20) << " MB"
                      << std::endl;
            onlyShortMemory("Undo and Redo", false);
            w->bt_count->click();
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            const bool resultRefused = onlyShortMemory("Count with the copy on the clipboard", true);
            EXPECT_TRUE(resultRefused || w->m_counter_out->LineCount() > 1) << "the text is counted";
            QApplication::clipboard()->clear(QClipboard::Clipboard);
            QApplication::clipboard()->clear(QClipboard::Selection);
            keys({{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}});
            copiedAfter = copied();
            copyAfterRefused = onlyShortMemory("Select All and Copy after the count", false);
        }
        const int64_t peak = (StatusKB("VmPeak") - startKB) << 10;
        std::cout << "counted: result lines " << w->m_counter_out->LineCount() << " peak " << (peak >> 20) << " MB"
                  << std::endl;
        if (factor < 1) {
            EXPECT_FALSE(messages.empty()) << "a text that does not fit is refused, with the message";
            EXPECT_EQ(input->Text(), "kept\r\ntext") << "a text that does not fit is refused before it is loaded";
            if (!messages.empty()) {
                EXPECT_NE(std::get<1>(messages[0]).find("is too large for the free memory"), std::string::npos);
            }
        } else {
            EXPECT_TRUE(messages.empty()) << "a text that fits is loaded";
            EXPECT_TRUE(loaded);
            EXPECT_EQ(copiedFirst, fileBytes) << "the whole text is copied";
            if (!(manyRows && copyAfterRefused)) {
                EXPECT_EQ(copiedAfter, fileBytes) << "the whole text is copied after the count";
            }
            // Nor does the estimate ask for much more than the load, the edits and the count
            // took beside the text read.
            if (std::getenv("LEXAVO_MEMORY_TIGHT")) {
                EXPECT_LE(double(estimate), 1.25 * double(peak - fileBytes))
                    << "estimate " << (estimate >> 20) << " MB, peak " << (peak >> 20) << " MB, text "
                    << (fileBytes >> 20) << " MB";
            }
        }
        for (const auto& [caption, text, isError] : messages) {
            EXPECT_TRUE(isError);
            std::cout << "message: " << caption << ": " << text << std::endl;
        }
        EXPECT_EQ(input->LineCount(), loaded ? shownLines : 2) << "the text stays as it was";
        rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &unlimited);
    }
    std::cout << "LEXAVO-MEMORY-CHILD-DONE" << std::endl;
}

// Texts of short and of long lines, of Arabic lines that start with a number, of Hebrew
// subtitles and of an Arabic word list (a block for each line, most of them short), loaded into
// the counter's input, laid out at other widths, selected and copied whole, deleted, the
// deletion undone, done again and undone, counted with the copy still on the clipboard, and
// copied once more, in a child process whose address space leaves room for the memo's estimate
// of the text (and the text itself, which the load holds as it checks): each one loads, lays
// out, goes to the clipboard, is deleted and given back and is counted without running out of
// memory (also in a real X server, where Select All makes the selection the display's
// selection too); a text of many different words counted by words, whose result table of some
// hundred thousand rows may not fit beside it, is counted or its result refused with the
// result named. For texts of ordinary lines the estimate is at most a quarter more than the
// address space it took. With four fifths of that room, the text is refused with the message,
// the input keeps its text and the program goes on.
TEST(OutOfMemory, TextsThatFitTheEstimateLoadAndCountOthersAreRefused) {
    if (std::getenv("LEXAVO_MEMORY_CHILD") || std::getenv("LEXAVO_PASTE_CHILD")) GTEST_SKIP() << "inner run";
    SKIP_UNDER_ADDRESS_SANITIZER();
    const std::string prose = "the memo shows a text of many lines, and";
    std::string paragraph;
    while (paragraph.size() < 520) paragraph += "Größe der Wörter, naïve café résumé and more words ";
    const std::string arabic = "12 \u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0647\u0630\u0627 \u0646\u0635";
    const std::string subtitle = "12\n00:01:02,345 --> 00:01:04,567\n\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd, \u05de\u05d4 \u05e9\u05dc\u05d5\u05de\u05da?\n";
    const std::string wordList = "\u0643\u062a\u0627\u0628\tbook";
    struct TCase {
        const char* Name;
        int MB;
        std::string Line;
        const char* Factor;
        bool Tight;  // the estimate is at most a quarter more than the address space taken
        bool XServer = false;
        int Vocabulary = 0;  // words drawn from so many, else the line over and over
        const char* Count = nullptr;  // the count type, else the settings' (letters)
    };
    const bool xServer = JudgeAtHand("xvfb-run");
    const TCase cases[] = {
        {"short lines", 20, prose, "1.0", true},
        {"long lines", 20, paragraph, "1.0", true},
        {"long lines in an X server", 20, paragraph, "1.0", false, true},
        {"long lines of many words, counted by words", 20, paragraph, "1.0", false, false, 400000, "0"},
        {"lines of five bytes", 4, "ab cd", "1.0", false},
        {"Arabic lines that start with a number", 20, arabic, "1.0", true},
        {"Hebrew subtitles", 20, subtitle, "1.0", true},
        {"an Arabic word list with English beside each word", 20, wordList, "1.0", true},
        {"short lines, too little room", 20, prose, "0.8", false},
        {"long lines, too little room", 20, paragraph, "0.8", false},
        {"Hebrew subtitles, too little room", 20, subtitle, "0.8", false},
    };
    for (const TCase& c : cases) {
        // Without the X server (JudgeAtHand said so) its case would repeat the one offscreen.
        if (c.XServer && !xServer) continue;
        SCOPED_TRACE(c.Name);
        // The child starts under a limit of its address space (one that does not bind), as
        // the program does under any limit, so that its threads share the allocator's arenas
        // (ShareAllocatorArenasUnderAddressLimit); the inner test then lowers it.
        const std::string cmd = "ulimit -v 67108864 && env LEXAVO_MEMORY_CHILD=" + std::to_string(c.MB) + " LEXAVO_MEMORY_FACTOR=" + c.Factor +
                                (c.Tight ? " LEXAVO_MEMORY_TIGHT=1" : "") +
                                (c.Vocabulary ? " LEXAVO_MEMORY_VOCABULARY=" + std::to_string(c.Vocabulary) : "") +
                                (c.Count ? " LEXAVO_MEMORY_COUNT=" + std::string(c.Count) : "") +
                                " 'LEXAVO_MEMORY_LINE=" + c.Line + "' " +
                                (c.XServer ? "QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x900x24' '"
                                           : "QT_QPA_PLATFORM=offscreen '") +
                                SelfExe() + "' --gtest_filter=OutOfMemory.InnerLoadResizeAndCount 2>&1";
        // A budget of CPU time, not of time on the clock: a busy machine only makes it wait.
        const TChildRun run = RunWithCpuBudget(cmd, 300);
        const std::string& out = run.Output;
        EXPECT_TRUE(run.Exited(0)) << run.Describe() << "\n" << out;
        EXPECT_NE(out.find("LEXAVO-MEMORY-CHILD-DONE"), std::string::npos) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    }
}

namespace {

// A result table of the counter with Rows rows of words in Kind: "latin", "cyrillic", "arabic"
// (each such row a block of its own in the table layout), "both" (Latin and Arabic in turn)
// or "words" (the counter's words of many languages: Latin and Cyrillic, an Arabic one now
// and then); each row the word padded to its column, the count and the share, as the counter
// writes them.
std::string ResultTable(const std::string& Kind, int Rows) {
    static const std::u16string latin = u"abcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00FC\u00DF\u00E9",
                                cyrillic = u"\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u0439\u043A\u043B",
                                arabic = u"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0631\u0633\u0644\u0645";
    TSeededNumbers next{7u};
    std::string table;
    table.reserve(size_t(Rows) * 48);
    for (int i = 0; i < Rows; ++i) {
        const std::u16string* letters = &latin;
        if (Kind == "cyrillic" || (Kind == "words" && i % 3 == 1)) letters = &cyrillic;
        if (Kind == "arabic" || (Kind == "both" && i % 2 == 1) || (Kind == "words" && i % 200 == 7)) letters = &arabic;
        std::u16string word;
        for (uint32_t k = 0, n = 4 + next(10); k < n; ++k) word += (*letters)[next(uint32_t(letters->size()))];
        const std::string count = std::to_string(Rows - i);
        table += QString::fromStdU16String(word).toStdString() + std::string(size_t(std::max(2, 20 - int(word.size()))), ' ') +
                 std::string(9 - std::min<size_t>(9, count.size()), ' ') + count + "   0.01%\r\n";
    }
    return table;
}

}  // namespace

// A result table set into the counter's result box of the shown main window and laid out at
// its start and end, in a child process whose address space leaves room for the memo's
// estimate of the table alone (LEXAVO_TABLE_FACTOR times it): with all of it the table goes
// in whole (and comes out again), and the estimate is at least the address space that took
// and, for a table of 4 MB or more, at most a quarter more; with less the table is
// refused, the box keeps its text and the window says that the result does not fit.
TEST(OutOfMemory, InnerResultTableWithinItsEstimate) {
    const char* kind = std::getenv("LEXAVO_TABLE_CHILD");
    if (!kind) GTEST_SKIP() << "runs only in the child process";
    const TProgramFolders folders("lexavo_table_memory");
    const double factor = std::atof(std::getenv("LEXAVO_TABLE_FACTOR"));
    const std::string table = ResultTable(kind, std::atoi(std::getenv("LEXAVO_TABLE_ROWS")));
    {
        TCounterWindow shown;
        TAdvancedMemo* box = shown.W->m_counter_out;
        ASSERT_TRUE(box->TableLayout());
        ASSERT_TRUE(box->SetText("kept"));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // The allocator as a count leaves it: it has handed back a large block (the text it
        // counted), and takes blocks up to that size from its heap from then on.
        {
            std::string counted(64 << 20, 'x');
            ASSERT_EQ(counted[12345], 'x');
        }
        const int64_t estimate = TAdvancedMemo::MemoryNeeded(table, true);
        bool taken = false;
        std::string text;
        int64_t took = 0;
        {
            const TAddressSpaceWatch watch;
            const TAddressSpaceHeadroom room(uint64_t(double(estimate) * factor));
            ASSERT_TRUE(room.Ok());
            taken = box->SetText(table);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            took = watch.Peak();
        }
        text = box->Text();
        std::cout << kind << ": " << table.size() << " bytes in " << box->document()->blockCount()
                  << " blocks, estimate " << (estimate >> 10) << " KB, took " << (took >> 10) << " KB" << std::endl;
        if (factor >= 1) {
            EXPECT_TRUE(taken);
            EXPECT_TRUE(text == table) << "the table comes back whole";
            EXPECT_LE(took, estimate);
            if (table.size() >= (4u << 20)) {
                EXPECT_LE(double(estimate), 1.25 * double(took));
            }
            EXPECT_TRUE(shown.Messages.empty());
        } else {
            EXPECT_FALSE(taken);
            EXPECT_EQ(text, "kept");
            ASSERT_EQ(shown.Messages.size(), 1u);
            EXPECT_EQ(std::get<1>(shown.Messages[0]),
                      TAdvancedMemo::TooLargeForMemoryText("\"" + SprResString(688) + "\"", estimate));
        }
    }
    std::cout << "LEXAVO-TABLE-CHILD-DONE" << std::endl;
}

// The result tables of InnerResultTableWithinItsEstimate, each in a child process: of Latin,
// Cyrillic and Arabic words, of Latin and Arabic words in turn, of the counter's words of
// many languages, of 40 MB, of a megabyte and of a few rows; and an Arabic one with four
// fifths of the room.
TEST(OutOfMemory, ResultTablesFitTheirEstimate) {
    if (std::getenv("LEXAVO_TABLE_CHILD")) GTEST_SKIP() << "inner run";
    SKIP_UNDER_ADDRESS_SANITIZER();
    struct TCase {
        const char* Kind;
        int Rows;
        const char* Factor;
    };
    const TCase cases[] = {
        {"latin", 300000, "1"}, {"cyrillic", 300000, "1"}, {"arabic", 60000, "1"},  {"both", 60000, "1"},
        {"words", 300000, "1"}, {"latin", 1000000, "1"},    {"latin", 30000, "1"},   {"latin", 40, "1"},
        {"arabic", 60000, "0.8"},
    };
    for (const TCase& c : cases) {
        const std::string label = std::string(c.Kind) + ", " + std::to_string(c.Rows) + " rows, room " + c.Factor;
        // Under a limit of the address space that does not bind, as the program runs under any
        // limit (its threads share the allocator's arena); the inner test lowers it.
        const TChildRun run =
            RunWithCpuBudget("ulimit -v 67108864 && env LEXAVO_TABLE_CHILD=" + std::string(c.Kind) +
                                 " LEXAVO_TABLE_ROWS=" + std::to_string(c.Rows) + " LEXAVO_TABLE_FACTOR=" + c.Factor +
                                 " QT_QPA_PLATFORM=offscreen '" + SelfExe() +
                                 "' --gtest_filter=OutOfMemory.InnerResultTableWithinItsEstimate 2>&1",
                             120);
        EXPECT_TRUE(run.Exited(0)) << label << ": " << run.Describe() << "\n" << run.Output;
        EXPECT_NE(run.Output.find("LEXAVO-TABLE-CHILD-DONE"), std::string::npos) << label << "\n" << run.Output;
        EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << label << "\n" << run.Output;
    }
}

// Every way a text comes into a memo, with a text larger than the memory that is free:
// pasted with the keyboard and with the editor's own paste (its context menu's), dropped as
// text, dropped as a file on the window and on the memo, and set by a command. Each is
// refused with the message before the text document takes it; the memo keeps its text, and
// the program goes on. The outer test runs this in a child with a limited address space.
TEST(OutOfMemory, InnerPasteAndDrop) {
    const char* budgetText = std::getenv("LEXAVO_PASTE_CHILD");
    if (!budgetText) GTEST_SKIP() << "runs only in the child process";
    const TProgramFolders folders("lexavo_paste");
    const fs::path& root = folders.Root;
    // 40 MB in short lines: the memo would want about 330 MB to take it (its estimate), the
    // editor's own document and layout alone more than the budget of 200 MB. In a real X
    // server another program (xclip) holds the text of a given file as its selection.
    const char* selection = std::getenv("LEXAVO_PASTE_SELECTION_FILE");
    const fs::path file = selection ? fs::path(selection) : root / "large.txt";
    std::string text;
    if (selection) {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        text.reserve(41 << 20);
        while (text.size() < (40u << 20)) text += "ab cd\n";
        std::ofstream(file, std::ios::binary) << text;
    }
    ASSERT_GE(text.size(), 40u << 20);
    {
        TCounterWindow shown;
        auto& messages = shown.Messages;
        auto& w = shown.W;
        TAdvancedMemo* memo = w->m_counter_in;
        memo->SetText("kept");
        memo->setFocus();
        if (!selection) QApplication::clipboard()->setText(QString::fromStdString(text));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const uint64_t budget = uint64_t(std::atoll(budgetText)) << 20;
        rlimit lim{AddressSpaceBytes() + budget, AddressSpaceBytes() + budget};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &lim), 0);

        auto dropOn = [&](QWidget* Target, QMimeData* Data) {
            const QPoint at(Target->width() / 2, Target->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Target, &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Target, &drop);
        };
        const std::vector<std::pair<std::string, std::function<void()>>> ways = {
            {"Ctrl+V",
             [&] {
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
                 QApplication::sendEvent(memo, &press);
             }},
            {"the editor's paste", [&] { memo->paste(); }},
            {"a drop of text",
             [&] {
                 QMimeData data;
                 data.setText(QApplication::clipboard()->text());
                 dropOn(memo->viewport(), &data);
             }},
            {"a drop of the file on the window",
             [&] {
                 QMimeData data;
                 data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
                 dropOn(w.get(), &data);
             }},
            {"a drop of the file on the memo",
             [&] {
                 QMimeData data;
                 data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
                 data.setText(QString::fromStdString("file://" + file.string()));
                 dropOn(memo->viewport(), &data);
             }},
            {"a command's text", [&] { EXPECT_FALSE(memo->SetText(text)); }},
        };
        for (const auto& [way, work] : ways) {
            messages.clear();
            work();
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            std::cout << way << ": messages " << messages.size() << " address space " << (AddressSpaceBytes() >> 20)
                      << " MB" << std::endl;
            ASSERT_EQ(messages.size(), 1u) << way;
            EXPECT_TRUE(std::get<2>(messages[0])) << way;
            EXPECT_NE(std::get<1>(messages[0]).find("is too large for the free memory"), std::string::npos)
                << way << ": " << std::get<1>(messages[0]);
            EXPECT_EQ(memo->Text(), "kept") << way << ": the memo keeps its text";
        }
        // And the program goes on: a text that fits is still taken.
        QApplication::clipboard()->setText(QStringLiteral("small"));
        memo->moveCursor(QTextCursor::End);
        memo->paste();
        EXPECT_EQ(memo->Text(), "keptsmall");
        rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &unlimited);
    }
    std::cout << "LEXAVO-PASTE-CHILD-DONE" << std::endl;
}

namespace {

// Runs the inner test by Cmd with a budget of CPU time; it passes and says Done at its end.
void ExpectChildPasses(const std::string& Cmd, const std::string& Done = "LEXAVO-PASTE-CHILD-DONE") {
    const TChildRun run = RunWithCpuBudget(Cmd, 300);
    EXPECT_TRUE(run.Exited(0)) << run.Describe() << "\n" << run.Output;
    EXPECT_NE(run.Output.find(Done), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << run.Output;
}

}  // namespace

TEST(OutOfMemory, PasteAndDropLargerThanMemoryAreRefused) {
    if (std::getenv("LEXAVO_MEMORY_CHILD") || std::getenv("LEXAVO_PASTE_CHILD")) GTEST_SKIP() << "inner run";
    SKIP_UNDER_ADDRESS_SANITIZER();
    ExpectChildPasses("env LEXAVO_PASTE_CHILD=200 QT_QPA_PLATFORM=offscreen '" + SelfExe() +
                      "' --gtest_filter=OutOfMemory.InnerPasteAndDrop 2>&1");
}

// The same in a real X server, the text pasted from the clipboard selection of another
// program (xclip), which comes over the display connection.
TEST(OutOfMemory, PasteFromAnotherProgramLargerThanMemoryIsRefused) {
    if (std::getenv("LEXAVO_MEMORY_CHILD") || std::getenv("LEXAVO_PASTE_CHILD")) GTEST_SKIP() << "inner run";
    SKIP_UNDER_ADDRESS_SANITIZER();
    REQUIRE_JUDGE("xvfb-run");
    REQUIRE_JUDGE("xclip");
    const fs::path file = fs::temp_directory_path() / ("lexavo_selection_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(file, std::ios::binary);
        const std::string lines = [] {
            std::string l;
            for (int i = 0; i < 4096; ++i) l += "ab cd\n";
            return l;
        }();
        for (size_t n = 0; n < (40u << 20); n += lines.size()) out << lines;
    }
    ExpectChildPasses("env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x900x24' "
                      "sh -c \"xclip -selection clipboard -i '" + file.string() +
                      "' && LEXAVO_PASTE_CHILD=200 LEXAVO_PASTE_SELECTION_FILE='" + file.string() + "' '" +
                      SelfExe() + "' --gtest_filter=OutOfMemory.InnerPasteAndDrop\" 2>&1");
    fs::remove(file);
}

namespace {

// A source that offers text and makes it only when it is asked for, as the selection of
// another program comes over the display connection then; Takes counts how often.
class TTextOnDemand : public QMimeData {
public:
    TTextOnDemand(qsizetype Chars, int& Takes) : FChars(Chars), FTakes(Takes) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& Format) const override { return Format == QLatin1String("text/plain"); }

protected:
    QVariant retrieveData(const QString& Format, QMetaType) const override {
        if (!Format.startsWith(QLatin1String("text/plain"))) return {};
        ++FTakes;
        QString text;
        text.reserve(FChars + 8);
        while (text.size() < FChars) text += QLatin1String("ab cd\n");
        return text;
    }

private:
    qsizetype FChars;
    int& FTakes;
};

}  // namespace

// Every way into a memo, with a source that holds nothing the memo can take and with one
// that offers more text than the memory can hold: a clipboard nobody owns (as while the
// program that puts a large text there is still reading it), a source without any format,
// a source that offers text and hands over none (as the owner of the clipboard that gives
// no answer in time), and 40 MB of text in short lines made when they are asked for. The
// memo keeps its text, the text too large and the text that never came are refused with
// their messages, and no way takes the text more than once (a drag over the memo and a look
// at the context menu's Paste take it not at all). The outer tests run this in a child with
// a limited address space, offscreen and in a real X server.
TEST(OutOfMemory, InnerPasteFromEveryWayIn) {
    const char* budgetText = std::getenv("LEXAVO_PASTE_WAYS_CHILD");
    if (!budgetText) GTEST_SKIP() << "runs only in the child process";
    const TProgramFolders folders("lexavo_paste_ways");
    {
        TCounterWindow shown;
        auto& messages = shown.Messages;
        TAdvancedMemo* memo = shown.W->m_counter_in;
        memo->SetText("kept");
        memo->setFocus();
        QClipboard* clipboard = QApplication::clipboard();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const uint64_t budget = uint64_t(std::atoll(budgetText)) << 20;
        rlimit lim{AddressSpaceBytes() + budget, AddressSpaceBytes() + budget};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &lim), 0);

        int takes = 0;
        struct TSource {
            std::string Name;
            std::function<QMimeData*()> Make;  // none: the clipboard is cleared
            bool TooLarge;
            bool NeverCame = false;
        };
        const std::vector<TSource> sources = {
            {"a clipboard nobody owns", nullptr, false},
            {"a source without any format", [] { return new QMimeData; }, false},
            {"a text that never came", [&] { return new TTextThatNeverCame(&takes); }, false, true},
            {"40 MB of text made on demand", [&] { return new TTextOnDemand(40 << 20, takes); }, true},
        };
        std::vector<QClipboard::Mode> modes = {QClipboard::Clipboard};
        if (clipboard->supportsSelection()) modes.push_back(QClipboard::Selection);
        auto key = [&](Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
            QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
            QApplication::sendEvent(memo, &press);
            QKeyEvent release(QEvent::KeyRelease, Key, Modifiers);
            QApplication::sendEvent(memo, &release);
        };
        const QPoint at(memo->viewport()->width() / 2, memo->viewport()->height() / 2);
        for (const TSource& source : sources) {
            const std::vector<std::pair<std::string, std::function<void()>>> ways = {
                {"Ctrl+V", [&] { key(Qt::Key_V, Qt::ControlModifier); }},
                {"Shift+Insert", [&] { key(Qt::Key_Insert, Qt::ShiftModifier); }},
                {"Ctrl+Shift+Insert", [&] { key(Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier); }},
                {"the editor's paste", [&] { memo->paste(); }},
                {"the context menu's Paste",
                 [&] {
                     const std::unique_ptr<QMenu> menu(memo->createStandardContextMenu(at));
                     for (QAction* a : menu->actions())
                         if (a->objectName() == QLatin1String("edit-paste")) a->trigger();
                 }},
                {"a middle click",
                 [&] {
                     for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                         QMouseEvent e(type, QPointF(at), memo->viewport()->mapToGlobal(QPointF(at)),
                                       Qt::MiddleButton, type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton,
                                       Qt::NoModifier);
                         QApplication::sendEvent(memo->viewport(), &e);
                     }
                 }},
                {"a drag and drop",
                 [&] {
                     const std::unique_ptr<QMimeData> data(source.Make ? source.Make() : new QMimeData);
                     QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
                     QApplication::sendEvent(memo->viewport(), &enter);
                     QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
                     QApplication::sendEvent(memo->viewport(), &move);
                     QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
                     QApplication::sendEvent(memo->viewport(), &drop);
                 }},
            };
            for (const auto& [way, work] : ways) {
                for (const QClipboard::Mode mode : modes) {
                    if (source.Make) clipboard->setMimeData(source.Make(), mode);
                    else clipboard->clear(mode);
                }
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
                messages.clear();
                takes = 0;
                std::cout << source.Name << ", " << way << std::endl;
                work();
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
                const std::string what = source.Name + ", " + way;
                std::cout << "  messages " << messages.size() << " takes " << takes << " address space "
                          << (AddressSpaceBytes() >> 20) << " MB" << std::endl;
                EXPECT_EQ(memo->Text(), "kept") << what << ": the memo keeps its text";
                EXPECT_LE(takes, 1) << what << ": the text is taken once at most";
                if (source.TooLarge && takes > 0) {
                    ASSERT_EQ(messages.size(), 1u) << what;
                    EXPECT_NE(std::get<1>(messages[0]).find("is too large for the free memory"), std::string::npos)
                        << what << ": " << std::get<1>(messages[0]);
                } else if (source.NeverCame && takes > 0) {
                    ASSERT_EQ(messages.size(), 1u) << what;
                    EXPECT_NE(std::get<1>(messages[0]).find("could not be read"), std::string::npos)
                        << what << ": " << std::get<1>(messages[0]);
                } else {
                    EXPECT_TRUE(messages.empty()) << what;
                }
            }
        }
        // And the program goes on: a text that fits is still taken.
        clipboard->setText(QStringLiteral("small"));
        memo->moveCursor(QTextCursor::End);
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(memo->Text(), "keptsmall");
        rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &unlimited);
    }
    std::cout << "LEXAVO-PASTE-WAYS-CHILD-DONE" << std::endl;
}

TEST(OutOfMemory, PasteOfNothingOrOfTooMuchLeavesTheMemo) {
    if (std::getenv("LEXAVO_MEMORY_CHILD") || std::getenv("LEXAVO_PASTE_CHILD")) GTEST_SKIP() << "inner run";
    SKIP_UNDER_ADDRESS_SANITIZER();
    ExpectChildPasses("env LEXAVO_PASTE_WAYS_CHILD=200 QT_QPA_PLATFORM=offscreen '" + SelfExe() +
                          "' --gtest_filter=OutOfMemory.InnerPasteFromEveryWayIn 2>&1",
                      "LEXAVO-PASTE-WAYS-CHILD-DONE");
}

// The same in a real X server, where the clipboard and the selection nobody owns come over
// the display connection, and a middle click pastes the selection.
TEST(OutOfMemory, PasteOfNothingOrOfTooMuchLeavesTheMemoInAnXServer) {
    if (std::getenv("LEXAVO_MEMORY_CHILD") || std::getenv("LEXAVO_PASTE_CHILD")) GTEST_SKIP() << "inner run";
    SKIP_UNDER_ADDRESS_SANITIZER();
    REQUIRE_JUDGE("xvfb-run");
    ExpectChildPasses("env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x900x24' "
                      "env LEXAVO_PASTE_WAYS_CHILD=200 '" + SelfExe() +
                          "' --gtest_filter=OutOfMemory.InnerPasteFromEveryWayIn 2>&1",
                      "LEXAVO-PASTE-WAYS-CHILD-DONE");
}

// Painting when the system gives no new thread, whatever the memory state: Qt paints larger
// areas in parts on its thread pool and waits for the parts, and a part whose thread the
// system refuses would never run. Here every new thread is refused once the window is shown;
// the window is painted at other sizes with a long text, and the program goes on.
TEST(OutOfMemory, InnerPaintWhenNoThreadCanBeMade) {
    if (!std::getenv("LEXAVO_NO_THREADS_CHILD")) GTEST_SKIP() << "runs only in the child process";
    const TProgramFolders folders("lexavo_no_threads");
    {
        TCounterWindow shown;
        auto& w = shown.W;
        std::string text;
        for (int i = 0; i < 20000; ++i) text += "ab cd ef gh ij kl mn op qr st uv wx yz\n";
        ASSERT_TRUE(w->m_counter_in->SetText(text));
        const int blocks = w->m_counter_in->document()->blockCount();
        ASSERT_TRUE(RefuseNewThreads()) << "the system cannot be made to refuse new threads here";
        // Should the painting still ask for a new thread, Qt says so, and the part of the
        // painting given to that thread never runs: the child ends there instead of waiting
        // for ever.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& Text) {
                std::fprintf(stderr, "%s\n", qUtf8Printable(Text));
                if (!Text.contains(QLatin1String("Thread creation error"))) return;
                std::fprintf(stderr, "LEXAVO-PAINTING-WANTED-A-NEW-THREAD\n");
                std::_Exit(3);
            });
        for (const QSize s : {QSize(1600, 1200), QSize(700, 600), QSize(1400, 1000)}) {
            w->resize(s);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            EXPECT_EQ(w->grab().size(), s);
        }
        w->m_counter_in->moveCursor(QTextCursor::End);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(w->m_counter_in->document()->blockCount(), blocks);
        EXPECT_TRUE(shown.Messages.empty());
        qInstallMessageHandler(previous);
    }
    std::cout << "LEXAVO-NO-THREADS-CHILD-DONE" << std::endl;
}

TEST(OutOfMemory, PaintingNeedsNoNewThread) {
    if (std::getenv("LEXAVO_MEMORY_CHILD") || std::getenv("LEXAVO_PASTE_CHILD") || std::getenv("LEXAVO_NO_THREADS_CHILD"))
        GTEST_SKIP() << "inner run";
    // A child that waits for ever uses no CPU, so its budget of CPU time would never stop
    // it: a time limit on the clock does, long enough for the busiest machine. A child that
    // passes ends in a moment, and one whose painting asks for a thread ends at Qt's message.
    ExpectChildPasses("env LEXAVO_NO_THREADS_CHILD=1 QT_QPA_PLATFORM=offscreen timeout " +
                          std::to_string(kPatienceSeconds) + " '" + SelfExe() +
                          "' --gtest_filter=OutOfMemory.InnerPaintWhenNoThreadCanBeMade 2>&1",
                      "LEXAVO-NO-THREADS-CHILD-DONE");
}

namespace {

// An object whose handlers fail: a user event runs out of memory, the next one throws
// another error.
class TFailingHandler : public QObject {
public:
    bool event(QEvent* E) override {
        if (E->type() == QEvent::User) throw std::bad_alloc();
        if (E->type() == QEvent::Type(QEvent::User + 1)) throw std::runtime_error("the handler broke");
        return QObject::event(E);
    }
};

}  // namespace

// An exception that leaves an event handler stops that handler only: the program's
// application object catches it, and the main window reports it once the event loop is
// free again.
TEST(OutOfMemory, HandlerFailuresAreReportedAndTheProgramGoesOn) {
    if (std::getenv("LEXAVO_MEMORY_CHILD") || std::getenv("LEXAVO_PASTE_CHILD")) GTEST_SKIP() << "inner run";
    const TProgramFolders folders("lexavo_handler");
    {
        std::vector<std::tuple<std::string, std::string, bool>> messages;
        auto w = std::make_unique<Tprog>();
        w->OnShowMessage = [&](const std::string& c, const std::string& t, bool e) { messages.emplace_back(c, t, e); };
        TFailingHandler failing;
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QApplication::processEvents();
        QApplication::processEvents();
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::Type(QEvent::User + 1)));
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(std::get<1>(messages[0]), Tprog::OutOfMemoryText);
        EXPECT_EQ(std::get<1>(messages[1]), "the handler broke");
        EXPECT_TRUE(std::get<2>(messages[0]));
    }
}
