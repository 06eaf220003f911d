// The main window's reading commands: zoom (View > Zoom In, Zoom Out, Actual
// Size, Ctrl+wheel), the text font (View > Font...), dark colours
// (View > Dark Colours), printing (File > Print...) and PDF export
// (File > Export as PDF...). Their choices are kept on the configuration's
// root.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "app/Application.h"
#include "app/Palettes.h"
#include "app/ZoomControl.h"

class TSettings;

class QAction;
class QFont;
class QMenu;
class QPrinter;
class QWidget;
class TCustomXRichEdit;

// Asks for the text font, starting from Font (in and out); true when chosen.
using TChooseFontFunc = std::function<bool(QFont& Font, QWidget* Parent)>;
// Lets the user set up Printer (printer, page range, selection when
// HasSelection); true to print.
using TPrintSetupFunc = std::function<bool(QPrinter& Printer, bool HasSelection, QWidget* Parent)>;
// Asks where to save a file, suggesting Suggested (a name, or a full path
// whose folder the dialog starts in); an empty text when the user cancels.
using TSaveFileFunc = std::function<QString(QWidget* Parent, const QString& Suggested)>;

// The font dialog "TextFontDialog" offering fixed-pitch families only, opened
// on the face, style and size Font is drawn in; true when another face or
// size was chosen (Font then has it), false on Cancel or OK without a change.
bool ExecuteFontDialog(QFont& Font, QWidget* Parent);
// The print dialog "PrintDialog" with page range and, when HasSelection, the selection.
bool ExecutePrintDialog(QPrinter& Printer, bool HasSelection, QWidget* Parent);
// The save dialog "ExportPdfDialog" for a PDF file.
QString ExecuteExportPdfDialog(QWidget* Parent, const QString& Suggested);

class TReadingCommands final : public QObject {
public:
    // Commands for View in Window; errors of a command are shown through
    // Show (the window's own message function, read at each use).
    TReadingCommands(QWidget& Window, TCustomXRichEdit& View, const TMessageBoxFunc& Show);
    ~TReadingCommands() override;
    TReadingCommands(const TReadingCommands&) = delete;
    TReadingCommands& operator=(const TReadingCommands&) = delete;

    // Adds the File items (Print, Export as PDF) to Menu before Before.
    void AddFileItems(QMenu& Menu, QAction* Before) const;
    // Adds the View items (zoom, font, colours) to Menu.
    void AddViewItems(QMenu& Menu) const;

    // Reads zoom, font and colours from Settings, writes them there.
    void Restore(TSettings& Settings);
    void Store(TSettings& Settings) const;

    // The name printed in the page footers (the open document's file name).
    void SetDocumentName(const QString& Name) { FDocumentName = Name; }
    const QString& DocumentName() const { return FDocumentName; }
    // The open document's folder: where Export as PDF first suggests the file
    // (later the folder of the last export).
    void SetDocumentFolder(const QString& Folder) { FDocumentFolder = Folder; }
    // Print and Export as PDF are enabled only while a document is shown.
    void SetDocumentShown(bool Shown);

    // Commands.
    void FontExecute();
    void DarkColoursExecute();
    void PrintExecute();
    void ExportPdfExecute();
    // Writes the document as a PDF file Path; returns the number of pages.
    int ExportPdf(const QString& Path);

    TZoomControl& Zoom() const { return *FZoom; }
    TColourScheme& Colours() const { return *FColours; }
    QAction* FilePrint() const { return FFilePrint; }
    QAction* FileExportPdf() const { return FFileExportPdf; }
    QAction* ViewZoomIn() const { return FViewZoomIn; }
    QAction* ViewZoomOut() const { return FViewZoomOut; }
    QAction* ViewActualSize() const { return FViewActualSize; }
    QAction* ViewFont() const { return FViewFont; }
    QAction* ViewDarkColours() const { return FViewDarkColours; }

    TChooseFontFunc ChooseFont;
    TPrintSetupFunc SetUpPrinter;
    TSaveFileFunc GetSaveFileName;

private:
    void UpdateZoomItems();
    void Print(QPrinter& Printer);
    template <class F>
    QAction* Command(const char* Name, const char* Caption, F&& Fn);

    QWidget& FWindow;
    TCustomXRichEdit& FView;
    const TMessageBoxFunc& FShow;
    TZoomControl* FZoom = nullptr;
    std::unique_ptr<TColourScheme> FColours;
    QString FDocumentName;
    QString FDocumentFolder;
    QString FLastExportFolder;
    QAction* FFilePrint = nullptr;
    QAction* FFileExportPdf = nullptr;
    QAction* FViewZoomIn = nullptr;
    QAction* FViewZoomOut = nullptr;
    QAction* FViewActualSize = nullptr;
    QAction* FViewFont = nullptr;
    QAction* FViewDarkColours = nullptr;
};
