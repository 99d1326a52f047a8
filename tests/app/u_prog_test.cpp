#include <algorithm>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QCursor>
#include <QPointer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <functional>
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <random>

#include "AdvancedMemo.h"
#include "CpuTime.h"
#include "ProgramFolders.h"
#include "QNLProgObj.h"
#include "RunCommand.h"
#include "SprResGlobal.h"
#include "StyleSplitter.h"
#include "ZelConfig.h"
#include "ZelInfoDialogObj.h"
#include "ZelSettingsObject.h"
#include "ZelSettingsWindow.h"
#include "ZelStreams.h"
#include "ZelTextFiles.h"
#include "u_prog.h"
#include "WhenModal.h"
#include "Judges.h"
#include "MemoRefusals.h"
#include "Drops.h"
#include "CreatorSettings.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

// Runs a python snippet with the file as argument; returns its standard output (its
// warnings on standard error are no part of it).
std::string Python(const std::string& Code, const fs::path& File) { return PythonOutput(Code, {File.string()}); }

// Fresh program and configuration folders, so no settings of the user are read.
class MainWindowTest : public ::testing::Test {
protected:
    const TProgramFolders folders{"lexavo_main"};
    const fs::path& root = folders.Root;
    std::vector<std::tuple<std::string, std::string, bool>> messages;

    std::unique_ptr<Tprog> MakeWindow() {
        auto w = std::make_unique<Tprog>();
        w->OnShowMessage = [this](const std::string& c, const std::string& t, bool e) { messages.emplace_back(c, t, e); };
        w->OnShowText = [](const std::string&, const std::string&) {};
        return w;
    }
    // Counts Text afresh as the given count type (setting 33) through the Count button;
    // the counter's table as the clipboard gets it.
    static std::string CountAs(Tprog& w, int32_t Type, const std::string& Text) {
        TSettingsObj& S = *w.SP->SettingsObj;
        S.Item(33)->ValueText = std::to_string(Type);
        S.Item(33)->ValueInt = Type;
        w.pm_counter_resetcounterClick();
        w.m_counter_in->SetText(Text);
        w.bt_count->click();
        return w.CounterTableText();
    }
    void SaveAs(Tprog& w, const char* Item, const fs::path& File) {
        w.OnAskSaveFileName = [File](const std::string&, int, const std::string&, const std::string&) {
            return File.string();
        };
        w.m_save(w.Action(Item));
    }
};

int CountLines(const std::string& Text) {
    if (Text.empty()) return 0;
    int n = 1;
    for (size_t p = 0; (p = Text.find("\r\n", p)) != std::string::npos; p += 2) ++n;
    return n;
}

}  // namespace

TEST_F(MainWindowTest, FirstStartState) {
    auto w = MakeWindow();
    w->resize(900, 600);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->pc->currentWidget(), w->tab_creator);
    EXPECT_EQ(w->m_silben->Lines().front().substr(0, 5).size(), 5u);
    EXPECT_GT(w->m_silben->Lines().size(), 20u);  // the English built-in list
    EXPECT_TRUE(w->m_creator_out->Text().empty());
    EXPECT_TRUE(w->m_counter_out->Text().empty());
    EXPECT_EQ(QApplication::focusWidget(), w->bt_create);
    EXPECT_EQ(w->cb_laenge->currentText(), "3-6");
    EXPECT_EQ(w->cb_anzahl->currentText(), "6");
    // The creator's splitter stands at a third, the counter's at half the width.
    const int creatorTag = w->splitter_creator->property("Tag").toInt();
    const int counterTag = w->splitter_counter->property("Tag").toInt();
    EXPECT_NEAR(creatorTag, 3333, 40);
    EXPECT_NEAR(counterTag, 5000, 60);
    EXPECT_EQ(w->bt_create->text().toStdString(), "Create");
    EXPECT_EQ(w->pc->tabText(1).toStdString(), "Counter");
    // The info dialog is the framework's own, with the program's five help texts.
    EXPECT_NE(dynamic_cast<TInfoDialogObj*>(w->SP->InfoDialogObj.get()), nullptr);
}

TEST_F(MainWindowTest, CreateAndCountThroughButtonsAndShortcuts) {
    auto w = MakeWindow();
    w->show();
    w->cb_anzahl->setEditText("10");
    w->bt_create->click();
    EXPECT_EQ(CountLines(w->m_creator_out->Text()), 10);
    w->Action("m_create_count")->trigger();  // Ctrl+N on the creator tab creates again
    EXPECT_GE(CountLines(w->m_creator_out->Text()), 20);

    w->pc->setCurrentWidget(w->tab_counter);
    w->m_counter_in->SetText("Anna");
    w->bt_count->click();
    const std::string table = w->m_counter_out->Text();
    EXPECT_NE(table.find("A"), std::string::npos);
    EXPECT_NE(table.find("50.00%"), std::string::npos) << table;
    EXPECT_EQ(w->CounterTableText(), "A\t2\t50.00%\r\nN\t2\t50.00%");
    w->m_counter_in->SetText("abc");
    w->Action("m_create_count")->trigger();
    EXPECT_NE(w->m_counter_out->Text(), table);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, InvalidInputShowsTheMessageChain) {
    auto w = MakeWindow();
    w->cb_laenge->setEditText("abc");
    w->bt_create->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::get<2>(messages[0]));
    EXPECT_EQ(std::get<1>(messages[0]), SprResString(1015));
}

TEST_F(MainWindowTest, ClipboardTableAndTabDependingCaptions) {
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    w->m_counter_in->SetText("Anna");
    w->bt_count->click();
    w->m_clipboard(w->Action("pm_counter_out_clipboard_table"));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "A\t2\t50.00%\r\nN\t2\t50.00%");
    EXPECT_TRUE(w->Action("m_use_result_as_list")->isVisible());
    EXPECT_FALSE(w->Action("m_creator_out_save_docx")->isVisible());
    EXPECT_TRUE(w->Action("m_counter_out_save_xlsx")->isVisible());
    EXPECT_EQ(w->Action("m_create_count")->text().toStdString(), "Count");
    w->pc->setCurrentWidget(w->tab_creator);
    EXPECT_FALSE(w->Action("m_use_result_as_list")->isVisible());
    EXPECT_TRUE(w->Action("m_creator_out_save_docx")->isVisible());
    EXPECT_FALSE(w->Action("m_counter_out_save_xlsx")->isVisible());
    EXPECT_EQ(w->Action("m_create_count")->text().toStdString(), "Create");
    EXPECT_EQ(w->Action("m_load_general")->text().toStdString(), "Load Syllable List...");
}

