/*
 * Holds the hits of the dialog's query in document order and serves three uses from that one list:
 * the marks painted over the text, the count in the dialog, and the steps of Find Next. Which hit
 * is the current one is not stored; it is worked out from the view's selection each time. Refresh
 * searches again only when the dialog's query differs from the one FHits was made for, so a change
 * of the lines has to drop that query first. Hits are kept as line and byte offset and turned into
 * view positions by HitRange when needed.
 */
#include "app/FindHighlights.h"

#include <QPainter>
#include <QTextBlock>

#include <algorithm>

#include "app/FindDialogs.h"
#include "app/TextOverlays.h"
#include "document/DocumentLines.h"
#include "platform/QtErrors.h"
#include "platform/QtText.h"

namespace {

std::u16string ToU16(const QString& Text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<size_t>(Text.size()));
}

// Refresh decides with this whether the hits it holds still fit, so a field added to the query
// that changes what matches must be compared here too.
bool operator==(const TTextQuery& A, const TTextQuery& B)
{
    return A.Text == B.Text && A.MatchCase == B.MatchCase && A.WholeWord == B.WholeWord;
}

} // namespace

TViewFind::TViewFind(TFindDialog& Dialog, TCustomXRichEdit& View, TTextOverlay& Overlay, const TDocumentLines& Lines)
    : QObject(&View), FDialog(Dialog), FView(View), FOverlay(Overlay), FLines(Lines)
{
    FOverlay.AddLayer([this](QPainter& Painter, int FirstLine, int LastLine) { Paint(Painter, FirstLine, LastLine); });
    connect(&FDialog, &TFindDialog::QueryChanged, this, [this] {
        const auto Tell = [this](QWidget* Parent, const QString& Text) { emit MessageRequested(Parent, Text); };
        RunGuarded(&FDialog, Tell, [this] { QueryChanged(); });
    });
    // Closing only ends the highlighting. The query and its hits stay, so a later FindNext can
    // walk them without a new search.
    connect(&FDialog, &TFindDialog::Closed, this, [this] {
        FHighlighted = false;
        FDialog.SetCountText({});
        FOverlay.update();
    });
    // The selection decides both the number in "3 of 40" and which hit goes unpainted, so each
    // change of it needs a new count and a repaint.
    connect(&FView, &QPlainTextEdit::selectionChanged, this, [this] {
        if (FHighlighted) {
            ShowCount();
            FOverlay.update();
        }
    });
}

TTextQuery TViewFind::DialogQuery() const
{
    return {ToU16(FDialog.FindText()), FDialog.MatchCase(), FDialog.WholeWord()};
}

void TViewFind::Refresh()
{
    const TTextQuery Query = DialogQuery();
    if (FQuery && *FQuery == Query)
        return;
    FQuery = Query;
    const TQueryMatcher Matcher(Query);
    Matcher.FindEveryHit(FLines.Lines(), FLines.GetEncoding(), FHits);
}

void TViewFind::DialogShown()
{
    if (!FDialog.isVisible())
        return;
    // Set before ShowCount, which writes an empty count while nothing is highlighted.
    FHighlighted = true;
    Refresh();
    ShowCount();
    FOverlay.update();
}

void TViewFind::DocumentChanged()
{
    // Without the reset, Refresh would take the unchanged query as proof that the old hits still
    // hold. When nothing is highlighted the search waits for the next FindNext or DialogShown.
    FQuery.reset();
    FHits.clear();
    if (FHighlighted) {
        Refresh();
        ShowCount();
    }
    FOverlay.update();
}

int TViewFind::Column(size_t Line, size_t Offset) const
{
    const std::string& Text = FLines[Line];
    if (FLines.GetEncoding() == TTextEncoding::teAnsi)
        return static_cast<int>(Offset);
    // The view counts UTF-16 units, the hits count bytes. In the UTF-8 line "é = 1" the "=" is at
    // byte 3 but in column 2, as "é" takes two bytes.
    return static_cast<int>(ToQString(std::string_view(Text).substr(0, Offset), TTextEncoding::teUtf8).size());
}

TTextRange TViewFind::HitRange(size_t Index) const
{
    const TLinesMatch& Hit = FHits[Index];
    // Relies on line n of the document being block n of the view. A block at position 100 with a
    // hit in columns 4 to 7 gives 104 to 107.
    const int Block = FView.document()->findBlockByNumber(static_cast<int>(Hit.Line)).position();
    return {Block + Column(Hit.Line, Hit.Match.Position), Block + Column(Hit.Line, Hit.Match.Position + Hit.Match.Length)};
}

