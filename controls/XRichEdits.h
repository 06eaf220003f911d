// The read-only rich-text view: a plain-text widget without line wrap whose
// text only the program changes (inside edit brackets), with the text-model
// operations the rest of the program relies on: whole lines as ranges, bold and
// face name of a range, scrolling a range to the top line, the visible range,
// the caret's line and a forward search from the selection.
#pragma once

#include <QFont>
#include <QPlainTextEdit>

#include <memory>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"

class TCustomXRichEdit;

// An event of the view; Sender is the view that raised it.
using TNotifyEvent = std::function<void(TCustomXRichEdit* Sender)>;

// A span of the view's text in character positions, End exclusive.
struct TTextRange {
    int Start = 0;
    int End = 0;

    int Length() const { return End - Start; }
    bool operator==(const TTextRange&) const = default;
};

// How FindText compares, and which way it searches.
struct TFindOptions {
    bool MatchCase = false; // compare letters exactly instead of ignoring case
    bool WholeWord = false; // the match must not touch a letter or digit on either side
    bool Backward = false;  // search towards the start of the text
};

// A text-model operation given a line or position the text does not hold.
class EXRichEditError : public Exception {
public:
    using Exception::Exception;
};

// Lines shown above a selection that KeepSelectionClearOf moves into sight, so
// that the reader sees where it stands.
inline constexpr int CSelectionContextLines = 2;

// The default distance between tab stops, in points (half a centimetre).
inline constexpr float CDefaultTabStop = 14.173228f;

class TCustomXRichEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // An empty read-only view of 185 x 89 pixels that takes the focus by Tab and click.
    explicit TCustomXRichEdit(QWidget* Parent = nullptr);
    ~TCustomXRichEdit() override;
    TCustomXRichEdit(const TCustomXRichEdit&) = delete;
    TCustomXRichEdit& operator=(const TCustomXRichEdit&) = delete;

    // Opens a program-edit bracket: the outermost one makes the view writable
    // and groups every change until its EndEdit into one layout update.
    void BeginEdit();
    // Closes the bracket; the outermost one makes the view read-only again.
    // Never throws; an unmatched call does nothing.
    void EndEdit() noexcept;
    // The number of brackets open now.
    int EditCount() const { return FEditCount; }

    // Replaces the whole content by Text decoded by Encoding (CR LF, LF or CR end
    // a line); the new text is in the view's plain format (the base font, not
    // bold) wherever the caret or the selection was, and the caret goes to the start.
    void SetAllText(std::string_view Text, TTextEncoding Encoding = TTextEncoding::teAnsi);
    // The whole text, every line but the last followed by CR LF, encoded as the last SetAllText's text.
    std::string GetAllText() const;
    // The encoding of the last SetAllText (Windows-1251 before the first).
    TTextEncoding TextEncoding() const { return FEncoding; }
    // Takes the shown document (text, formats and the layout done) out of the
    // view for its caller to keep, and gives the view a new empty one.
    std::unique_ptr<QTextDocument> TakeDocument();
    // Shows Kept (a document TakeDocument gave, its text of Encoding) instead
    // of the current one, which goes; the view's font becomes its default font.
    void PutDocument(std::unique_ptr<QTextDocument> Kept, TTextEncoding Encoding);

    // Text modes: stored and reported; a plain-text widget has no modes, so
    // changing them changes nothing visible.
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool Value);
    bool SingleLevelUndo() const { return FSingleLevelUndo; }
    void SetSingleLevelUndo(bool Value);
    bool SingleCodePage() const { return FSingleCodePage; }
    void SetSingleCodePage(bool Value);
    // The mode value built from the three flags (42 with all of them false).
    int TextMode() const { return FTextMode; }
    // How often the mode was set, for owners and tests (a setter given the current value sets nothing).
    int TextModeUpdates() const { return FTextModeUpdates; }

    // Distance between default tab stops in points; the view's tabs align to its multiples.
    float DefaultTabStop() const { return FDefaultTabStop; }
    void SetDefaultTabStop(float Points);

    // The whole line Line (counted from 1) without its line break; throws
    // EXRichEditError for a line the text does not hold.
    TTextRange LineRange(int Line) const;
    // Turns Range bold (or not bold).
    void SetRangeBold(TTextRange Range, bool Bold = true);
    // Gives Range the face Name, with Hint choosing the fallback when the face
    // is missing; size and the other properties stay.
    void SetRangeFontName(TTextRange Range, const QString& Name, QFont::StyleHint Hint = QFont::AnyStyle);
    // Merges Format into the characters of Range (one change instead of several).
    void MergeRangeFormat(TTextRange Range, const QTextCharFormat& Format);
    // The format of the character at Position; at a line's end (its line break,
    // or an empty line) the line's own character format, never the next line's.
    QTextCharFormat FormatAt(int Position) const;

    // Scrolls so that the line holding Range's start is the top line, as far as
    // the text allows, and, when the start is out of sight sideways, so that it
    // is at the left edge (a line's start: the view scrolled fully left).
    void ScrollRangeToTop(TTextRange Range);
    // The index, counted from 0, of the top visible line.
    int FirstVisibleLine() const;
    // The text of the lines at least partly visible in the window.
    TTextRange VisibleRange() const;
    // The selection (Start < End) or the caret (Start == End).
    TTextRange Selection() const;
    // Selects Range (the caret ends at its end); positions are clamped to the text.
    void SetSelection(TTextRange Range);
    // The number, counted from 1, of the line that holds the selection's start.
    int CaretLine() const;
    // True when the selection lies wholly within VisibleRange().
    bool IsSelectionInView() const;

    // Searches forward from the selection's start to the end of the text (one
    // character after it when the selection already is a match) for Text, within
    // one line; Backward finds the last match that starts before the selection's
    // start. On a match selects it and returns its length; otherwise returns 0
    // and the selection stays. An empty Text finds nothing.
    int FindText(const QString& Text, TFindOptions Options = {});

    // Scrolls vertically, when Covered (global coordinates: a window over the
    // view) hides part of the selection, so that it is in sight: its line
    // CSelectionContextLines below the top line, or lower, just clear of
    // Covered, when Covered hides the top of the view. Nothing changes when
    // no place shows it.
    void KeepSelectionClearOf(const QRect& Covered);

    // The content changed.
    TNotifyEvent OnChange;
    // The user scrolled vertically (scroll bar, wheel, keys that scroll); not raised for the program's own scrolling.
    TNotifyEvent OnVScroll;
    // The selection or the caret moved, by the user or by the program.
    TNotifyEvent OnSelectionChange;