TEST_F(MainWindowTest, DroppedFilesGoToTheActiveTab) {
    auto w = MakeWindow();
    WriteAll(root / "one.txt", " a ");
    WriteAll(root / "two.txt", "b");
    w->FormDropFiles({(root / "one.txt").string(), (root / "two.txt").string()});
    EXPECT_EQ(w->m_silben->Text(), "a\r\nb");
    w->pc->setCurrentWidget(w->tab_counter);
    w->FormDropFiles({(root / "one.txt").string()});
    EXPECT_EQ(w->m_counter_in->Text(), " a ");

    // A drop that cannot be read keeps the box and says what loading says.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    for (const fs::path& bad : {root / "fifo", root / "missing.txt"}) {
        messages.clear();
        w->FormDropFiles({bad.string()});
        EXPECT_EQ(w->m_counter_in->Text(), " a ") << bad;
        ASSERT_EQ(messages.size(), 1u) << bad;
        EXPECT_EQ(std::get<1>(messages[0]), SprResString(164));
        w->FormDropFiles({(root / "two.txt").string(), bad.string()});
        EXPECT_EQ(w->m_counter_in->Text(), " a ") << bad;
        // Loading the same file gives the same message.
        messages.clear();
        w->OnAskOpenFileName = [bad](const std::string&, const std::string&) { return bad.string(); };
        w->m_load(w->Action("m_load_general"));
        EXPECT_EQ(w->m_counter_in->Text(), " a ") << bad;
        ASSERT_EQ(messages.size(), 1u) << bad;
        EXPECT_EQ(std::get<1>(messages[0]), SprResString(164));
    }
}

// Files dragged from a file manager load as the window's file drop loads them, wherever on
// the window they land: on each memo of both tabs, on the edit fields, buttons, labels and
// the tab bar; the list of addresses alone or with the addresses as text beside it. The
// syllable list takes them on the creator tab, the counter's input on the counter tab; the
// memo under the pointer keeps its text, selection and undo when it is not the one loaded.
TEST_F(MainWindowTest, FilesDroppedAnywhereOnTheWindowLoad) {
    auto w = MakeWindow();
    w->resize(800, 600);
    w->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    WriteAll(root / "one.txt", " a\r\n\xC3\xA4 ");
    WriteAll(root / "two.txt", "\tb\r\n");
    struct TFiles {
        const char* Name;
        std::vector<fs::path> Files;
        std::string Loaded;  // one file unchanged; several trimmed and joined by CR LF
    };
    const TFiles files[] = {
        {"one file", {root / "one.txt"}, " a\r\n\xC3\xA4 "},
        {"two files", {root / "one.txt", root / "two.txt"}, "a\r\n\xC3\xA4\r\nb"},
    };
    struct TSpot {
        QWidget* Tab;
        QWidget* Control;
    };
    const TSpot spots[] = {
        {w->tab_creator, w->m_silben},         {w->tab_creator, w->m_creator_out},
        {w->tab_counter, w->m_counter_in},     {w->tab_counter, w->m_counter_out},
        {w->tab_creator, w->cb_laenge},        {w->tab_creator, w->cb_anzahl},
        {w->tab_creator, w->bt_create},        {w->tab_creator, w->bt_settings_creator},
        {w->tab_creator, w->la_silben},        {w->tab_creator, w->la_output_creator},
        {w->tab_creator, w->pc->tabBar()},     {w->tab_counter, w->bt_count},
        {w->tab_counter, w->la_input_counter}, {w->tab_counter, w->pc->tabBar()},
    };
    TAdvancedMemo* const memos[] = {w->m_silben, w->m_creator_out, w->m_counter_in, w->m_counter_out};
    for (const TFiles& f : files)
        for (const bool withText : {false, true})
            for (const TSpot& spot : spots) {
                const std::string where = std::string(f.Name) + (withText ? " with text" : " alone") + " on " +
                                          spot.Control->objectName().toStdString();
                w->pc->setCurrentWidget(spot.Tab);
                for (int i = 0; i < 3; ++i) QApplication::processEvents();
                TAdvancedMemo* loaded = spot.Tab == w->tab_creator ? w->m_silben : w->m_counter_in;
                // Each memo holds a text of its own with an edit to undo and a selection.
                for (TAdvancedMemo* m : memos) {
                    m->SetText("kept " + m->objectName().toStdString());
                    m->moveCursor(QTextCursor::End);
                    m->insertPlainText(QStringLiteral("!"));
                    QTextCursor c = m->textCursor();
                    c.setPosition(1);
                    c.setPosition(3, QTextCursor::KeepAnchor);
                    m->setTextCursor(c);
                }
                messages.clear();
                std::unique_ptr<QMimeData> data = FileDragData(f.Files, withText);
                const TDropAnswer answer = DragAndDropAt(w.get(), MiddleInWindow(spot.Control), data.get());
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
                EXPECT_TRUE(answer.Accepted) << where;
                EXPECT_EQ(answer.Action, Qt::CopyAction) << where << ": a file drop never moves the file";
                EXPECT_TRUE(messages.empty()) << where << ": " << (messages.empty() ? "" : std::get<1>(messages[0]));
                EXPECT_EQ(loaded->Text(), f.Loaded) << where;
                // The loaded memo shows the file from its start, as a load does.
                EXPECT_FALSE(loaded->textCursor().hasSelection()) << where;
                EXPECT_EQ(loaded->textCursor().position(), 0) << where;
                for (TAdvancedMemo* m : memos) {
                    if (m == loaded) continue;
                    const std::string name = m->objectName().toStdString();
                    EXPECT_EQ(m->Text(), "kept " + name + "!") << where << ": " << name;
                    EXPECT_EQ(m->textCursor().selectionStart(), 1) << where << ": " << name;
                    EXPECT_EQ(m->textCursor().selectionEnd(), 3) << where << ": " << name;
                    EXPECT_TRUE(m->document()->isUndoAvailable()) << where << ": " << name;
                    m->undo();
                    EXPECT_EQ(m->Text(), "kept " + name) << where << ": " << name << " undoes its own edit";
                }
                EXPECT_EQ(w->cb_laenge->currentText().toStdString().find("file:"), std::string::npos) << where;
                EXPECT_EQ(w->cb_anzahl->currentText().toStdString().find("file:"), std::string::npos) << where;
            }
}

