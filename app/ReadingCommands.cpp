/*
 * Builds the actions for printing, PDF export, zoom, font and colours, and supplies the dialogs
 * they open. Each action runs its method through a guard that shows errors to the user. The
 * dialogs are called through three function members that the constructor fills with the functions
 * defined here, so a caller can put others in their place. The zoom control holds the text font:
 * the font command changes it there, and printing and export read it from there. Print and export
 * both describe the view's document in a TPrintJob, but export has no selection and no printer
 * dialog.
 */
#include "app/ReadingCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include "app/DocumentPrinting.h"
#include "controls/XRichEdits.h"
#include "platform/QtText.h"

bool ExecuteFontDialog(QFont& Font, QWidget* Parent)
{
    QFontDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("TextFontDialog"));
    Dialog.setWindowTitle(QStringLiteral("Font"));
    // The families are listed when the current font is set: the option first,
    // or every family is offered.
    Dialog.setOption(QFontDialog::MonospacedFonts);
    // The dialog starts on the face the text is drawn in (the named family
    // may be missing and stand for a fallback), in its style and size.
    const QFontInfo Shown(Font);
    QFont Start(Shown.family());
    Start.setStyleName(Shown.styleName());
    Start.setPointSizeF(Shown.pointSizeF());
    Dialog.setCurrentFont(Start);
    // What the dialog shows at first (its sizes are whole points).
    const QFont Offered = Dialog.currentFont();
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // The face and the size make the text font (and are kept); a style of the
    // dialog would slant or embolden the whole text, and its first style is
    // "Oblique" for some families.
    const QFont Chosen = Dialog.selectedFont();
    // Compares with what the dialog first offered, not with Font. A text of 10.5 points is offered
    // in a whole size, so a comparison with Font would take a plain OK for a change and lose the
    // half point.
    if (Chosen.family() == Offered.family() && qFuzzyCompare(Chosen.pointSizeF(), Offered.pointSizeF()))
        return false;
    // Family and size alone are written, so Font keeps its other attributes. On the false returns
    // above Font is untouched.
    Font.setFamily(Chosen.family());
    Font.setPointSizeF(Chosen.pointSizeF());
    return true;
}

bool ExecutePrintDialog(QPrinter& Printer, bool HasSelection, QWidget* Parent)
{
    QPrintDialog Dialog(&Printer, Parent);
    Dialog.setObjectName(QStringLiteral("PrintDialog"));
    QAbstractPrintDialog::PrintDialogOptions Options = QAbstractPrintDialog::PrintToFile
                                                      | QAbstractPrintDialog::PrintPageRange
                                                      | QAbstractPrintDialog::PrintShowPageSize
                                                      | QAbstractPrintDialog::PrintCollateCopies;
    if (HasSelection)
        Options |= QAbstractPrintDialog::PrintSelection;
    // setOptions replaces the dialog's whole set of options, so they are gathered first and set
    // once.
    Dialog.setOptions(Options);
    return Dialog.exec() == QDialog::Accepted;
}

