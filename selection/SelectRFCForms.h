// The Select RFC dialog: the RFC directory, a filter field and the list of
// the directory's files whose head lines hold every word typed, each with the
// line that matched.
#pragma once

#include <QDialog>
#include <QFont>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/QtErrors.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TRFCFileListModel;
class TRFCIndex;
class TWidthEstimate;
class TShellBrowseDialog;

// The dialog, created for one use. Directory texts are bytes as the file
// system names them.
class TSelectRFCForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSelectRFCForm(QWidget* Parent = nullptr);
    ~TSelectRFCForm() override;

    // Puts Directory into the directory field and builds, loads or brings
    // up to date its catalogue; throws the catalogue's errors. Files that
    // could not be read are reported once the dialog is shown.
    void SetRFCDirectory(const std::string& Directory);
    // Fills the list from the catalogue of the directory field's text: one
    // row per file with its first head line FilterText accepts; fewer than
    // three characters clear the list. Columns are sized afterwards. Throws
    // the catalogue's errors, leaving the list empty.
    void RefilterFileList(const QString& FilterText);

    // The directory field's current text.
    std::string RFCDirectory() const;
    // The selected row's file name; nothing when no row is selected.
    std::optional<std::string> SelectedFileName() const;
    // Whether the dialog was closed by Ctrl+Enter: the file is to open in a new tab.
    bool OpensInNewTab() const { return FInNewTab; }

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* RFCDirEdit;
    QPushButton* RFCDirButton;
    QLineEdit* RFCFilterEdit;
    QTreeView* RFCFileList;
    QPushButton* OpenButton;
    QPushButton* CancelButton;
    TShellBrowseDialog* RFCDirBrowseDialog;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    // Enter with no row selected opens the first row, or does nothing when
    // none is listed; otherwise Enter is the Open button's. Ctrl+Enter does
    // the same and asks for a new tab.
    void keyPressEvent(QKeyEvent* Event) override;

private:
    bool FInNewTab = false;
    void RFCFilterEditChange();
    // Up and Down typed in the filter field move the list's selection.
    bool RFCFilterEditKeyDown(QKeyEvent* Event);
    void RFCDirButtonClick();
    // Looks up the RFC index of Directory (which may list the folder for
    // the file's letter case) and keeps it for the refills of the list.
    void LookUpIndex(const std::string& Directory);

    TRFCFileListModel* FModel;
    // The index found for FIndexDirectory: looked up when the dialog gets
    // its directory and again only when the directory changes, never for
    // a change of the filter alone.
    std::string FIndexDirectory;
    std::shared_ptr<const TRFCIndex> FIndex;
    // The width estimate of the list's font, made at the first refill and
    // again when the font changes.
    std::unique_ptr<TWidthEstimate> FWidthEstimate;
    QFont FWidthEstimateFont;
    // The catalogue's report of files it could not read, shown after the
    // dialog has appeared (empty when there is none).
    QString FPendingReport;
};

// Runs the dialog modally for Directory, centred over Parent; with Size, at
// that size (at least the designed one, at most the screen's) and Size is then
// the dialog's size at closing. True when the user chose Open: then
// Directory is the directory field's text and FileName is that directory, a
// separator and the selected row's file name, or empty when no row was
// selected (the directory is confirmed, there is nothing to load). False
// (both left alone) on Cancel, Escape or closing the window. Throws the
// catalogue's errors before the dialog appears; errors of the dialog's own
// actions are reported while it stays open.
// InNewTab, when given, receives whether the user opened with Ctrl+Enter (a new tab).
bool ExecuteSelectRFC(std::string& Directory, std::string& FileName, QWidget* Parent = nullptr, QSize* Size = nullptr,
                      bool* InNewTab = nullptr);

// Shows an error that left one of the dialog's actions, modal to Parent.
using TErrorReporter = TMessageBoxFunc;
// Errors of the dialog's actions go to the program's reporter; this replaces
// it (SetMessageReporter). An empty function restores the message box.
// Returns the reporter that was in use.
TErrorReporter SetSelectRFCErrorReporter(TErrorReporter Reporter);