// A drop is as a load of the same file: the memo's undo starts afresh and the caret stands
// at the start, whichever memo the file was dropped on.
TEST_F(MainWindowTest, FileDropLeavesTheMemoAsALoadDoes) {
    auto w = MakeWindow();
    w->resize(800, 600);
    w->show();
    WriteAll(root / "one.txt", "x\r\ny");
    w->pc->setCurrentWidget(w->tab_counter);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    auto state = [&] {
        TAdvancedMemo* m = w->m_counter_in;
        return std::make_tuple(m->Text(), m->textCursor().position(), m->textCursor().anchor(),
                               m->document()->isUndoAvailable(), m->document()->isRedoAvailable());
    };
    auto typeSomething = [&] {
        w->m_counter_in->SetText("typed");
        w->m_counter_in->moveCursor(QTextCursor::End);
        w->m_counter_in->insertPlainText(QStringLiteral(" more"));
    };
    typeSomething();
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return (root / "one.txt").string(); };
    w->m_load(w->Action("m_load_general"));
    const auto loaded = state();
    for (TAdvancedMemo* on : {w->m_counter_in, w->m_counter_out})
        for (const bool withText : {false, true}) {
            typeSomething();
            std::unique_ptr<QMimeData> data = FileDragData({root / "one.txt"}, withText);
            DragAndDropAt(w.get(), MiddleInWindow(on), data.get());
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            EXPECT_EQ(state(), loaded) << on->objectName().toStdString() << (withText ? " with text" : " alone");
        }
    EXPECT_TRUE(messages.empty());
}

// Text stays a text drop into the memo under the pointer, at the place it is dropped, and
// one undo takes it out again; so does a web address dragged with its text. Nothing is
// loaded.
TEST_F(MainWindowTest, TextDroppedOnAMemoIsInsertedThere) {
    auto w = MakeWindow();
    w->resize(800, 600);
    w->show();
    struct TText {
        const char* Name;
        std::vector<QUrl> Urls;
        const char* Text;
        const char* Inserted;  // the text as the memo gives it back, with CR LF line ends
    };
    const TText texts[] = {
        {"a text", {}, "dropped words", "dropped words"},
        {"a web address with its text", {QUrl("http://example.com/a.txt")}, "http://example.com/a.txt",
         "http://example.com/a.txt"},
        {"a web address and a mail address with their text",
         {QUrl("https://example.com/"), QUrl("mailto:a@example.com")}, "https://example.com/\nmailto:a@example.com",
         "https://example.com/\r\nmailto:a@example.com"},
    };
    for (TAdvancedMemo* m : {w->m_silben, w->m_creator_out, w->m_counter_in, w->m_counter_out})
        for (const TText& t : texts) {
            const std::string where = std::string(t.Name) + " on " + m->objectName().toStdString();
            w->pc->setCurrentWidget(m == w->m_silben || m == w->m_creator_out ? w->tab_creator : w->tab_counter);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            for (TAdvancedMemo* o : {w->m_silben, w->m_counter_in}) o->SetText("list");
            m->SetText("kept");
            messages.clear();
            QMimeData data;
            if (!t.Urls.empty()) data.setUrls(QList<QUrl>(t.Urls.begin(), t.Urls.end()));
            data.setText(QString::fromUtf8(t.Text));
            // At the start of the memo's text.
            const QRect first = m->cursorRect(QTextCursor(m->document()));
            const QPoint at = m->viewport()->mapTo(w.get(), first.center() - QPoint(first.width() / 2, 0));
            const TDropAnswer answer = DragAndDropAt(w.get(), at, &data);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            EXPECT_TRUE(answer.Accepted) << where;
            EXPECT_EQ(m->Text(), std::string(t.Inserted) + "kept") << where;
            EXPECT_TRUE(messages.empty()) << where;
            for (TAdvancedMemo* o : {w->m_silben, w->m_counter_in}) {
                if (o != m) {
                    EXPECT_EQ(o->Text(), "list") << where << ": nothing is loaded";
                }
            }
            m->undo();
            EXPECT_EQ(m->Text(), "kept") << where << ": one undo takes the drop out";
        }
}

// An open that fails as it does for a file without read permission (tests run as root).
int DenyOpen(const char*, int) {
    errno = EACCES;
    return -1;
}

TEST_F(MainWindowTest, UnreadableOrHugeFilesLeaveTheMemoAndSayWhy) {
    auto w = MakeWindow();
    const fs::path file = root / "text.txt";
    WriteAll(file, "new text");
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return file.string(); };
    w->m_counter_in->SetText("kept");
    w->pc->setCurrentWidget(w->tab_counter);

    // Through the menu item, as a user meets it: the open fails, nothing escapes.
    SetFileOpenFunc(&DenyOpen);
    w->Action("m_load_general")->trigger();
    w->FormDropFiles({file.string()});
    SetFileOpenFunc(nullptr);
    EXPECT_EQ(w->m_counter_in->Text(), "kept");
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& [caption, text, isError] : messages) {
        EXPECT_EQ(caption, "Loading Failed");
        EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
        EXPECT_TRUE(isError);
    }

    // A sparse file beyond the memo's limit is refused before anything is read.
    messages.clear();
    const fs::path huge = root / "huge.txt";
    WriteAll(huge, "x");
    fs::resize_file(huge, uintmax_t(TAdvancedMemo::MaxTextBytes) + 1);
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return huge.string(); };
    w->Action("m_load_general")->trigger();
    // Two dropped files that are only together too large.
    const fs::path half = root / "half.txt";
    WriteAll(half, "y");
    fs::resize_file(half, uintmax_t(TAdvancedMemo::MaxTextBytes) / 2 + 1);
    w->FormDropFiles({half.string(), half.string()});
    EXPECT_EQ(w->m_counter_in->Text(), "kept");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(std::get<1>(messages[0]).find("too large"), std::string::npos);
    EXPECT_NE(std::get<1>(messages[1]).find("half.txt"), std::string::npos);

    // A readable file still loads.
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return file.string(); };
    w->Action("m_load_general")->trigger();
    EXPECT_EQ(w->m_counter_in->Text(), "new text");
}

