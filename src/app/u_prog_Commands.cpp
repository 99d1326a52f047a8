// Commands of the main window: menus, buttons, popup menus, clipboard, files and drops.
#include <algorithm>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>

#include <filesystem>
#include <new>

#include "AdvancedMemo.h"
#include "FileDialogFilters.h"
#include "PlatformFiles.h"
#include "QNLProgObj.h"
#include "SprLocalizedNames.h"
#include "ZelDialogObjects.h"
#include "StyleSplitter.h"
#include "SyllableListSources.h"
#include "WaitCursor.h"
#include "ZelRegex.h"
#include "ZelTextFiles.h"
#include "u_prog.h"

namespace {

QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

std::string NameOf(QObject* Sender) { return Sender ? Sender->objectName().toStdString() : std::string(); }

// The extension of a Qt name filter such as "Text File (*.txt)": "txt", or empty.
std::string FilterExtension(const QString& Filter) {
    int star = Filter.lastIndexOf("*.");
    if (star < 0) return {};
    QString ext = Filter.mid(star + 2);
    ext.remove(')');
    if (ext == "*") return {};
    return ext.toStdString();
}

std::string ExtensionOf(const std::string& FileName) {
    size_t slash = FileName.find_last_of('/');
    size_t dot = FileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    if (dot == (slash == std::string::npos ? 0 : slash + 1)) return {};
    std::string ext = FileName.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

std::string FolderOf(const std::string& FileName) {
    size_t slash = FileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

// Raises ETextFileError when the files together are too large for a memo, before any of
// them is read.
void CheckMemoFileSizes(const std::vector<std::string>& FileNames) {
    uintmax_t total = 0;
    for (const std::string& f : FileNames) {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(f, ec);
        if (ec) continue;  // missing or no regular file: reads as the empty text
        total += size;
        if (total > uintmax_t(TAdvancedMemo::MaxTextBytes))
            throw ETextFileError("\"" + f + "\" is too large for the text field (at most " +
                                 std::to_string(TAdvancedMemo::MaxTextBytes / (1024 * 1024)) + " MB)");
    }
}

// Raises ETextFileError when the text of FileName would not fit into the memory that is
// free, before the memo takes it.
void CheckMemoMemory(const std::string& FileName, const std::string& Text) {
    if (TAdvancedMemo::TextFitsInMemory(Text)) return;
    throw ETextFileError(
        TAdvancedMemo::TooLargeForMemoryText("\"" + FileName + "\"", TAdvancedMemo::MemoryNeeded(Text)));
}

// A file's text for a memo. A file up to the memo's detection size reads as ReadTextFile
// reads it; of a larger one only that many bytes at the start decide the encoding. A start
// without any byte from 80 on says nothing against UTF-8, so the file then reads as UTF-8:
// read as ASCII, every letter after the start would become a blank. UTF-8 is made
// well-formed, as ReadTextFile makes it.
std::string ReadMemoTextFile(const std::string& FileName) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(FileName, ec);
    if (ec || size <= uintmax_t(TAdvancedMemo::DetectTextBytes)) return ReadTextFile(FileName);
    TEncodingID encoding = DetectEncoding(FileName, false, TAdvancedMemo::DetectTextBytes);
    if (encoding == encASCII) encoding = encUTF8;
    std::string text;
    ReadTextFileAs(FileName, encoding, text, 0, 0);
    if (encoding == encUTF8) RepairUTF8(text);
    return text;
}

// The caption of a setting as the settings window shows it, without its accelerator
// marker and its closing colon.
std::string SettingCaption(const TSettingsObj& Settings, int32_t ID) {
    const TSettingsItem* it = Settings.Item(ID);
    std::string c = it ? SprResString(it->CaptionText) : std::string();
    c.erase(std::remove(c.begin(), c.end(), '&'), c.end());
    while (!c.empty() && (c.back() == ':' || c.back() == ' ')) c.pop_back();
    return c;
}

// The message for a pattern that does not compile: the setting that holds it, the
// pattern itself and the engine's own text.
std::string InvalidPatternMessage(const std::string& SettingName, const std::string& Pattern,
                                  const std::string& EngineError) {
    return SettingName + ":\r\n" + Pattern + "\r\n\r\n" + EngineError;
}

// The normal cursor over a dialog shown while a command works with the wait cursor.
class TOverrideCursor {
public:
    explicit TOverrideCursor(Qt::CursorShape Shape) { QApplication::setOverrideCursor(QCursor(Shape)); }
    ~TOverrideCursor() { QApplication::restoreOverrideCursor(); }
    TOverrideCursor(const TOverrideCursor&) = delete;
    TOverrideCursor& operator=(const TOverrideCursor&) = delete;
};

}  // namespace

std::string FileNameWithFilterExtension(const std::string& FileName, const std::string& SelectedFilter) {
    if (FileName.empty() || !ExtensionOf(FileName).empty()) return FileName;
    const std::string ext = FilterExtension(Q(SelectedFilter));
    return ext.empty() ? FileName : FileName + "." + ext;
}

void Tprog::ShowMessage(const std::string& Caption, const std::string& Text, bool IsError) {
    if (OnShowMessage) {
        OnShowMessage(Caption, Text, IsError);
        return;
    }
    TOverrideCursor normal(Qt::ArrowCursor);
    QMessageBox box(IsError ? QMessageBox::Critical : QMessageBox::Information, Q(Caption), Q(Text),
                    QMessageBox::Ok, this);
    box.exec();
}

void Tprog::MemoTextTooLarge(QObject* Memo, int64_t Needed, bool Brought) {
    // A text the user brought is named as such; what a command sets in a result box (the
    // words made, the counter's table) is the result.
    const bool result = !Brought && (Memo == m_creator_out || Memo == m_counter_out);
    const std::string what = result ? "\"" + SprResString(688) + "\"" : "The text";
    // Said once the paste, drop or command that brought the text has returned (a message
    // box in the middle of a drop would hold up the program the text came from).
    QTimer::singleShot(0, this, [this, what, Needed] {
        ShowMessage(SprResString(8), TAdvancedMemo::TooLargeForMemoryText(what, Needed), true);
    });
}

void Tprog::MemoTextNotRead(bool Dropped) {
    QTimer::singleShot(0, this, [this, Dropped] {
        ShowMessage(SprResString(8), TAdvancedMemo::TextNotReadText(Dropped), true);
    });
}

bool Tprog::RunGuarded(int32_t CaptionEntry, const std::function<void()>& Work) {
    try {
        Work();
        return true;
    } catch (const std::bad_alloc&) {
        ShowMessage(SprResString(CaptionEntry), OutOfMemoryText, true);
    } catch (const std::exception& E) {
        ShowMessage(SprResString(CaptionEntry), E.what(), true);
    }
    return false;
}

void Tprog::ShowTextDialog(const std::string& Caption, const std::string& Text) {
    if (OnShowText) {
        OnShowText(Caption, Text);
        return;
    }
    TOverrideCursor normal(Qt::ArrowCursor);
    // The framework's text dialog with its OK button only (an empty Cancel caption means
    // no Cancel button); what the user types there is discarded.
    std::string edited;
    ::ShowTextDialog(Caption, "", SprResString(197), "", Text, edited);
}

std::string Tprog::InputQuery(const std::string& Caption, const std::string& Prompt, const std::string& Default) {
    if (OnInputQuery) return OnInputQuery(Caption, Prompt, Default);
    std::string answer;
    ShowInputBox(Caption, Prompt, SprResString(197), SprResString(205), Default, false, answer);
    return answer;
}

void Tprog::bt_createClick() {
    auto getBool = [this](int32_t ID) { return SP->GetSettingBool(ID, false); };
    auto getStr = [this](int32_t ID) { return SP->GetSettingStr(ID, ""); };
    auto getInt = [this](int32_t ID) { return SP->GetSettingInt(ID, 0); };
    const TCreatorOptions options = CreatorOptionsFromSettings(getBool, getStr, getInt);
    TWaitCursor wait;
    // The output's text is copied out of its memo once, for the creator and the comparison.
    const std::string output = m_creator_out->Text();
    TCreateResult result = Creator.CreateWords(m_silben->Text(), output, cb_laenge->currentText().toStdString(),
                                               cb_anzahl->currentText().toStdString(), options);
    if (result.OutputText != output) m_creator_out->SetText(result.OutputText);
    for (const TCreatorMessage& m : result.Messages)
        ShowMessage(SprResString(m.CaptionEntry), m.Text, m.IsError);
    if (result.Completed && result.CaretPosition >= 0) {
        QTextCursor c = m_creator_out->textCursor();
        c.movePosition(QTextCursor::End);
        m_creator_out->setTextCursor(c);
        m_creator_out->ensureCursorVisible();
    }
}

TCounterOptions Tprog::CounterOptionsFromSettings() const {
    TCounterOptions o;
    o.CountType = SP->GetSettingInt(33, 1);
    o.CountBlanks = SP->GetSettingBool(43, false);
    o.CountPositions = SP->GetSettingBool(44, false);
    o.ResetCounter = SP->GetSettingBool(45, true);
    o.UseExclude = SP->GetSettingBool(47, true);
    o.ExcludeChars = SP->GetSettingStr(48, CounterDefaultExcludeChars);
    o.UseOnly = SP->GetSettingBool(49, false);
    o.OnlyChars = SP->GetSettingStr(50, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    o.UseRegex = SP->GetSettingBool(61, false);
    o.RegexExpr = SP->GetSettingStr(62, "");
    o.RegexBrackets = SP->GetSettingBool(63, true);
    o.RegexShowMatches = SP->GetSettingBool(64, false);
    o.CombineLowUp = SP->GetSettingBool(66, true);
    o.ReplaceUmlauts = SP->GetSettingBool(67, false);
    o.ReplaceAccents = SP->GetSettingBool(68, false);
    o.ReplaceCapitalSharpS = SP->GetSettingBool(69, false);
    o.AlwaysCountSmallSharpS = SP->GetSettingBool(70, false);
    o.Sorting = SP->GetSettingInt(72, 0);
    o.ShowNumber = SP->GetSettingBool(80, true);
    o.ShowFrequency = SP->GetSettingBool(81, true);
    o.ShowTotal = SP->GetSettingBool(82, true);
    o.AddAllCountedChars = SP->GetSettingBool(83, false);
    o.MinLength = SP->GetSettingInt(85, 1);
    o.MinFrequencyPercent = SP->GetSettingFloat(86, 0);
    o.MinFrequencyAbsolute = SP->GetSettingInt(86, 0);
    o.MinIsPercent = SP->GetSettingBool(87, true);
    o.OnlyStartingWith = SP->GetSettingStr(88, "");
    o.OnlyEndingWith = SP->GetSettingStr(89, "");
    o.OnlyContaining = SP->GetSettingStr(90, "");
    o.OnlyCaseSensitive = SP->GetSettingBool(91, true);
    o.OnlyRegex = SP->GetSettingBool(92, false);
    o.OldBasis = SP->GetSettingBool(94, true);
    o.PercentDecimalPlaces = SP->GetSettingInt(95, 2);
    return o;
}

void Tprog::bt_countClick() {
    const TCounterOptions options = CounterOptionsFromSettings();
    // A pattern that does not compile is named with the setting that holds it.
    struct PatternSetting {
        bool Used;
        int32_t CaptionID;
        const std::string& Pattern;
        bool CaseSensitive;
    };
    const PatternSetting patterns[] = {
        {options.UseRegex, 61, options.RegexExpr, true},
        {options.OnlyRegex, 88, options.OnlyStartingWith, options.OnlyCaseSensitive},
        {options.OnlyRegex, 89, options.OnlyEndingWith, options.OnlyCaseSensitive},
        {options.OnlyRegex, 90, options.OnlyContaining, options.OnlyCaseSensitive},
    };
    for (const PatternSetting& p : patterns) {
        std::string engineError;
        if (!p.Used || p.Pattern.empty() || RegexCheck(p.Pattern, engineError, p.CaseSensitive)) continue;
        if (engineError.empty()) engineError = "invalid regular expression";
        ShowMessage(SprResString(8),
                    InvalidPatternMessage(SettingCaption(*SP->SettingsObj, p.CaptionID), p.Pattern, engineError), true);
        return;
    }
    TWaitCursor wait;
    const TCountResult r = Counter.Count(m_counter_in->Text(), options);
    if (r.Counted) CounterOutShowsTable = m_counter_out->SetText(r.OutputText);
    if (!r.Message.empty()) ShowMessage(r.MessageCaption, r.Message, r.MessageIsError);
}

void Tprog::pm_counter_resetcounterClick() {
    Counter.ResetCounter();
    m_counter_out->Clear();
}

void Tprog::m_clear(QObject* Sender) {
    const std::string n = NameOf(Sender);
    TAdvancedMemo* memo = nullptr;
    if (n == "pm_silben_clear") memo = m_silben;
    else if (n == "pm_creator_out_clear") memo = m_creator_out;
    else if (n == "pm_counter_out_clear") memo = m_counter_out;
    else if (n == "pm_counter_in_clear") memo = m_counter_in;
    else if (n == "m_silbenliste_del") memo = m_silben;
    else if (n == "m_clear_result") memo = PageIndex() == 0 ? m_creator_out : m_counter_out;
    else if (n == "m_clear_input") memo = m_counter_in;
    if (memo) memo->Clear();
}

void Tprog::m_load(QObject* Sender) {
    const std::string n = NameOf(Sender);
    TAdvancedMemo* memo = nullptr;
    if (n == "pm_silben_load" || n == "m_silbenliste_load") memo = m_silben;
    else if (n == "pm_counter_in_load") memo = m_counter_in;
    else if (n == "m_load_general") memo = PageIndex() == 0 ? m_silben : m_counter_in;
    if (!memo) return;
    const std::string title = SprResString(529);
    const std::string filter = SprResString(595) + " (*.txt)|*.txt|" + SprResString(616) + " (*.*)|*.*";
    std::string fileName;
    if (OnAskOpenFileName) {
        fileName = OnAskOpenFileName(title, filter);
    } else {
        QFileDialog dlg(this, Q(title), Q(DialogStartFolder(LastFolder)));
        SetUpOpenDialog(dlg, filter);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            fileName = dlg.selectedFiles().first().toStdString();
    }
    if (fileName.empty()) return;
    // A file that is gone by now (or is no regular file) leaves the memo as it was.
    if (!FileExistsRegular(fileName)) {
        ShowMessage(SprResString(8), SprResString(164), true);
        return;
    }
    // A file that cannot be read or is too large leaves the memo as it was.
    TWaitCursor wait;
    RunGuarded(159, [&] {
        CheckMemoFileSizes({fileName});
        std::string text = ReadMemoTextFile(fileName);
        CheckMemoMemory(fileName, text);
        memo->SetText(text);
    });
}

void Tprog::m_save(QObject* Sender) {
    const std::string n = NameOf(Sender);
    struct Route {
        const char* Name;
        int Target;
        int Filter;
    };
    static const Route routes[] = {
        {"pm_silben_save", 1, 0},           {"pm_creator_out_save_txt", 2, 1}, {"pm_creator_out_save_rtf", 2, 4},
        {"pm_creator_out_save_odt", 2, 3},  {"pm_creator_out_save_docx", 2, 2}, {"pm_counter_out_save_xlsx", 3, 3},
        {"pm_counter_out_save_txt", 3, 1},  {"pm_counter_out_save_ods", 3, 4}, {"pm_counter_out_save_html", 3, 6},
        {"pm_counter_out_save_dif", 3, 5},  {"pm_counter_out_save_csv", 3, 2}, {"m_silbenliste_save", 1, 0},
        {"m_save_result_general", 0, 1},    {"m_creator_out_save_rtf", 2, 4},  {"m_creator_out_save_odt", 2, 3},
        {"m_creator_out_save_docx", 2, 2},  {"m_counter_out_save_xlsx", 3, 3}, {"m_counter_out_save_ods", 3, 4},
        {"m_counter_out_save_html", 3, 6},  {"m_counter_out_save_dif", 3, 5},  {"m_counter_out_save_csv", 3, 2},
    };
    int target = 0, filterIndex = 0;
    bool found = false;
    for (const Route& r : routes)
        if (n == r.Name) {
            target = r.Target;
            filterIndex = r.Filter;
            found = true;
            break;
        }
    if (!found) return;
    if (target == 0) target = PageIndex() == 0 ? 2 : 3;

    std::string filter, offered;
    if (target == 1) {
        filter = SprResString(594) + " (*.txt)|*.txt";
        offered = SprResString(989);
    } else if (target == 2) {
        filter = SprResString(594) +
                 " (*.txt)|*.txt|Word Document (*.docx)|*.docx|Open Document Text (*.odt)|*.odt|RTF Document "
                 "(*.rtf)|*.rtf";
        offered = SprResString(688);
    } else {
        filter = SprResString(594) + " (*.txt)|*.txt|CSV " + SprResString(604) + " (*.csv)|*.csv|" +
                 SprResString(610) + " (*.xlsx)|*.xlsx|" + SprResString(610) +
                 " (*.ods)|*.ods|Data Interchange Format (*.dif)|*.dif|" + SprResString(598) + " (*.html)|*.html";
        offered = SprResString(688);
    }
    if (target == 1) filterIndex = 0;

    std::string fileName;
    if (OnAskSaveFileName) {
        fileName = OnAskSaveFileName(filter, filterIndex, offered, DialogStartFolder(LastFolder));
    } else {
        QFileDialog dlg(this, Q(SprResString(528)), Q(DialogStartFolder(LastFolder)));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        const QStringList filters = QtNameFilters(filter);
        dlg.setNameFilters(filters);
        if (filterIndex >= 1 && filterIndex <= filters.size()) dlg.selectNameFilter(filters[filterIndex - 1]);
        dlg.selectFile(Q(offered));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            fileName = FileNameWithFilterExtension(dlg.selectedFiles().first().toStdString(),
                                                   dlg.selectedNameFilter().toStdString());
    }
    if (fileName.empty()) return;
    TWaitCursor wait;
    SaveTarget(target, fileName);
}

bool Tprog::SaveTarget(int Target, const std::string& FileName) {
    const int32_t encoding = SP->GetSettingInt(97, 65001);
    const bool bom = SP->GetSettingBool(98, false);
    const std::string ext = ExtensionOf(FileName);
    int64_t replaced = 0;
    std::string error;
    auto writeText = [&](const std::string& Text) {
        return WriteTextFile(Text, FileName, encoding, bom, false, NoReplacement, &replaced);
    };
    bool known = true, ok = true;
    if (Target == 1) {
        ok = writeText(m_silben->Text());
    } else if (Target == 2) {
        if (ext == "txt") ok = writeText(m_creator_out->Text());
        else if (ext == "docx" || ext == "odt" || ext == "rtf") ok = SaveCreatorDocument(ext, FileName);
        else known = false;
    } else {
        if (ext == "txt") {
            // The table the box shows unchanged is written as the counter makes it, without
            // the box's text taken out of it first.
            ok = CounterOutShowsTable && Counter.HasShownTable()
                     ? Counter.SaveShownTable(FileName, encoding, bom, &replaced)
                     : writeText(m_counter_out->Text());
        } else if (ext == "csv" || ext == "xlsx" || ext == "ods" || ext == "dif" || ext == "html") {
            if (!Counter.GlobalErg) {
                ShowMessage(SprResString(8), SprResString(1016), true);
                return false;
            }
            ok = SaveCounterTable(ext, FileName, encoding, bom, replaced, error);
        } else {
            known = false;
        }
    }
    // Only a save that worked moves the folder the next file dialog opens in.
    if (known && ok) LastFolder = FolderOf(FileName);
    // A save that did not happen is reported instead of passing in silence, with the
    // writer's reason when it gave one.
    if (!known || !ok) {
        ShowMessage(SprResString(8), error.empty() ? SprResString(163) : SprResString(163) + "\n\n" + error, true);
    } else if (replaced > 0) {
        // Saved, but the encoding could not hold every character: one warning for the file.
        ShowMessage(SprResString(314),
                    SprResString(332) + ": " + std::to_string(replaced) + " \"?\"\n\n" + SprResString(340), false);
    }
    return known && ok;
}

std::string Tprog::CounterTableText() const {
    TStrArray2D rows;
    Counter.GlobalErgAsStrArray2D(CounterOptionsFromSettings(), rows);
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t c = 0; c < rows[i].size(); ++c) {
            if (c) out += '\t';
            out += rows[i][c];
        }
        if (i + 1 < rows.size()) out += "\r\n";
    }
    return out;
}

