// The RFC information bar above the text: the open RFC's entry in the RFC
// index (number, title, date, status, and the documents that obsolete or
// update it and that it obsoletes or updates), each RFC a link; and the
// View menu's item that hides it.
#pragma once

#include <QColor>
#include <QFrame>
#include <QObject>
#include <QPalette>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentLines.h"
#include "references/References.h"
#include "rfcindex/RFCIndex.h"

class TSettings;

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

// A link's target in the bar: "rfc:N".
QString RFCLinkTarget(uint32_t Number);
// The number of a link target "rfc:N"; none for any other text.
std::optional<uint32_t> RFCOfLinkTarget(const QString& Target);

// The colours of the bar's "Obsoleted by" line for Palette: a warm red tint
// of the window colour under the window text, so that the line stands out
// and stays readable in light and dark palettes alike.
struct TWarningColours {
    QColor Background;
    QColor Text;
};
TWarningColours WarningColours(const QPalette& Palette);

// The bar: a head line "RFC N · title · date · status" (one line, cut off
// with "…" when narrow, on the warning colour for a historic RFC), then, in
// an area of a fixed height (the bar keeps its height; more lines scroll), a
// line each for "Obsoleted by", "Updated by", "Obsoletes", "Updates" and
// "Also" when the entry has them: each document once, at most 50 of them,
// then "and N more" with the next ones in the tooltip. RFC numbers are links
// (RFCLinkTarget); other series are text. "RFC N" never wraps apart.
class TRFCInfoBar final : public QFrame {
    Q_OBJECT
public:
    explicit TRFCInfoBar(QWidget* Parent = nullptr);

    // Shows Entry's lines (an empty entry hides them all).
    void SetEntry(const TRFCIndexEntry& Entry);
    // Hides the entry's lines (the document has no entry).
    void ClearEntry();
    // Says in the head line that RFC Number is not in the RFC index made on
    // IndexDate ("RFC 9110 is not in the RFC index of May 2020").
    void SetNotInIndex(uint32_t Number, const TIndexDate& IndexDate);
    // Shows below the head line of SetNotInIndex the offer "Update RFC
    // Collection" (a link, UpdateCollectionRequested), for an RFC newer than the
    // index; the next entry or clearing takes it away.
    void OfferIndexUpdate();
    // Shows Text as the errata line, a link (OpenErrataRequested); empty hides it.
    void SetErrataLine(const QString& Text);

    QLabel* HeadLabel() const { return FHeadLabel; }
    QLabel* ObsoletedByLabel() const { return FObsoletedByLabel; }
    QLabel* UpdatedByLabel() const { return FUpdatedByLabel; }
    QLabel* ObsoletesLabel() const { return FObsoletesLabel; }
    QLabel* UpdatesLabel() const { return FUpdatesLabel; }
    QLabel* AlsoLabel() const { return FAlsoLabel; }
    QLabel* ErrataLabel() const { return FErrataLabel; }
    // The line of OfferIndexUpdate (hidden when there is no offer).
    QLabel* UpdateLabel() const { return FUpdateLabel; }

signals:
    // The user activates the link to RFC Number.
    void OpenRFCRequested(uint32_t Number);
    // The user activates the errata line.
    void OpenErrataRequested();
    // The user follows the offer to update the collection; with nothing
    // connected, no offer is made.
    void UpdateCollectionRequested();

protected:
    void changeEvent(QEvent* Event) override;

private:
    void ApplyWarningColours();
    // Sets the lines' texts from FEntry, links in the palette's colours.
    void ShowEntry();
    // A line of the lists' area (below those made before), hidden at first.
    QLabel* AddLine(const char* Name);
    void UpdateListHeight();

    QLabel* FHeadLabel = nullptr;
    QScrollArea* FListArea = nullptr;
    QVBoxLayout* FListLayout = nullptr;
    bool FHistoric = false;
    QLabel* FObsoletedByLabel = nullptr;
    QLabel* FUpdatedByLabel = nullptr;
    QLabel* FObsoletesLabel = nullptr;
    QLabel* FUpdatesLabel = nullptr;
    QLabel* FAlsoLabel = nullptr;
    QLabel* FErrataLabel = nullptr;
    QLabel* FUpdateLabel = nullptr;
    TRFCIndexEntry FEntry;
    // The head line shows FEntry (not the note of an RFC the index lacks).
    bool FShowsEntry = false;
    QString FErrataText;
};

// The bar's place in the window and its menu item: after each document is
// loaded the bar shows the document's entry when its name is "rfcN.txt" and
// an index beside it or in the RFC directory has N; otherwise it is hidden.
class TRFCInformation final : public QObject {
public:
    // The bar (a child of Parent) and the View menu's item "RFC &Information",
    // checked; the window connects the bar's signals.
    explicit TRFCInformation(QWidget& Parent);
    TRFCInformation(const TRFCInformation&) = delete;
    TRFCInformation& operator=(const TRFCInformation&) = delete;

    // A widget holding the bar above Content (which it takes as its child).
    QWidget* WithBarAbove(QWidget* Content);
    // Adds the item to Menu.
    void AddViewItems(QMenu& Menu) const;
    // Reads the item's state from Settings (missing, or no truth value as
    // told by Settings: shown), writes it there.
    void Restore(TSettings& Settings);
    void Store(TSettings& Settings) const;

    // Looks up the index of Path's folder, then of RFCDirectory, once for the
    // document the window has just opened (the series links and their
    // targets use it too), and shows the entry of Path's RFC or hides the bar.
    void DocumentLoaded(const std::string& Path, const std::string& RFCDirectory);
    // Shows the open document's errata line (empty: none); the bar is shown
    // for it also when the document has no index entry.
    void SetErrataLine(const QString& Text);

    // The first RFC that the index for File names for Target (STD, BCP or
    // FYI), with Others the rest of them; none when it names none.
    std::optional<TReferenceTarget> ResolveSeries(const TReferenceTarget& Target, const std::string& File,
                                                  const std::string& RFCDirectory, std::vector<uint32_t>& Others) const;

    // The index for File and RFCDirectory: the one found for the open
    // document when they are its own, else looked up; null for none.
    std::shared_ptr<const TRFCIndex> IndexFor(const std::string& File, const std::string& RFCDirectory) const;

    TRFCInfoBar* Bar() const { return FBar; }
    QAction* ViewRFCInformation() const { return FViewRFCInformation; }
    // The index the shown entry came from; null when the bar has no entry.
    const std::shared_ptr<const TRFCIndex>& Index() const { return FIndex; }

private:
    void UpdateVisibility();

    TRFCInfoBar* FBar = nullptr;
    QAction* FViewRFCInformation = nullptr;
    std::shared_ptr<const TRFCIndex> FIndex;
    bool FHasErrata = false;
    // The open document, the RFC directory of its load and the index found then.
    std::string FDocumentFile;
    std::string FDocumentRFCDirectory;
    std::shared_ptr<const TRFCIndex> FDocumentIndex;
};