// Loading and dropping judge a large file's encoding by its start: a UTF-8 text with one
// stray byte far behind the start keeps its letters (judged whole, the file would be
// read as the ANSI code page), and UTF-8 letters behind a start of plain ASCII stay
// letters. A file no larger than the start loads exactly as the whole-file reader reads it.
TEST_F(MainWindowTest, LargeFilesAreJudgedByTheirStart) {
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    const size_t limit = size_t(TAdvancedMemo::DetectTextBytes);
    auto filled = [](std::string head, size_t upTo) {
        const std::string line = "Zeile mit Text\r\n";
        while (head.size() + line.size() <= upTo) head += line;
        head.append(upTo - head.size(), 'x');
        return head;
    };

    const fs::path utf8 = root / "utf8.txt";
    const std::string start = filled("caf\xC3\xA9\r\n", limit);
    WriteAll(utf8, start + "stray \xE9 byte");
    ASSERT_EQ(ReadTextFile(utf8.string()).substr(0, 7), "caf\xC3\x83\xC2\xA9");  // judged whole: ANSI
    w->FormDropFiles({utf8.string()});
    const std::string dropped = w->m_counter_in->Text();
    EXPECT_TRUE(dropped.compare(0, start.size(), start) == 0);
    EXPECT_EQ(dropped.substr(start.size()), "stray \uFFFD byte");  // the memo's stand-in for the stray byte

    const fs::path ascii = root / "ascii.txt";
    const std::string plain = filled("", limit + 100);
    WriteAll(ascii, plain + "Gr\xC3\xBC\xC3\x9F" "e");
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return ascii.string(); };
    w->Action("m_load_general")->trigger();
    const std::string loaded = w->m_counter_in->Text();
    EXPECT_TRUE(loaded.compare(0, plain.size(), plain) == 0);
    EXPECT_EQ(loaded.substr(plain.size()), "Gr\u00FC\u00DFe");

    // At the limit: judged whole, so the byte at its very end makes it ANSI, as before.
    const fs::path normal = root / "normal.txt";
    WriteAll(normal, filled("", limit - 1) + "\xE9");
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return normal.string(); };
    w->Action("m_load_general")->trigger();
    const std::string whole = ReadTextFile(normal.string());
    EXPECT_EQ(whole.substr(whole.size() - 3), "x\u00E9");
    EXPECT_TRUE(w->m_counter_in->Text() == whole);
    EXPECT_TRUE(messages.empty());
}

// A dropped or loaded file that is UTF-8 but for a byte (Russian with a Latin-1 byte, Greek
// cut short inside its last letter) fills the memo with its letters, the bad part U+FFFD;
// GBK prose with CR LF fills it with the 8-bit reading, every line break kept.
TEST_F(MainWindowTest, NearUtf8AndDoubleByteFilesFillTheMemoWithTheirLetters) {
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    const std::string russian =  // Дед жил у реки.
        "\xD0\x94\xD0\xB5\xD0\xB4 \xD0\xB6\xD0\xB8\xD0\xBB \xD1\x83 \xD1\x80\xD0\xB5\xD0\xBA\xD0\xB8.\r\n";
    const fs::path ru = root / "ru.txt", el = root / "el.txt", zh = root / "zh.txt";
    WriteAll(ru, russian + russian + "caf\xE9 " + russian);
    w->FormDropFiles({ru.string()});
    EXPECT_EQ(w->m_counter_in->Text(), russian + russian + "caf\xEF\xBF\xBD " + russian);
    const std::string greek = "\xCE\x98\xCE\xAC\xCE\xBB\xCE\xB1\xCF\x83\xCF\x83\xCE\xB1 \xCE\xBA\xCE\xB1\xCE\xB9 ";  // Θάλασσα και
    WriteAll(el, greek + greek + "\xCE");
    w->OnAskOpenFileName = [&](const std::string&, const std::string&) { return el.string(); };
    w->Action("m_load_general")->trigger();
    EXPECT_EQ(w->m_counter_in->Text(), greek + greek + "\xEF\xBF\xBD");
    // 春天，积雪融化的时候，我们村子广场上的集市又开张了。 in GBK, three lines.
    const std::string gbk = "\xB4\xBA\xCC\xEC\xA3\xAC\xBB\xFD\xD1\xA9\xC8\xDA\xBB\xAF\xB5\xC4\xCA\xB1\xBA\xF2\xA3\xAC"
                            "\xCE\xD2\xC3\xC7\xB4\xE5\xD7\xD3\xB9\xE3\xB3\xA1\xC9\xCF\xB5\xC4\xBC\xAF\xCA\xD0\xD3\xD6"
                            "\xBF\xAA\xD5\xC5\xC1\xCB\xA1\xA3\r\n";
    WriteAll(zh, gbk + gbk + gbk);
    w->FormDropFiles({zh.string()});
    std::string ansi;
    ReadTextFileAs(zh.string(), encWinANSI, ansi, 0, 0);
    EXPECT_TRUE(w->m_counter_in->Text() == ansi);
    EXPECT_EQ(std::count(ansi.begin(), ansi.end(), '\n'), 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, SaveTargetsWriteTheirFormats) {
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    w->m_counter_in->SetText("Anna & <Bob>");
    w->bt_count->click();
    SaveAs(*w, "pm_counter_out_save_txt", root / "out" / "table.txt");
    EXPECT_EQ(ReadAll(root / "out" / "table.txt"), w->m_counter_out->Text());
    EXPECT_EQ(w->LastFolder, (root / "out").string() + "/");

    // The syllable list is text whatever the extension says.
    w->m_silben->SetText("0010 ab\r\n0020 cd");
    SaveAs(*w, "m_silbenliste_save", root / "list.csv");
    EXPECT_EQ(ReadAll(root / "list.csv"), "0010 ab\r\n0020 cd");

    // A creator output under an extension no writer knows writes nothing and says so.
    w->m_creator_out->SetText("word");
    messages.clear();
    SaveAs(*w, "pm_creator_out_save_txt", root / "x" / "out.html");
    EXPECT_FALSE(fs::exists(root / "x" / "out.html"));
    EXPECT_EQ(w->LastFolder, root.string() + "/");  // a save that failed moves no folder
    EXPECT_EQ(messages.size(), 1u);
}

// A long result table saved as text costs about what making its text and writing it costs:
// the table the box shows is written as the counter makes it, not first taken out of the
// box. The
// file holds what the box shows, in each encoding; once the box is edited, the edited text.
TEST_F(MainWindowTest, SavingALongTableAsTextCostsAboutWritingItsText) {
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    std::mt19937 rng(81);
    static const char* letters[] = {"a", "e", "o", "n", "r", "s", "t", "k", "l", "m", "\xC3\xA4", "\xC3\xA9"};
    std::string text;
    for (int i = 0; i < 400000; ++i) {
        for (int n = 4 + static_cast<int>(rng() % 6); n > 0; --n) text += letters[rng() % 12];
        text += ' ';
    }
    CountAs(*w, 0, text);  // words
    const std::string shown = w->m_counter_out->Text();
    ASSERT_GT(CountLines(shown), 200000);
    const fs::path file = root / "long.txt", plain = root / "plain.txt";
    // The linear reference: the table's text made in memory and written. Each side runs four
    // times, so that the work costs about a tenth of a second and not the milliseconds a busy
    // machine may charge to any measure.
    TCounterOptions options;
    options.CountType = 0;
    EXPECT_TRUE(CpuWithin(
        3.0,
        [&] {
            for (int i = 0; i < 4; ++i) SaveAs(*w, "pm_counter_out_save_txt", file);
        },
        [&] {
            for (int i = 0; i < 4; ++i)
                WriteTextFile(w->Counter.CountAusgabe(options), plain.string(), 65001, false, false, NoReplacement);
        },
        TCpuClock::Process));
    EXPECT_TRUE(ReadAll(file) == shown);
    for (const int32_t encoding : {1252, 1200}) {
        w->SP->SettingsObj->Item(97)->ValueInt = encoding;
        w->SP->SettingsObj->Item(97)->ValueText = std::to_string(encoding);
        SaveAs(*w, "pm_counter_out_save_txt", file);
        WriteTextFile(shown, plain.string(), static_cast<TEncodingID>(encoding), false, false, NoReplacement);
        EXPECT_TRUE(ReadAll(file) == ReadAll(plain)) << encoding;
    }
    w->SP->SettingsObj->Item(97)->ValueInt = 65001;
    w->SP->SettingsObj->Item(97)->ValueText = "65001";
    w->m_counter_out->SetText("edited\r\n" + shown.substr(0, 1000));
    SaveAs(*w, "pm_counter_out_save_txt", file);
    EXPECT_EQ(ReadAll(file), w->m_counter_out->Text());
    EXPECT_EQ(ReadAll(file).substr(0, 8), "edited\r\n");
}

// A table saved in an encoding that lacks some of its characters writes "?" for each and
// warns once; in UTF-8 nothing is replaced and nothing is said.
TEST_F(MainWindowTest, SavingCharactersTheEncodingLacksWarnsOnce) {
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    w->m_counter_in->SetText("\xCE\xA9 \xD0\x96 a");  // Omega and Zhe are not in code page 1252
    w->bt_count->click();
    w->SP->SettingsObj->Item(97)->ValueInt = 1252;
    w->SP->SettingsObj->Item(97)->ValueText = "1252";
    for (const char* name : {"t.txt", "t.csv", "t.dif"}) {
        messages.clear();
        SaveAs(*w, "pm_counter_out_save_txt", root / name);
        ASSERT_EQ(messages.size(), 1u) << name;
        EXPECT_FALSE(std::get<2>(messages[0])) << name;  // a warning, not an error
        const std::string bytes = ReadAll(root / name);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '?'), 2) << name << bytes;
        EXPECT_NE(bytes.find('A'), std::string::npos) << name;
    }
    w->SP->SettingsObj->Item(97)->ValueInt = 65001;
    w->SP->SettingsObj->Item(97)->ValueText = "65001";
    messages.clear();
    SaveAs(*w, "pm_counter_out_save_txt", root / "u.csv");
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(ReadAll(root / "u.csv").find("\xCE\xA9"), std::string::npos);
}

