// Errata beside the text: the RFC Editor's errata of the open RFC in a pane
// beside the text (View > Errata), counted in the information bar, marked
// in the contents tree (a badge with the count of a section's errata and
// its subsections', listed in its tooltip) and in the text (a tint on
// the lines of each original text, with a tooltip; a click opens it in the
// pane).
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentLines.h"
#include "errata/Errata.h"
#include "errata/ErrataLocation.h"

class TSettings;

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TContentTreeView;
class TCustomXRichEdit;
class TRFCInformation;
class TTextLinks;

// The errata of one open document: its lines, the file the errata came
// from and the RFC's errata by id, each with its section and place.
struct TDocumentErrata {
    const TDocumentLines* Lines = nullptr;
    std::shared_ptr<const TErrata> File;
    std::vector<TLocatedErratum> Located;
};

// The bar's line: "Errata: 3 verified, 1 held, 2 reported", the rejected
// ones apart ("Errata: 3 verified (2 rejected)", "Errata: 2 rejected"); a
// status without errata is left out; empty when there are none at all.
QString ErrataCountText(const TErrataCounts& Counts);

// The heading an erratum belongs to as the text writes it, blanks
// collapsed ("B.1. Changes from RFC 2818"); its section field when it has
// no section node, "the whole document" when the field is empty too.
QString ErratumSectionText(const TLocatedErratum& Erratum, const TDocumentLines& Lines);
// "Erratum 7105 (Verified, Editorial): B.1. Changes from RFC 2818".
QString ErratumMarkText(const TLocatedErratum& Erratum, const TDocumentLines& Lines);

// How the list tells a status apart: a mark of its own shape and a colour
// readable on the list's background, light (Dark false) or dark.
struct TStatusLook {
    QString Mark;
    QColor Colour;
};
TStatusLook StatusLook(TErratumStatus Status, bool Dark);
// The tint of the lines an erratum marks: see-through, so that it lies
// lightly over a light or a dark background and the text stays readable.
QColor ErratumTint(TErratumStatus Status);

// The pane: "Show rejected", the list (id, status, type, section, date,
// submitter), and the chosen erratum's original and corrected text one above
// the other in the text's font, its notes below.
class TErrataPane final : public QWidget {
    Q_OBJECT
public:
    explicit TErrataPane(QWidget* Parent = nullptr);

    QCheckBox* ShowRejected() const { return FShowRejected; }
    QTreeWidget* List() const { return FList; }
    QLabel* Heading() const { return FHeading; }
    QPlainTextEdit* Original() const { return FOriginal; }
    QPlainTextEdit* Corrected() const { return FCorrected; }
    QPlainTextEdit* Notes() const { return FNotes; }

    // The palette changed (the colours are chosen again).
    std::function<void()> OnPaletteChange;

protected:
    void changeEvent(QEvent* Event) override;

private:
    QCheckBox* FShowRejected = nullptr;
    QTreeWidget* FList = nullptr;
    QLabel* FHeading = nullptr;
    QPlainTextEdit* FOriginal = nullptr;
    QPlainTextEdit* FCorrected = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

// The errata of the open document in the pane, the bar, the tree and the text.
class TErrataView final : public QObject {
    Q_OBJECT
public:
    // The pane (a child of Parent, hidden) and the View menu's item
    // "&Errata"; Text, Tree, Information and Links (the text's links: a
    // click on one follows it, never a mark) must outlive the view.
    TErrataView(QWidget& Parent, TCustomXRichEdit& Text, TContentTreeView& Tree, TRFCInformation& Information,
                const TTextLinks& Links);
    TErrataView(const TErrataView&) = delete;
    TErrataView& operator=(const TErrataView&) = delete;

    // A widget holding Content (which it takes as its child) with the pane on its right.
    QWidget* WithPaneBeside(QWidget* Content);
    void AddViewItems(QMenu& Menu) const;
    // Reads the item's and "Show rejected"'s states from Settings (missing,
    // or no truth value as told by Settings: off), writes them there.
    void Restore(TSettings& Settings);
    void Store(TSettings& Settings) const;

    // Looks up errata.json in Path's folder, then in RFCDirectory, and shows
    // the errata of Path's RFC (a file named "rfcN.txt"; none for any other
    // name) found in Lines and the tree as they are now. A file that cannot
    // be read is told through StatusMessage once per change of the file.
    void DocumentLoaded(const std::string& Path, const std::string& RFCDirectory, const TDocumentLines& Lines);
    // The tree was built again (and the text set again): the errata are
    // placed in them anew.
    void ContentsRebuilt();

    // Shows the pane with erratum Id chosen in its list ("Show rejected"
    // checked when it is a rejected one); nothing for an id of no erratum shown.
    void OpenErratum(uint32_t Id);
    // Shows the pane (View > Errata checked).
    void ShowPane();

    // The open document's errata.
    const TDocumentErrata& Document() const { return FDocument; }
    // The errata marked at Line of the text (rejected ones only while they are listed), by id.
    std::vector<const TLocatedErratum*> ErrataAtLine(size_t Line) const;
    // The chosen erratum of the list; null when none is.
    const TLocatedErratum* ChosenErratum() const;

    TErrataPane* Pane() const { return FPane; }
    QAction* ViewErrata() const { return FViewErrata; }

signals:
    // A message for the window's status bar.
    void StatusMessage(const QString& Text);
    // The text is to put line Top at the top (a section link of the list),
    // the contents tree following to the section of line Line.
    void GoToLineRequested(size_t Top, size_t Line);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool Listed(const TLocatedErratum& Erratum) const;
    // Places the errata in the lines and tree again and shows them everywhere.
    void Locate();
    void Refill();
    void FillList();
    void ShowBadges();
    void ShowMarks();
    void ShowChosen();
    // The line of the text under Pos of the viewport; none below the last line.
    std::optional<size_t> LineAt(QPoint Pos) const;

    TCustomXRichEdit& FText;
    TContentTreeView& FTree;
    TRFCInformation& FInformation;
    const TTextLinks& FLinks;
    TErrataPane* FPane = nullptr;
    QAction* FViewErrata = nullptr;
    TDocumentErrata FDocument;
    // The list waits for the pane to be shown.
    bool FListStale = false;
    // A left press on a marked line that may become a click.
    std::optional<QPoint> FPressPos;
};
