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

    // The memory in bytes the memo takes to hold a text and work on it (its document's
    // arrays, which grow to powers of two, with the records for undo of deleting all of it;
    // the text handed out to the clipboard and to the counter), and whether the process can
    // still take that much: a text that does not fit is refused before it is set, pasted or
    // dropped, and an edit that would make the document grow beyond the free memory before it
    // is made, since the text document cannot recover from memory that runs out inside it.
    // With ATableLayout, the memory a memo in the table layout takes for the text
    // (SetTableLayout), which is not handed out again but by a command of its own.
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
    // Each line of the text is a block of the document; Shift+Enter breaks a line as Enter
    // does.
    std::string Text() const;
    bool SetText(const std::string& AText);
    // The editor's own setter, through the same check as SetText.
    void setPlainText(const QString& AText);
    std::vector<std::string> Lines() const;
    // The number of lines of the text (1 for an empty memo), without taking them out.
    int LineCount() const;
    void Clear();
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

    // What the document holds at most in the arrays its memory is made of, as they grow: the
    // units of its text buffer, its blocks, its pieces of text and its records for undo.
    struct TDocumentLoad {
        int64_t Units = 0, Blocks = 1, Pieces = 1, UndoRecords = 0;
    };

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
    // Tells the texts of the memo apart: a new one for each change of the text (see
    // createMimeDataFromSelection).
    int64_t FTextStamp;
    // What the arrays of the document have held at most since a text was set whole (which
    // the memo is setting while FSettingText): the room each has, for an array grows to a
    // power of two and keeps its room. Taken from the document itself after each change, so
    // that undoing and redoing, which move over what the arrays hold, add nothing. An edit
    // that would make an array of the document grow beyond the memory that is free is refused
    // before it is made, as a text too large is: the text document cannot recover from memory
    // that runs out inside it.
    TDocumentLoad FLoad;
    // The blocks and the records for undo and redo the document held after the last change,
    // and those it could undo then.
    int FLastBlockCount = 1;
    int64_t FLastRecords = 0, FLastUndoSteps = 0;
    bool FSettingText = false;
    void TookText(const TDocumentLoad& Load);
    void TakeChange(int Added);
    // What the document holds now in those arrays: its records for undo are those it can
    // undo, for an edit drops those it could redo before it records its own.
    TDocumentLoad Holds() const;
    // The memory the arrays of the document that an edit adding Added makes grow take.
    int64_t GrowthOf(const TDocumentLoad& Added) const;
    // True when an edit that adds Added to the document, and needs Transient bytes besides
    // while it is made, fits into the memory that is free; otherwise says so (as Admits, for a
    // text brought) and is false.
    bool AdmitsEdit(const TDocumentLoad& Added, int64_t Transient = 0);
    // What an edit that types Units units and Blocks line breaks in the place of the
    // selection adds; with LineBreakKey, the edit of Return or Enter.
    TDocumentLoad EditLoad(int64_t Units, int64_t Blocks, bool LineBreakKey = false) const;
    // The bytes a copy of the selection takes in UTF-8 at most.
    int64_t SelectionCopyBytes() const;
    // True when the memory a text needs (MemoryNeeded) is free; otherwise reports it
    // (OnTextTooLarge, or for a text the user brought, Brought, a message of the memo's own)
    // and is false.
    bool Admits(int64_t Needed, bool Brought);
    // True when the text a paste or (Dropped) a drop brought may go in: an empty one, all its
    // source handed over, is reported (OnTextNotRead, or a message), one too large as Admits
    // reports it.
    bool TakesBrought(const QString& AText, bool Dropped);
    // True when the text a paste, drop or input method brought fits into the memory that is
    // free, with what it makes the document grow; otherwise reports it as Admits does.
    bool AdmitsBrought(const QString& AText);
    // Says Text in a message box over the memo's window once the event that brought the
    // text has returned, without holding up the caller.
    void ShowRefusal(const std::string& Text);
    // For a memo whose width (now Size) or font changed: has the document laid out anew
    // block by block as the blocks are shown, and is true; false (and nothing done) where
    // the editor lays the document out anew itself (a wrap mode the memo does not use).
    bool LayOutAnewOnDemand(const QSize& Size);
    void NotifyCaretChange();
    void CheckFirstVisibleLineChange();
    // Runs the copy hook; false when the hook forbids the copy or cut.
    bool RunCopyHook();
    // The text position under the viewport point Pos when it lies on a line laid out cell
    // by cell (the editor's own hit test knows only the first cell of such a line).
    std::optional<int> TableRowPositionAt(const QPointF& Pos) const;
    // After the editor handled a mouse event on a table row: the caret goes where the
    // pointer is, keeping the anchor when Extend.
    void PlaceCaretOnTableRow(const QPointF& Pos, bool Extend);
    // The last press fell inside the selection (the editor may drag it away).
    bool FMayDragSelection = false;
    // The drag that entered last carries files (asked once as it enters, not at each move).
    bool FFileDrag = false;
    // Up, Down, Home and End over lines laid out cell by cell; false for any other key.
    bool MoveOverTableRows(QKeyEvent* E);
    // A character of the text that the document holds as two, an escape and the character
    // escaped (U+FDD2, U+FDD3, U+FDD4 and the escape U+FDEF itself), is one character to the
    // caret: the caret and the anchor of a selection never stop between the two, whatever moved
    // them (a key, the mouse, a drop, a command). A caret that stops there goes on the way it
    // came, past the character or back before it; an anchor there takes the whole character
    // into the selection.
    void KeepCaretOutOfEscapes();
    // The caret's position as last seen outside an escape: the way it came.
    int FLastCaret = 0;
    // Backspace after and Delete before such a character delete both of its units; false (and
    // nothing done) for any other key or place.
    bool DeleteEscapedCharacter(QKeyEvent* E);
};