TEST_F(MainWindowTest, ExtraKeysRoundTripThroughASettingsFile) {
    const fs::path file = root / "profile.lxs";
    {
        auto w = MakeWindow();
        w->LastFolder = "/some/folder/";
        w->NumberRange = "5-9";
        w->splitter_creator->setProperty("Tag", 4200);
        w->SP->SettingsObj->Item(31)->ValueText = "1";
        w->SP->SettingsObj->Item(31)->ValueInt = 1;
        w->m_silben->SetText("0001 x\r\n0002 y");
        ASSERT_TRUE(w->SP->SettingsObj->SaveSettings(2, file.string(), false));
    }
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("ratio_creator=4200"), std::string::npos) << text;
    EXPECT_NE(text.find("rand_numbers=5-9"), std::string::npos);
    EXPECT_NE(text.find("syllables=0001 x\\r\\n0002 y"), std::string::npos);
    auto w = MakeWindow();
    ASSERT_TRUE(w->SP->SettingsObj->LoadSettings(file.string(), false));
    EXPECT_EQ(w->LastFolder, "/some/folder/");
    EXPECT_EQ(w->NumberRange, "5-9");
    EXPECT_EQ(w->splitter_creator->property("Tag").toInt(), 4200);
    EXPECT_EQ(w->m_silben->Text(), "0001 x\r\n0002 y");
}

TEST_F(MainWindowTest, LanguageSwitchKeepsTheListLanguages) {
    auto w = MakeWindow();
    QMenu* menu = w->Menu("m_silbenliste_sprachen_neu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 58);
    w->SetLanguage(1);
    EXPECT_EQ(menu->actions().size(), 58);
    bool haveAf = false;
    for (QAction* a : menu->actions())
        if (a->property("Tag").toInt() == 97102) haveAf = true;
    EXPECT_TRUE(haveAf);
}

// Qt's own dialogs speak the chosen language: standard buttons and the file dialog's texts
// switch with the language of the settings window, and back to English.
TEST_F(MainWindowTest, QtDialogsFollowTheLanguage) {
    REQUIRE_JUDGE("qt6-translations-l10n");
    auto w = MakeWindow();
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        return box.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString();
    };
    auto switchTo = [&](int32_t language) {
        w->SP->SettingsObj->SetLanguage(language);
        w->SP->SettingsObj->OnLanguageChange();
    };
    EXPECT_EQ(cancelText(), "Cancel");
    switchTo(1);
    EXPECT_EQ(cancelText(), "Abbrechen");
    EXPECT_NE(QFileDialog::tr("File &name:").toStdString(), "File &name:");
    switchTo(10);
    EXPECT_EQ(cancelText(), "\u30AD\u30E3\u30F3\u30BB\u30EB");  // キャンセル
    switchTo(0);
    EXPECT_EQ(cancelText(), "Cancel");
}

TEST_F(MainWindowTest, BuiltInListFromTheLanguageMenu) {
    auto w = MakeWindow();
    QAction* german = nullptr;
    for (QAction* a : w->Menu("m_silbenliste_sprachen_neu")->actions())
        if (a->property("Tag").toInt() == 'd' * 1000 + 'e') german = a;
    ASSERT_NE(german, nullptr);
    german->trigger();
    EXPECT_NE(w->m_silben->Text().find("ß"), std::string::npos);
}

