// The multi-line text control of the program: a plain-text editor that changes its font
// size with Ctrl and the wheel, reports the caret's line and column and the topmost
// visible line, and runs a hook before it copies or cuts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPlainTextEdit>

class QMouseEvent;
class QTextBlock;

class TAdvancedMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    using TAdvancedMemoCaretChangeNotification = std::function<void(QObject* Sender, int ALine, int APos)>;
    using TAdvancedMemoFirstVisibleLineChangeNotification =
        std::function<void(QObject* Sender, int AFirstVisibleLine)>;
    using TAdvancedMemoCopyToClipboardProc =
        std::function<void(QObject* Sender, std::string& AClipboardText, bool& ACanCopy)>;
    using TAdvancedMemoZoomNotification = std::function<void(QObject* Sender, int ANewFontSize)>;
    using TAdvancedMemoTextTooLargeNotification =
        std::function<void(QObject* Sender, int64_t ANeeded, bool ABrought)>;
    using TAdvancedMemoTextNotReadNotification = std::function<void(QObject* Sender, bool ADropped)>;
    using TKeyEvent = std::function<void(QObject* Sender, int Key, Qt::KeyboardModifiers Shift)>;
    using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button, int X, int Y)>;

    explicit TAdvancedMemo(QWidget* Parent = nullptr);

    TAdvancedMemoCaretChangeNotification OnCaretChange;
    TAdvancedMemoFirstVisibleLineChangeNotification OnFirstVisibleLineChange;
    TAdvancedMemoCopyToClipboardProc OnCopyToClipboard;
    TAdvancedMemoZoomNotification OnZoom;
    // A text set, pasted or dropped that would not fit into the memory that is free is
    // refused: the memo keeps its text and reports the memory the text would take (bytes),
    // and whether the user brought the text (pasted, dropped or typed it) or a command set it.
    // Unassigned, a memo says so itself for a text pasted, dropped or typed (in a message
    // box over its window); a text set by a command is refused without a word (SetText
    // answers false).
    TAdvancedMemoTextTooLargeNotification OnTextTooLarge;
    // A paste or drop whose source offers text but hands over none (the program that holds
    // the clipboard or the drag gave no text in time, or an empty one): the memo keeps its
    // text and reports it here, ADropped for a drop. Unassigned, the memo says so itself.
    TAdvancedMemoTextNotReadNotification OnTextNotRead;
    // The class library's own key-up and mouse-down events, raised after the notifications.
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;

    bool DoFirstVisibleLineChangeNotificationOnKeyUp = true;
    bool DoFirstVisibleLineChangeNotificationOnMouseDown = true;
    bool AllowFontSizeChangeWithMouseWheel = true;

    // The line of the text at the top of the memo (from 0).
    int GetFirstVisibleLine() const;

    // The largest text in bytes the memo takes from a file: a larger one would freeze the
    // window for a long time or exhaust the memory of the text layout.
    static constexpr int64_t MaxTextBytes = 256 * 1024 * 1024;
    // The encoding of a file up to this size is judged over the whole file; of a larger
    // one over this many bytes at its start.
    static constexpr int64_t DetectTextBytes = 4 * 1024 * 1024;

    // The memory in bytes the memo takes to hold a text and lay it out (a few times the text,
    // and some hundred bytes for each of its lines), and whether the process can still take
    // that much: a text that does not fit is refused before it is set, pasted or dropped,
    // since the text document cannot recover from memory that runs out while it takes the
    // text.
    // With ATableLayout, the memory a memo in the table layout takes for the text
    // (SetTableLayout), which counts the rows that have blocks of their own.
    static int64_t MemoryNeeded(const std::string& AText, bool ATableLayout = false);
    static int64_t MemoryNeeded(const QString& AText);
    static bool TextFitsInMemory(const std::string& AText);
    // The message for a text refused for the memory it would take (Needed bytes): What
    // names the text ("The text", or a file's name in quotes).
    static std::string TooLargeForMemoryText(const std::string& What, int64_t Needed);
    // The message for a paste (or, with Dropped, a drop) that handed over no text.
    static std::string TextNotReadText(bool Dropped);

    // The whole text with CR LF line ends, and writing it in one call. The text comes
    // back exactly as it was set, typed or pasted, every character included. SetText is
    // false (and the memo unchanged) when the text is refused for the memory it would take.
    // A text of some thousand lines or more, set or brought in, has several of its lines in
    // each block of the document (joined by line separators, U+2028, which the memo takes
    // for line breaks), as many as are laid out there exactly as each in a block of its own
    // (see TMemoLineJoins); a shorter one a block for each line. Shift+Enter breaks a line
    // between blocks, as Enter does. Lines are drawn, the caret moved over them and the
    // scroll bar counts them as in a text of a block for each line; an edit first gives the
    // lines it touches a block each.
    std::string Text() const;
    bool SetText(const std::string& AText);
    // The editor's own setter, through the same check as SetText.
    void setPlainText(const QString& AText);
    std::vector<std::string> Lines() const;
    // The number of lines of the text (1 for an empty memo), without taking them out.
    int LineCount() const;
    void Clear() { clear(); }
    // Caret position in characters from the start of the text.
    int SelStart() const;

    // Shows the text as a plain-text table: a line with right-to-left text is drawn cell by
    // cell, each cell in its own character column (see TMemoDocumentLayout::SetTableRows),
    // and the caret moves over such a line by the cells as drawn. Off by default.
    void SetTableLayout(bool Value);
    bool TableLayout() const;

    // Copy and cut as the menu commands and shortcuts do, with the hook first.
    void CopyToClipboard();
    void CutToClipboard();