QString ExecuteExportPdfDialog(QWidget* Parent, const QString& Suggested)
{
    QFileDialog Dialog(Parent, QStringLiteral("Export as PDF"));
    Dialog.setObjectName(QStringLiteral("ExportPdfDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setNameFilters({QStringLiteral("PDF Files (*.pdf)"), QStringLiteral("All Files (*)")});
    // A name typed without an extension gets this one: "notes" comes back as "notes.pdf".
    Dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const QFileInfo Place(Suggested);
    // A bare name says nothing about a folder, so the dialog then keeps its own starting folder.
    if (Place.isAbsolute())
        Dialog.setDirectory(Place.absolutePath());
    Dialog.selectFile(Place.fileName());
    // The test for an empty list protects constFirst below, which needs at least one element.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    return Dialog.selectedFiles().constFirst();
}

namespace {

// The paper's margins on every side, in millimetres, before the print dialog
// changes them.
constexpr qreal CPageMargin = 15;

// Print calls this before its dialog, so the user's margins win; export has no dialog and uses
// these as they are.
void SetDefaultMargins(QPrinter& Printer)
{
    Printer.setPageMargins(QMarginsF(CPageMargin, CPageMargin, CPageMargin, CPageMargin), QPageLayout::Millimeter);
}

// The text's designed font; the view's font at the time the commands are made.
QFont DesignedFont(const TCustomXRichEdit& View)
{
    // A font set in points has a pixelSize of -1. QFontInfo then gives the size really drawn: 12
    // points at 96 dpi become 16 pixels.
    QFont Font = View.font();
    if (Font.pixelSize() <= 0)
        Font.setPixelSize(QFontInfo(Font).pixelSize());
    return Font;
}

} // namespace

template <class F>
QAction* TReadingCommands::Command(const char* Name, const char* Caption, F&& Fn)
{
    auto* Action = new QAction(ToQString(Caption), this);
    Action->setObjectName(ToQString(Name));
    // FShow is read when the action is triggered, not when it is made, so a message function
    // assigned later is used. With this as context, the connection ends with the object.
    connect(Action, &QAction::triggered, this, [this, Fn = std::forward<F>(Fn)] { RunGuarded(&FWindow, FShow, Fn); });
    return Action;
}

// The window, the view and Show are kept as references, so Show must be a lasting object and not a
// temporary.
TReadingCommands::TReadingCommands(QWidget& Window, TCustomXRichEdit& View, const TMessageBoxFunc& Show)
    : QObject(&Window), ChooseFont(ExecuteFontDialog), SetUpPrinter(ExecutePrintDialog),
      GetSaveFileName(ExecuteExportPdfDialog), FWindow(Window), FView(View), FShow(Show),
      FColours(std::make_unique<TColourScheme>())
{
    FZoom = new TZoomControl(FView, DesignedFont(FView));
    // UpdateZoomItems uses the two zoom actions, which are still null here, so no zoom change may
    // happen before they are made below.
    FZoom->OnChange = [this] { UpdateZoomItems(); };

    FFilePrint = Command("FilePrint", "&Print...", [this] { PrintExecute(); });
    FFilePrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    FFileExportPdf = Command("FileExportPdf", "Export as &PDF...", [this] { ExportPdfExecute(); });

    FViewZoomIn = Command("ViewZoomIn", "Zoom &In", [this] { FZoom->ZoomIn(); });
    // On many keyboards plus is Shift with the equals key; the second shortcut lets Ctrl work
    // there without Shift.
    FViewZoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    FViewZoomOut = Command("ViewZoomOut", "Zoom &Out", [this] { FZoom->ZoomOut(); });
    FViewZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    FViewActualSize = Command("ViewActualSize", "&Actual Size", [this] { FZoom->ActualSize(); });
    FViewActualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    FViewFont = Command("ViewFont", "&Font...", [this] { FontExecute(); });
    FViewDarkColours = Command("ViewDarkColours", "&Dark Colours", [this] { DarkColoursExecute(); });
    FViewDarkColours->setCheckable(true);

    // The shortcuts work wherever the focus is in the window.
    for (QAction* Action : {FFilePrint, FFileExportPdf, FViewZoomIn, FViewZoomOut, FViewActualSize, FViewFont,
                            FViewDarkColours})
        FWindow.addAction(Action);
    // Sets the items' first state, since OnChange reports later changes only.
    UpdateZoomItems();
    SetDocumentShown(false);
}

TReadingCommands::~TReadingCommands() = default;

void TReadingCommands::SetDocumentShown(bool Shown)
{
    FFilePrint->setEnabled(Shown);
    FFileExportPdf->setEnabled(Shown);
}

void TReadingCommands::AddFileItems(QMenu& Menu, QAction* Before) const
{
    // Both go before the same action, so they stay in this order. With a null Before, Qt appends
    // them.
    Menu.insertAction(Before, FFilePrint);
    Menu.insertAction(Before, FFileExportPdf);
}

void TReadingCommands::AddViewItems(QMenu& Menu) const
{
    Menu.addAction(FViewZoomIn);
    Menu.addAction(FViewZoomOut);
    Menu.addAction(FViewActualSize);
    Menu.addSeparator();
    Menu.addAction(FViewFont);
    Menu.addAction(FViewDarkColours);
}

void TReadingCommands::Restore(TSettings& Settings)
{
    FZoom->Restore(Settings);
    FColours->Restore(Settings);
    // setChecked does not emit triggered, so DarkColoursExecute does not run again for the state
    // just restored.
    FViewDarkColours->setChecked(FColours->Dark());
}

void TReadingCommands::Store(TSettings& Settings) const
{
    FZoom->Store(Settings);
    FColours->Store(Settings);
}

void TReadingCommands::UpdateZoomItems()
{
    // At either limit the item that would go beyond it is disabled, while the other stays usable.
    FViewZoomIn->setEnabled(FZoom->Zoom() < CMaxZoom);
    FViewZoomOut->setEnabled(FZoom->Zoom() > CMinZoom);
}

void TReadingCommands::FontExecute()
{
    // Works on a copy, so a cancelled dialog leaves the zoom control's font as it was.
    QFont Font = FZoom->TextFont();
    if (ChooseFont(Font, &FWindow))
        FZoom->SetTextFont(Font);
}

void TReadingCommands::DarkColoursExecute()
{
    // Qt flips a checkable action before it emits triggered, so isChecked is already the new
    // choice.
    FColours->SetDark(FViewDarkColours->isChecked());
}

void TReadingCommands::Print(QPrinter& Printer)
{
    TPrintJob Job;
    Job.Document = FView.document();
    // The cursor is passed in every print. Whether the user asked for the selection only is
    // recorded in Printer by the print dialog.
    Job.Selection = FView.textCursor();
    Job.TextFont = FZoom->TextFont();
    Job.Title = FDocumentName;
    PrintDocument(Job, Printer);
}

void TReadingCommands::PrintExecute()
{
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setDocName(FDocumentName);
    SetDefaultMargins(Printer);
    if (SetUpPrinter(Printer, FView.textCursor().hasSelection(), &FWindow))
        Print(Printer);
}

void TReadingCommands::ExportPdfExecute()
{
    // Only the last extension is replaced: "notes.old.txt" suggests "notes.old.pdf".
    const QString Name = FDocumentName.isEmpty() ? QString() : QFileInfo(FDocumentName).completeBaseName() + QStringLiteral(".pdf");
    // The folder of an earlier export wins over the document's. With neither, the suggestion is a
    // bare name.
    const QString Folder = !FLastExportFolder.isEmpty() ? FLastExportFolder : FDocumentFolder;
    const QString Suggested = Folder.isEmpty() ? Name : QDir(Folder).filePath(Name);
    const QString Path = GetSaveFileName(&FWindow, Suggested);
    if (Path.isEmpty())
        return;
    ExportPdf(Path);
    // Reached only when ExportPdf returns, so an export that throws leaves the remembered folder
    // alone. Store does not write this folder.
    FLastExportFolder = QFileInfo(Path).absolutePath();
}

int TReadingCommands::ExportPdf(const QString& Path)
{
    // The paper of a print with the default margins.
    QPrinter Paper(QPrinter::HighResolution);
    // Paper only supplies a page layout here; nothing is printed on it.
    SetDefaultMargins(Paper);
    TPrintJob Job;
    Job.Document = FView.document();
    Job.TextFont = FZoom->TextFont();
    Job.Title = FDocumentName;
    return ExportDocumentPdf(Job, Path, Paper.pageLayout());
}