// The counter sees the input memo's text exactly: a no-break space stays one.
TEST_F(MainWindowTest, CounterSeesTheMemoTextUnchanged) {
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    auto countAs = [&](int32_t type, const std::string& text) { return CountAs(*w, type, text); };
    countAs(1, "A\u00A0B");
    EXPECT_EQ(w->Counter.GlobalErgTotal, 3);
    const std::string syllables = countAs(7, "HALLO\u00A0WELT");
    for (const char* item : {"HAL\t", "LO\u00A0\t", "WELT\t"})
        EXPECT_NE(syllables.find(item), std::string::npos) << item << " in " << syllables;
    EXPECT_EQ(w->Counter.GlobalErgTotal, 3);
}

// A NUL character in the input box is counted past: it is no letter and separates words,
// and everything after it is counted like the rest of what the box shows.
TEST_F(MainWindowTest, CountGoesOnPastANulCharacter) {
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    const std::string text("AAA\0BBB CCC", 11);
    auto countAs = [&](int32_t type) { return CountAs(*w, type, text); };
    const std::string letters = countAs(1);
    ASSERT_EQ(w->m_counter_in->Text(), text);
    for (const char* item : {"A\t3\t", "B\t3\t", "C\t3\t"})
        EXPECT_NE(letters.find(item), std::string::npos) << item << " in " << letters;
    EXPECT_EQ(w->Counter.GlobalErgTotal, 9);
    const std::string words = countAs(0);
    for (const char* item : {"AAA\t1\t", "BBB\t1\t", "CCC\t1\t"})
        EXPECT_NE(words.find(item), std::string::npos) << item << " in " << words;
    EXPECT_EQ(w->Counter.GlobalErgTotal, 3);
    countAs(2);
    EXPECT_EQ(w->Counter.GlobalErgTotal, 6);  // AA twice, BB twice, CC twice: none across the NUL
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, ScreenshotOfBothTabs) {
    auto w = MakeWindow();
    w->resize(800, 600);
    w->show();
    w->bt_create->click();
    w->pc->setCurrentWidget(w->tab_counter);
    w->m_counter_in->SetText("The quick brown fox jumps over the lazy dog");
    w->bt_count->click();
    // Kept as artifacts of the test run (in the build folder), not compared pixel by pixel.
    const QString dir = QDir::currentPath() + "/artifacts";
    QDir().mkpath(dir);
    QImage counter = w->grab().toImage();
    w->pc->setCurrentWidget(w->tab_creator);
    QImage creator = w->grab().toImage();
    EXPECT_FALSE(counter.isNull());
    EXPECT_TRUE(creator.save(dir + "/main-creator.png"));
    EXPECT_TRUE(counter.save(dir + "/main-counter.png"));
}

// Each export route writes a file that an outside reader accepts with the same content.
TEST_F(MainWindowTest, ExportsReadBackInOutsideReaders) {
    REQUIRE_JUDGE("python3");
    auto w = MakeWindow();
    w->pc->setCurrentWidget(w->tab_counter);
    w->m_counter_in->SetText("Anna <&> Bob");
    w->bt_count->click();
    const std::string rows = w->CounterTableText();
    ASSERT_FALSE(rows.empty());

    SaveAs(*w, "pm_counter_out_save_csv", root / "t.csv");
    const std::string csvOut = Python(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline=''),delimiter=open(sys.argv[1]).read()[1]))\n"
        "print('\\r\\n'.join('\\t'.join(r) for r in rows),end='')\n",
        root / "t.csv");
    EXPECT_EQ(csvOut, rows);

    SaveAs(*w, "pm_counter_out_save_xlsx", root / "t.xlsx");
    if (JudgeAtHand("python3:openpyxl")) {
        const std::string xlsxOut = Python(
            "import sys, openpyxl\n"
            "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
            "print('|'.join(str(r[0].value) for r in ws.iter_rows()),end='')\n",
            root / "t.xlsx");
        EXPECT_EQ(xlsxOut, "A|B|N|O");
    }

    SaveAs(*w, "pm_counter_out_save_ods", root / "t.ods");
    if (JudgeAtHand("python3:odf")) {
        const std::string odsOut = Python(
            "import sys\n"
            "from odf.opendocument import load\n"
            "from odf import table, text, teletype\n"
            "doc=load(sys.argv[1])\n"
            "rows=doc.spreadsheet.getElementsByType(table.TableRow)\n"
            "print('|'.join(teletype.extractText(r.getElementsByType(table.TableCell)[0]) for r in rows),end='')\n",
            root / "t.ods");
        EXPECT_EQ(odsOut, "A|B|N|O");
    }

    SaveAs(*w, "pm_counter_out_save_html", root / "t.html");
    const std::string html = ReadAll(root / "t.html");
    EXPECT_NE(html.find("<title>Lexavo</title>"), std::string::npos);
    SaveAs(*w, "pm_counter_out_save_dif", root / "t.dif");
    EXPECT_EQ(ReadAll(root / "t.dif").substr(0, 5), "TABLE");

    w->pc->setCurrentWidget(w->tab_creator);
    w->m_creator_out->SetText("first  line\r\n\tsecond <&>\r\nдрузья 世界 \xF0\x9F\x98\x80");
    SaveAs(*w, "pm_creator_out_save_docx", root / "w.docx");
    if (JudgeAtHand("python3:docx")) {
        const std::string docxOut = Python(
            "import sys, docx\n"
            "print('\\n'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs),end='')\n",
            root / "w.docx");
        EXPECT_EQ(docxOut, "first  line\n\tsecond <&>\nдрузья 世界 \xF0\x9F\x98\x80");
    }
    SaveAs(*w, "pm_creator_out_save_odt", root / "w.odt");
    if (JudgeAtHand("python3:odf")) {
        const std::string odtOut = Python(
            "import sys\n"
            "from odf.opendocument import load\n"
            "from odf import text, teletype\n"
            "print('\\n'.join(teletype.extractText(p) for p in load(sys.argv[1]).text.getElementsByType(text.P)),end='')\n",
            root / "w.odt");
        EXPECT_EQ(odtOut, "first  line\n\tsecond <&>\nдрузья 世界 \xF0\x9F\x98\x80");
    }
    SaveAs(*w, "pm_creator_out_save_rtf", root / "w.rtf");
    EXPECT_EQ(ReadAll(root / "w.rtf").substr(0, 5), "{\\rtf");
    EXPECT_TRUE(messages.empty()) << std::get<1>(messages.front());
}