void Tprog::m_clipboard(QObject* Sender) {
    const std::string n = NameOf(Sender);
    std::string text;
    if (n == "pm_silben_clipboard") text = m_silben->Text();
    else if (n == "pm_creator_out_clipboard") text = m_creator_out->Text();
    else if (n == "pm_counter_out_clipboard_text") text = m_counter_out->Text();
    else if (n == "pm_counter_out_clipboard_table" || n == "m_copy_result_to_clipboard_table") text = CounterTableText();
    else if (n == "pm_counter_in_clipboard") text = m_counter_in->Text();
    else return;
    QApplication::clipboard()->setText(Q(text));
}

void Tprog::m_copy_result_to_clipboard_textClick() {
    QApplication::clipboard()->setText(Q(PageIndex() == 0 ? m_creator_out->Text() : m_counter_out->Text()));
}

void Tprog::m_create_countClick() {
    if (PageIndex() == 0) bt_createClick();
    else bt_countClick();
}

void Tprog::m_closeClick() { close(); }

void Tprog::ShowSettingsClick(QObject* Sender) {
    if (Sender == bt_settings_counter) SP->ShowSettings(SettingsPageCounter);
    else if (Sender == bt_settings_creator) SP->ShowSettings(SettingsPageCreator);
    else if (Sender == Action("m_silbenliste_einst")) SP->ShowSettings(SettingsPageSyllableList);
}