protected:
    // A key that scrolls the view (Page Down, Ctrl+Down, a caret moved out of
    // view) raises OnVScroll once, after the view has moved.
    void keyPressEvent(QKeyEvent* Event) override;

    virtual void DoChange();
    virtual void DoVScroll();
    virtual void DoSelectionChange();

private:
    // Puts Text in place of the whole content in the plain format; every replacement of the text goes through here.
    void ReplaceText(const QString& Text);
    void UpdateTextMode();
    void ApplyReadOnly(bool ReadOnly);
    void ApplyDefaultTabStop();
    // Shows Document, set up as the view's own (no undo, its edit cursor, the tab stop).
    void Adopt(QTextDocument* Document);
    void ScrollActionTriggered();
    void ScrollValueChanged();
    void SelectionMayHaveChanged();
    QTextCursor RangeCursor(TTextRange Range) const;
    bool FindFrom(int From, const QString& Text, TFindOptions Options, TTextRange& Match) const;
    bool FindBefore(int Before, const QString& Text, TFindOptions Options, TTextRange& Match) const;
    // The selection's place on the screen (global coordinates).
    QRect GlobalSelectionRect() const;

    bool FPlainText = false;
    bool FSingleLevelUndo = false;
    bool FSingleCodePage = false;
    int FTextMode = 0;
    int FTextModeUpdates = 0;
    float FDefaultTabStop = CDefaultTabStop;
    int FEditCount = 0;
    QTextCursor FEditCursor;
    TTextEncoding FEncoding = TTextEncoding::teAnsi;
    bool FUserScrollPending = false;
    bool FVScrollRaised = false;
    int FLastAnchor = 0;
    int FLastPosition = 0;
};

// The view as the main window places it; all behaviour is in TCustomXRichEdit.
class TXRichEdit final : public TCustomXRichEdit {
    Q_OBJECT
public:
    using TCustomXRichEdit::TCustomXRichEdit;
};
