// Previews of links: resting the mouse on a link for half a second, or
// Go > Preview Link at the caret, shows beside it what the link leads to,
// in a small window that takes no focus and goes when the mouse leaves the
// link (or a key is pressed): a citation's reference entry, a section's
// heading and first lines (of this document, or read from another RFC's
// file with that RFC's title and status from the RFC index), an RFC's
// index entry, the RFCs a STD, BCP or FYI number names; a target that is
// missing says so.
#pragma once

#include <QFrame>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "references/References.h"

class QAction;
class QLabel;
class QMenu;
class TContentTreeView;
class TDocumentLines;
class TReferenceNavigation;
class TXRichEdit;

// How long the mouse rests on a link before its preview shows, in milliseconds.
inline constexpr int CPreviewDelayMilliseconds = 500;

// What a preview shows: a caption (bold), then lines of the document (in
// the text's face), and whether the target was missing.
struct TPreviewContent {
    QString Caption;
    QStringList Lines;
    bool Missing = false;

    // Caption and lines, one a line, as a test or the accessibility text reads them.
    QString PlainText() const;
};

// The preview's window: a tool-tip window that never takes the focus.
class TLinkPreviewPopup final : public QFrame {
    Q_OBJECT
public:
    explicit TLinkPreviewPopup(QWidget* Parent);
    // Shows Content with its top-left corner at Global (kept on the screen).
    void ShowContent(const TPreviewContent& Content, QPoint Global, const QFont& TextFont);
    const TPreviewContent& Content() const { return FContent; }

private:
    QLabel* FLabel = nullptr;
    TPreviewContent FContent;
};

class TLinkPreviews final : public QObject {
    Q_OBJECT
public:
    // The previews of the links Navigation draws in View, over Lines and
    // Tree (the open document's), shown over Window; Folders gives where
    // other RFCs and the RFC index are looked for (the document's folder,
    // the RFC directory).
    TLinkPreviews(QWidget& Window, TXRichEdit& View, const TContentTreeView& Tree, const TDocumentLines& Lines,
                  const TReferenceNavigation& Navigation, std::function<std::vector<std::string>()> Folders);

    // What the preview of Target shows.
    TPreviewContent ContentFor(const TReferenceTarget& Target) const;

    // The mouse came over reference Index, or left every link: the preview
    // of a link shows after the delay, and goes when the mouse leaves it.
    void LinkHovered(std::optional<size_t> Index);
    // Shows the preview of the link at the caret now; nothing without one.
    void PreviewAtCaret();
    void Hide();

    // The window (null before the first preview) and whether it shows.
    TLinkPreviewPopup* Popup() const { return FPopup; }
    bool IsShown() const;
    QAction* PreviewLinkAction() const { return FAction; }
    void AddGoItem(QMenu& Menu) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowFor(size_t Index, bool AtCaret);
    TPreviewContent SectionOfThisDocument(const std::string& Section) const;
    TPreviewContent CitationEntry(const TReferenceTarget& Target) const;
    TPreviewContent OtherRfc(const TReferenceTarget& Target) const;
    TPreviewContent Series(const TReferenceTarget& Target) const;

    QWidget& FWindow;
    TXRichEdit& FView;
    const TContentTreeView& FTree;
    const TDocumentLines& FLines;
    const TReferenceNavigation& FNavigation;
    std::function<std::vector<std::string>()> FFolders;
    TLinkPreviewPopup* FPopup = nullptr;
    QAction* FAction = nullptr;
    QTimer FDelay;
    std::optional<size_t> FPending;
};
