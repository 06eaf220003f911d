// Find in the text view: every hit of the Find dialog's query found by the
// search's matcher in the document's lines, highlighted over the text and
// counted in the dialog ("12 of 40"), found as the user types; Find Next and
// Find Previous walk the hits and wrap at the ends of the document.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

#include "controls/XRichEdits.h"
#include "search/TextQuery.h"

class TDocumentLines;
class TFindDialog;
class TTextOverlay;

// The status bar's words when Find Next or Find Previous went on from the other end.
inline constexpr const char* CFindWrappedDown = "Passed the end of the document; continued from the top";
inline constexpr const char* CFindWrappedUp = "Passed the start of the document; continued from the bottom";

class TViewFind final : public QObject {
    Q_OBJECT
public:
    // Finds in the lines Lines (the text View shows, one line a block) with
    // Dialog's query; marks are painted on Overlay. "Text Not Found" and
    // errors are told through MessageRequested, the wrap through StatusMessage.
    TViewFind(TFindDialog& Dialog, TCustomXRichEdit& View, TTextOverlay& Overlay, const TDocumentLines& Lines);

    // The next hit down (or up, Backward) from the selection, wrapping at the
    // ends of the document; "Text Not Found" when the document holds none.
    // A hit under the dialog is scrolled clear of it.
    void FindNext(bool Backward);
    // The dialog was shown: the hits of the text it holds are highlighted and
    // counted again (the selection stays).
    void DialogShown();
    // The document's lines changed (another document): the hits are found again.
    void DocumentChanged();

    // The hits of the query (none for an empty one) and whether they are highlighted.
    size_t Count() const { return FHits.size(); }
    bool IsHighlighted() const { return FHighlighted; }
    // The view's range of hit Index.
    TTextRange HitRange(size_t Index) const;
    // The index of the hit the selection is, if it is one.
    std::optional<size_t> SelectedHit() const;
    // The count as the dialog shows it: "12 of 40", "40 matches", "No matches"; empty without a query.
    QString CountText() const;

signals:
    // A message box with Text over Parent ("Text Not Found", an error); the
    // owner connects it (its slot must let no exception out).
    void MessageRequested(QWidget* Parent, const QString& Text);
    // The status bar's text after Find Next: the wrap, or empty.
    void StatusMessage(const QString& Text);

private:
    // The query of the dialog now.
    TTextQuery DialogQuery() const;
    // Finds every hit of the dialog's query again.
    void Refresh();
    // The dialog's query changed: hits again, and the first one from the selection's start selected.
    void QueryChanged();
    // The hit FindNext goes to, and whether it went round an end; none without hits.
    std::optional<size_t> StepFrom(TTextRange Selection, bool Backward, bool FromStart, bool& Wrapped) const;
    void Select(size_t Index);
    void ShowCount();
    void Paint(class QPainter& Painter, int FirstLine, int LastLine) const;
    // The view's column of byte Offset in line Line.
    int Column(size_t Line, size_t Offset) const;

    TFindDialog& FDialog;
    TCustomXRichEdit& FView;
    TTextOverlay& FOverlay;
    const TDocumentLines& FLines;
    std::optional<TTextQuery> FQuery;
    std::vector<TLinesMatch> FHits;
    bool FHighlighted = false;
};