// Every stored option of the program's schema has its control in the settings window, and a
// change there is stored at once and reaches the main window (the font items restyle the memos).
TEST_F(MainWindowTest, EveryOptionIsEditableInTheSettingsWindow) {
    auto w = MakeWindow();
    TSettingsObj& S = *w->SP->SettingsObj;
    w->ShowSettingsClick(w->bt_settings_creator);
    TSOWindow* sw = SettingsWindowOf(S);
    ASSERT_NE(sw, nullptr);
    int stored = 0, edited = 0;
    for (int32_t id = 0; id < S.SlotCount(); ++id) {
        const TSettingsItem* it = S.Item(id);
        ASSERT_TRUE(it->InUse) << id;  // the IDs run from 0 to 103 without a gap
        if (!it->Stored) continue;
        ++stored;
        const QString sid = QString::number(id);
        if (it->Kind == ctRadioGroup) {
            auto* r = qobject_cast<QRadioButton*>(sw->FindControl("rb" + QString::number(it->ChildIDs.back())));
            ASSERT_NE(r, nullptr) << id;
            r->setChecked(true);
        } else if (auto* c = qobject_cast<QCheckBox*>(sw->FindControl("cb" + sid))) {
            c->setChecked(!c->isChecked());
        } else if (auto* e = qobject_cast<QLineEdit*>(sw->FindControl("ed" + sid))) {
            e->setText(id == 2 ? "15" : e->text() + "7");
        } else if (sw->FindControl("fe" + sid) || sw->FindControl("cp" + sid) || sw->FindControl("bt" + sid)) {
            continue;  // font chooser, encoding list and the rules dialog: present, driven by their own tests
        } else {
            ADD_FAILURE() << "no control for item " << id;
            continue;
        }
        EXPECT_NE(S.Item(id)->ValueText, S.Item(id)->DefaultText) << id;
        ++edited;
    }
    EXPECT_EQ(S.SlotCount(), 104);
    EXPECT_EQ(stored, 56);
    EXPECT_EQ(edited, 53);  // all but the font name, the rules and the encoding
    EXPECT_EQ(w->m_silben->font().pointSize(), 15);
    delete S.Window;
}


TEST_F(MainWindowTest, MatchesDialogHasOneOkButtonAndNoEmptyBand) {
    auto w = MakeWindow();
    w->OnShowText = nullptr;  // the real dialog
    w->SP->SettingsObj->SetItemValue(61, "1", 1);
    w->SP->SettingsObj->SetItemValue(62, "[a-z]+", 0);
    w->SP->SettingsObj->SetItemValue(63, "0", 0);
    w->SP->SettingsObj->SetItemValue(64, "1", 1);
    w->show();
    w->pc->setCurrentWidget(w->tab_counter);
    w->m_counter_in->SetText("abc def");
    bool shown = false;
    WhenModal([&shown](QWidget* d) {
        shown = true;
        auto buttons = d->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text().toStdString(), "OK");
        auto* memo = d->findChild<TAdvancedMemo*>("memo_input");
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Text(), "abc\r\ndef");
        // The list starts at the top margin: no prompt row above it.
        EXPECT_LE(memo->y(), 14);
        buttons[0]->click();
    });
    w->bt_count->click();
    EXPECT_TRUE(shown);
    // Counting goes on after the dialog: six letters once each.
    EXPECT_NE(w->m_counter_out->Text().find("16.67%"), std::string::npos) << w->m_counter_out->Text();
}

TEST_F(MainWindowTest, FailedSaveKeepsTheFolderAndDialogsNeverStartInProc) {
    auto w = MakeWindow();
    const fs::path good = root / "out";
    fs::create_directories(good);
    std::vector<std::string> offeredFolders;
    std::vector<std::string> answers = {(good / "a.txt").string(), "/proc/a.txt", (good / "b.txt").string()};
    size_t next = 0;
    w->OnAskSaveFileName = [&](const std::string&, int, const std::string&, const std::string& Folder) {
        offeredFolders.push_back(Folder);
        return answers[next++];
    };
    w->m_creator_out->SetText("word");
    w->m_save(w->Action("m_save_result_general"));  // works: the folder becomes "out"
    w->m_save(w->Action("m_save_result_general"));  // fails in /proc
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::get<2>(messages[0]));
    w->m_save(w->Action("m_save_result_general"));
    ASSERT_EQ(offeredFolders.size(), 3u);
    EXPECT_EQ(offeredFolders[1], good.string() + "/");
    EXPECT_EQ(offeredFolders[2], good.string() + "/");  // not /proc
    // A remembered folder under /proc (an old settings file) is not where a dialog starts.
    w->LastFolder = "/proc/";
    answers.push_back("");
    w->m_save(w->Action("m_save_result_general"));
    ASSERT_EQ(offeredFolders.size(), 4u);
    EXPECT_EQ(offeredFolders[3].rfind("/proc", 0), std::string::npos) << offeredFolders[3];
}

TEST_F(MainWindowTest, InvalidPatternNamesItsSettingAndShowsThePattern) {
    auto w = MakeWindow();
    auto caption = [&](int32_t ID) {
        std::string c = SprResString(w->SP->SettingsObj->Item(ID)->CaptionText);
        c.erase(std::remove(c.begin(), c.end(), '&'), c.end());
        while (!c.empty() && (c.back() == ':' || c.back() == ' ')) c.pop_back();
        return c;
    };
    w->m_counter_in->SetText("abc");
    struct Case {
        int32_t Setting;  // the setting that holds the pattern
        int32_t Caption;  // the setting whose caption names it
        bool Extraction;
    };
    for (const Case& c : {Case{62, 61, true}, Case{88, 88, false}, Case{89, 89, false}, Case{90, 90, false}}) {
        messages.clear();
        for (int32_t id : {62, 88, 89, 90}) w->SP->SettingsObj->SetItemValue(id, "", 0);
        w->SP->SettingsObj->SetItemValue(61, c.Extraction ? "1" : "0", c.Extraction ? 1 : 0);
        w->SP->SettingsObj->SetItemValue(92, c.Extraction ? "0" : "1", c.Extraction ? 0 : 1);
        w->SP->SettingsObj->SetItemValue(c.Setting, "a[b", 0);
        w->bt_count->click();
        ASSERT_EQ(messages.size(), 1u) << c.Setting;
        const std::string& text = std::get<1>(messages[0]);
        EXPECT_TRUE(std::get<2>(messages[0]));
        ASSERT_FALSE(caption(c.Caption).empty());
        EXPECT_EQ(text.rfind(caption(c.Caption) + ":\r\na[b\r\n\r\n", 0), 0u) << text;
        EXPECT_GT(text.size(), caption(c.Caption).size() + 12) << "the engine's text follows: " << text;
    }
}