void Tprog::FormDropFiles(const std::vector<std::string>& FileNames) {
    // A drop with a file that is gone or no regular file (a FIFO) keeps the box as it is
    // and says so, as loading does; one that cannot be opened says why below.
    for (const std::string& f : FileNames)
        if (!FileExistsRegular(f)) {
            ShowMessage(SprResString(8), SprResString(164), true);
            return;
        }
    TWaitCursor wait;
    // Files too large together, or a read that fails, leave the memos as they were.
    RunGuarded(159, [&] {
        CheckMemoFileSizes(FileNames);
        std::string text;
        if (FileNames.size() == 1) {
            text = ReadMemoTextFile(FileNames[0]);
        } else {
            for (const std::string& f : FileNames) text += TrimStr(ReadMemoTextFile(f)) + "\r\n";
            text = TrimStr(text);
        }
        CheckMemoMemory(FileNames.size() == 1 ? FileNames[0] : FileNames.back(), text);
        if (PageIndex() == 0) m_silben->SetText(text);
        else if (PageIndex() == 1) m_counter_in->SetText(text);
    });
}

void Tprog::m_setlist(QObject* Sender) {
    TSetListRequest req;
    req.SenderName = NameOf(Sender);
    req.SenderIsMenuItem = qobject_cast<QAction*>(Sender) != nullptr;
    req.SenderTag = Sender ? Sender->property("Tag").toInt() : 0;
    req.Letters = SP->GetSettingBool(24, true);
    req.Pairs = SP->GetSettingBool(25, false);
    req.Triples = SP->GetSettingBool(26, false);
    req.Positions = SP->GetSettingBool(44, false);
    req.CustomAlphabetDefault = SP->GetSettingStr(29, "ABCDEF");
    req.NumberRange = NumberRange;
    if (Counter.GlobalErg) req.CounterResult = CounterItemsOf(*Counter.GlobalErg);
    req.Prompt = [this](const TSyllableListPrompt& P) {
        const std::string caption = SprResString(P.CaptionEntry);
        const std::string prompt = P.Prompt.Compose([](int32_t e) { return SprResString(e); });
        if (OnInputQuery) return OnInputQuery(caption, prompt, P.Default);
        std::string answer;
        ShowInputBox(caption, prompt, SprResString(P.OkEntry), SprResString(P.CancelEntry), P.Default, false, answer);
        return answer;
    };
    TSetListResult r = RunSetListCommand(req);
    if (r.NewNumberRange) NumberRange = *r.NewNumberRange;
    if (r.Action == TSetListResult::ShowError) {
        ShowMessage(SprResString(r.MessageCaptionEntry), r.Message.Compose([](int32_t e) { return SprResString(e); }),
                    r.MessageCaptionEntry == 8);
        return;
    }
    if (r.Action != TSetListResult::FillMemo) return;
    if (req.SenderName.rfind(LanguageMenuItemPrefix, 0) == 0) {
        // A built-in list replaces the whole text; the tab stays.
        if (!r.List.empty()) m_silben->SetText(JoinLines(r.List));
        return;
    }
    TStrArray lines = m_silben->Lines();
    FillSyllableLines(lines, r.List, SP->GetSettingBool(27, true));
    m_silben->SetText(JoinLines(lines));
    pc->setCurrentWidget(tab_creator);
    RefreshTabDependingCaptions();
    QTextCursor c = m_silben->textCursor();
    c.movePosition(QTextCursor::Start);
    m_silben->setTextCursor(c);
}

void Tprog::ChangeSilbenlistFrequencies(QObject* Sender) {
    const int32_t mode = Sender ? Sender->property("Tag").toInt() : 0;
    TStrArray lines = m_silben->Lines();
    if (ChangeSyllableListFrequencies(mode, lines)) m_silben->SetText(JoinLines(lines));
}

std::string Tprog::JoinLines(const TStrArray& Lines) {
    std::string out;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i) out += "\r\n";
        out += Lines[i];
    }
    return out;
}