// Index becomes the first hit that starts at or after the selection's start. With hits at 10, 50
// and 90 and the one at 50 selected, down gives index 2, up gives 0 and FromStart gives 1; down
// from the one at 90 wraps to 0.
std::optional<size_t> TViewFind::StepFrom(TTextRange Selection, bool Backward, bool FromStart, bool& Wrapped) const
{
    Wrapped = false;
    if (FHits.empty())
        return std::nullopt;
    const QTextBlock Block = FView.document()->findBlock(Selection.Start);
    // An invalid block has number -1, which would become a huge line number as size_t.
    const auto Line = static_cast<size_t>(std::max(0, Block.blockNumber()));
    // The hits before the selection's start: those of earlier lines, and those of its line that start before it.
    auto It = std::lower_bound(FHits.begin(), FHits.end(), Line, [](const TLinesMatch& Hit, size_t L) { return Hit.Line < L; });
    while (It != FHits.end() && It->Line == Line &&
           HitRange(static_cast<size_t>(It - FHits.begin())).Start < Selection.Start)
        ++It;
    auto Index = static_cast<size_t>(It - FHits.begin());
    // Both ends must agree. A caret just before a hit is not on it, so Find Next selects that hit
    // instead of passing over it.
    const bool OnHit = Index < FHits.size() && HitRange(Index) == Selection;
    if (Backward) {
        if (Index == 0) {
            Wrapped = true;
            return FHits.size() - 1;
        }
        return Index - 1;
    }
    if (OnHit && !FromStart)
        ++Index;
    if (Index >= FHits.size()) {
        Wrapped = true;
        return 0;
    }
    return Index;
}

std::optional<size_t> TViewFind::SelectedHit() const
{
    bool Wrapped = false;
    const TTextRange Selection = FView.Selection();
    const std::optional<size_t> Index = StepFrom(Selection, false, true, Wrapped);
    // A wrapped result lies before the selection, so it cannot be the selected hit.
    if (Index && !Wrapped && HitRange(*Index) == Selection)
        return Index;
    return std::nullopt;
}

QString TViewFind::CountText() const
{
    if (!FQuery || IsBlankQueryText(FQuery->Text))
        return {};
    if (FHits.empty())
        return QStringLiteral("No matches");
    if (const std::optional<size_t> Index = SelectedHit())
        return QStringLiteral("%1 of %2").arg(*Index + 1).arg(FHits.size());
    return FHits.size() == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(FHits.size());
}

void TViewFind::ShowCount()
{
    FDialog.SetCountText(FHighlighted ? CountText() : QString());
}

void TViewFind::Select(size_t Index)
{
    FView.SetSelection(HitRange(Index));
    if (FDialog.isVisible())
        FView.KeepSelectionClearOf(FDialog.frameGeometry());
}

void TViewFind::QueryChanged()
{
    // Text set by the program while the dialog is hidden must not move the selection; FindNext
    // picks up the new query itself.
    if (!FDialog.isVisible())
        return;
    FHighlighted = true;
    Refresh();
    bool Wrapped = false;
    // As the text grows, the hit at the selection's start stays the one shown.
    if (const std::optional<size_t> Index = StepFrom(FView.Selection(), false, true, Wrapped))
        Select(*Index);
    ShowCount();
    FOverlay.update();
}

void TViewFind::FindNext(bool Backward)
{
    Refresh();
    // A step with the dialog closed leaves the highlighting as it was; with the dialog open it
    // turns it on.
    FHighlighted = FHighlighted || FDialog.isVisible();
    bool Wrapped = false;
    const std::optional<size_t> Index = StepFrom(FView.Selection(), Backward, false, Wrapped);
    if (!Index) {
        const bool InDialog = FDialog.isVisible();
        ShowCount();
        emit MessageRequested(InDialog ? static_cast<QWidget*>(&FDialog) : FView.window(), QStringLiteral("Text Not Found"));
        // The box gave the focus back to the button that was pressed; the text is what one changes next.
        if (InDialog)
            FDialog.FocusFindWhat();
        return;
    }
    Select(*Index);
    // The empty text clears the notice of an earlier wrap.
    emit StatusMessage(Wrapped ? QString::fromUtf8(Backward ? CFindWrappedUp : CFindWrappedDown) : QString());
    ShowCount();
    FOverlay.update();
}

void TViewFind::Paint(QPainter& Painter, int FirstLine, int LastLine) const
{
    // A negative FirstLine would turn into a huge number in the cast below.
    if (!FHighlighted || FHits.empty() || FirstLine < 0)
        return;
    const QColor Colour = FOverlay.IsDark() ? QColor(255, 190, 40, 95) : QColor(255, 214, 0, 120);
    const TTextRange Selection = FView.Selection();
    auto It = std::lower_bound(FHits.begin(), FHits.end(), static_cast<size_t>(FirstLine),
                               [](const TLinesMatch& Hit, size_t L) { return Hit.Line < L; });
    // Hits are in line order, so the loop ends at the first one below the painted lines.
    for (; It != FHits.end() && It->Line <= static_cast<size_t>(LastLine); ++It) {
        const TTextRange Range = HitRange(static_cast<size_t>(It - FHits.begin()));
        // The selected hit shows as the selection.
        if (Range == Selection)
            continue;
        Painter.fillRect(FOverlay.RangeRect(Range.Start, Range.End), Colour);
    }
}