TEST_F(MainWindowTest, CommandsShowTheWaitCursorWhileTheyWork) {
    auto w = MakeWindow();
    w->SP->SettingsObj->SetItemValue(61, "1", 1);
    w->SP->SettingsObj->SetItemValue(62, "[a-z]+", 0);
    w->SP->SettingsObj->SetItemValue(64, "1", 1);
    int shape = -1;
    w->OnShowText = [&shape](const std::string&, const std::string&) {
        shape = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
    };
    w->m_counter_in->SetText("abc");
    w->bt_count->click();
    EXPECT_EQ(shape, int(Qt::WaitCursor));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // restored afterwards
    w->bt_create->click();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The program's own captions follow the language at start-up (lang.cfg) and after a switch on
// the settings window's language page, like the framework's.
TEST_F(MainWindowTest, ProgramCaptionsFollowTheLanguageAtStartAndOnASwitch) {
    {
        std::ofstream(root / "prog" / "lang.cfg") << "lang=ar\n";
    }
    auto w = MakeWindow();
    auto captions = [&w] {
        return std::vector<std::string>{w->Menu("m_file")->title().toStdString(),
                                        w->Menu("m_silbenliste")->title().toStdString(),
                                        w->la_output_creator->text().toStdString(),
                                        w->bt_create->text().toStdString(),
                                        w->pc->tabText(0).toStdString()};
    };
    const std::vector<std::string> arabic{"ملف", "قوائم المقاطع", "النتيجة", "إنشاء", SprResString(976)};
    ASSERT_EQ(w->SP->Language(), 13);
    EXPECT_EQ(captions(), arabic);
    EXPECT_NE(SprResString(976), "Creator");

    w->SP->SettingsObj->SetLanguage(0);
    w->SP->SettingsObj->OnLanguageChange();
    EXPECT_EQ(captions(), (std::vector<std::string>{"File", "Syllable Lists", "Result", "Create", "Creator"}));

    w->SP->SettingsObj->SetLanguage(13);
    w->SP->SettingsObj->OnLanguageChange();
    EXPECT_EQ(captions(), arabic);
}

// A paste or drop into any memo of the main window whose source offers text but hands over
// none says so in the window's own message; the memo keeps its text.
TEST_F(MainWindowTest, PasteOrDropOfATextThatNeverCameIsReported) {
    auto w = MakeWindow();
    w->resize(800, 600);
    w->show();
    for (TAdvancedMemo* m : {w->m_silben, w->m_creator_out, w->m_counter_in, w->m_counter_out})
        for (const bool drop : {false, true}) {
            const std::string where = m->objectName().toStdString() + (drop ? ", drop" : ", paste");
            w->pc->setCurrentWidget(m == w->m_silben || m == w->m_creator_out ? w->tab_creator : w->tab_counter);
            m->SetText("kept");
            m->selectAll();
            messages.clear();
            if (drop) {
                TTextThatNeverCame data;
                DropOnMemo(m, &data);
            } else {
                QApplication::clipboard()->setMimeData(new TTextThatNeverCame);
                PasteWithKeys(m);
            }
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            EXPECT_EQ(messages.size(), 1u) << where;
            if (!messages.empty()) {
                EXPECT_EQ(std::get<1>(messages[0]), drop ? "The dragged text could not be read."
                                                         : "The text on the clipboard could not be read.")
                    << where;
                EXPECT_TRUE(std::get<2>(messages[0])) << where;
            }
            EXPECT_EQ(m->Text(), "kept") << where;
        }
}

// The creator's rule editor (Settings, "Edit Rules...") is a window of its own: files dragged
// onto its memo are refused there, say nothing and load nowhere; the rules stay.
TEST_F(MainWindowTest, RuleEditorRefusesDraggedFiles) {
    auto w = MakeWindow();
    w->show();
    WriteAll(root / "one.txt", "file text");
    w->m_silben->SetText("list");
    const auto [sw, editRules] = ShowCreatorSettings(*w);
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(editRules, nullptr);
    for (const bool withText : {false, true}) {
        const std::string where = withText ? "with text" : "alone";
        std::string before, after;
        std::vector<std::string> said;
        TDropAnswer answer{true, Qt::CopyAction};
        WhenModal([&](QWidget* d) {
            if (auto* memo = d->findChild<TAdvancedMemo*>("memo_input")) {
                before = memo->Text();
                std::unique_ptr<QMimeData> data = FileDragData({root / "one.txt"}, withText);
                answer = DragAndDropAt(d, MiddleInWindow(memo->viewport()), data.get());
                DropOnMemo(memo, data.get());
                said = TakeMessageBoxes();
                after = memo->Text();
            }
            d->findChild<QPushButton*>("bt_cancel")->click();
        });
        editRules->click();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_FALSE(before.empty()) << where << ": the editor shows the rules";
        EXPECT_FALSE(answer.Accepted) << where;
        EXPECT_EQ(after.find("file:"), std::string::npos) << where << ": no address is inserted";
        EXPECT_TRUE(after == before) << where << ": the rules stay";
        EXPECT_TRUE(said.empty()) << where;
        EXPECT_TRUE(messages.empty()) << where;
        EXPECT_EQ(w->m_silben->Text(), "list") << where << ": nothing is loaded";
    }
    delete sw;
}

// The creator's rule editor (Settings, "Edit Rules...") refuses a paste that brings no text
// or more than the free memory takes, says why, and keeps the rules it shows.
TEST_F(MainWindowTest, RuleEditorSaysWhyAPasteIsRefused) {
    auto w = MakeWindow();
    w->show();
    const auto [sw, editRules] = ShowCreatorSettings(*w);
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(editRules, nullptr);
    ASSERT_EQ(editRules->text().toStdString(), "Edit Rules...");
    for (const TRefusalCase& c : kRefusalCases) {
        if (c.Drop) continue;
        std::vector<std::string> said;
        std::string before, after;
        bool opened = false, brought = false;
        WhenModal([&](QWidget* d) {
            auto* memo = d->findChild<TAdvancedMemo*>("memo_input");
            opened = memo != nullptr;
            if (memo) {
                before = memo->Text();
                memo->selectAll();
                brought = BringRefusedText(memo, c);
                said = TakeMessageBoxes();
                after = memo->Text();
            }
            d->findChild<QPushButton*>("bt_cancel")->click();
        });
        editRules->click();
        ASSERT_TRUE(opened) << c.Name;
        EXPECT_TRUE(brought) << c.Name;
        EXPECT_FALSE(before.empty()) << c.Name << ": the editor shows the rules";
        EXPECT_EQ(after, before) << c.Name << ": the rules stay";
        EXPECT_EQ(said.size(), 1u) << c.Name << ": the editor says why";
        if (!said.empty()) {
            EXPECT_NE(said[0].find(c.Said), std::string::npos) << c.Name << ": " << said[0];
        }
    }
    delete sw;
}