protected:
    void changeEvent(QEvent* E) override;
    // A new width of a wrapping memo lays out only the lines it shows (and the others when
    // they come into view), not the whole text at once.
    void resizeEvent(QResizeEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void keyReleaseEvent(QKeyEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;
    void inputMethodEvent(QInputMethodEvent* E) override;
    // Copy, cut and drag hand out the text as it is; paste and drop take it so.
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;
    // Files dragged from a file manager are no text: the memo refuses them as a whole,
    // whether or not their addresses come as text beside them, and says nothing (a window
    // that takes dropped files takes them before its memos see them).
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dragMoveEvent(QDragMoveEvent* E) override;
    void dropEvent(QDropEvent* E) override;

private:
    int FLastFirstVisibleLine = -1;
    // The line separators of the document, all blocks together: each block that holds some
    // carries their number, and gives it back here when it goes.
    std::shared_ptr<int64_t> FJoinedLines = std::make_shared<int64_t>(0);
    // The number of lines before each block, made when asked for after a change.
    mutable std::vector<int> FLinesBefore;
    mutable bool FLinesBeforeValid = false;
    // SetText is putting a text in whose line separators it counts itself.
    bool FSettingText = false;
    // Tells the texts of the memo apart: a new one for each change of the text (see
    // createMimeDataFromSelection).
    int64_t FTextStamp;
    // The text of the document, with the line separators of each block (from SetText) or
    // counted anew.
    void SetDocumentText(const QString& AText, const std::vector<int>& Joins);
    // The text AText of well-formed UTF-8 put into the document in one pass (its lines
    // joined into blocks with Join); false, with the document to be set anew, for a text
    // that must go through SetDocumentText.
    bool PutWellFormedText(const std::string& AText, bool Join);
    // Gives the blocks of the document their numbers of line separators (Joins, one for
    // each block, as the text was made), or counts them anew where they do not match.
    void TakeJoins(const std::vector<int>& Joins);
    // Counts the line separators of the blocks a change touched.
    void CountJoinedLines(int From, int Added);
    // A change of the text (as the document tells its layout, before it lays the text out):
    // counts the line separators of the blocks it touched, and has them looked over.
    void TextChanged(int From, int Removed, int Added);
    // The number of characters of the document at the last change.
    int FCharacters = 1;
    // The part of the text edited since its blocks were last looked over (a selection; null
    // when there is none): a line that an edit no longer lets join the lines before it (see
    // TMemoLineJoins) gets a block of its own, as part of that edit, once the edit is done.
    // Looked over before the memo takes a key, a click or an input, after each of them, and
    // otherwise as soon as the event loop comes to it.
    QTextCursor FUnchecked;
    bool FMendQueued = false, FMending = false;
    void MendJoins();
    // Each line separator at the positions At becomes a paragraph break.
    void BreakSeparators(const std::vector<int>& At);
    // Before the user edits the text from From to To (the selection, without them): the blocks
    // there and next to them that hold several lines get a block for each line, in a step of
    // undo of their own that Undo and Redo take with the edit (FSplitSteps, by their number):
    // an edit of lines in blocks of one line each keeps them laid out as lines of their own,
    // and the editor groups what is typed into steps of undo as it does there.
    void SplitBeforeEdit(int From, int To);
    void SplitBeforeEdit();
    std::vector<int> FSplitSteps;
    bool FSplitting = false;
    bool SplitStepOnTop() const;
    void Undo();
    void Redo();
    // The number of lines of the text before the block, and the line the position is in.
    int LinesBefore(const QTextBlock& Block) const;
    int LineOf(int Position) const;
    // The press of a left button that may be the third of a click (the time and place of
    // the last double click).
    qint64 FDoubleClickTime = -1;
    QPointF FDoubleClickPos;
    // After a triple click at the position At (with the view scrolled to ShownFrom before)
    // selected a block that holds several lines: just the line, and the view as it was.
    void SelectLineOfTripleClick(int At, int ShownFrom);
    // True when the memory a text needs (MemoryNeeded) is free; otherwise reports it
    // (OnTextTooLarge, or for a text the user brought, Brought, a message of the memo's own)
    // and is false.
    bool Admits(int64_t Needed, bool Brought);
    // True when the text a paste or (Dropped) a drop brought may go in: an empty one, all its
    // source handed over, is reported (OnTextNotRead, or a message), one too large as Admits
    // reports it.
    bool TakesBrought(const QString& AText, bool Dropped);
    // Says Text in a message box over the memo's window once the event that brought the
    // text has returned, without holding up the caller.
    void ShowRefusal(const std::string& Text);
    // For a wrapping memo whose width (now Size) or font changed: has the document laid out
    // anew block by block as the blocks are shown, and is true; false (and nothing done)
    // for a memo that does not wrap, which the editor lays out anew itself.
    bool LayOutAnewOnDemand(const QSize& Size);
    void NotifyCaretChange();
    void CheckFirstVisibleLineChange();
    // Runs the copy hook; false when the hook forbids the copy or cut.
    bool RunCopyHook();
    // The text position under the viewport point Pos when it lies on a line laid out cell
    // by cell (the editor's own hit test knows only the first cell of such a line), or on a
    // line of a block that holds several (where the editor's hit test differs from that of
    // the line alone at the line's ends and on blanks behind its text).
    std::optional<int> OwnPositionAt(const QPointF& Pos) const;
    // After the editor handled a mouse event on such a line: the caret goes to Pos (where
    // the pointer was, as OwnPositionAt had it), keeping the anchor when Extend, the view
    // shown from ShownFrom first (unless negative) where the editor scrolled to its own place.
    void PlaceCaretAt(std::optional<int> Pos, bool Extend, int ShownFrom);
    // The last press fell inside the selection (the editor may drag it away).
    bool FMayDragSelection = false;
    // The drag that entered last carries files (asked once as it enters, not at each move).
    bool FFileDrag = false;
    // Up, Down, Home and End over lines laid out cell by cell; false for any other key.
    bool MoveOverTableRows(QKeyEvent* E);
    // Up, Down, Page Up and Page Down in a text that has blocks of several lines: the caret
    // goes where it goes on the line laid out alone (see OwnPositionAt); false for any other
    // key and in a text of a block for each line.
    bool MoveOverJoinedLines(QKeyEvent* E);
    // Moves the cursor C a line down (Down) or up, keeping its x as the editor does; false
    // where there is no line. FMoveX is the x of the last move, which ended at FMoveXAt.
    bool MoveVertically(QTextCursor& C, bool Down, QTextCursor::MoveMode Mode);
    qreal FMoveX = -1;
    int FMoveXAt = -1;
    // Where the caret stood in the view when the pages began to turn (Page Up, Page Down);
    // valid until the caret moves otherwise.
    qreal FPageY = 0;
    bool FPageYValid = false, FPaging = false;
    // How much lower the editor shows the lines than where it shows the lines of a text of a
    // block for each line: scrolled to a line inside a block, it puts that line a fraction of a
    // pixel below the top. And the top of the caret of C in the view, as it would be there.
    qreal ViewShift() const;
    qreal ShownTop(const QTextCursor& C) const;
};
