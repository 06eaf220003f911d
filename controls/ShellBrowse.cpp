/*
 * Turns a folder request into a modal dialog and its answer into 8-bit strings. Execute packs the
 * title, start folder, flags and owner window into a request and hands it to one chooser function
 * shared by the whole process, or to RunFileDialog when that function is empty. The stored folder
 * and display name change only if a folder comes back.
 */
#include "controls/ShellBrowse.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "platform/QtText.h"

namespace {

// Being a local static, the chooser is built on first use, so even a swap during static
// initialisation finds it ready.
TFolderChooser& CurrentChooser()
{
    static TFolderChooser Chooser;
    return Chooser;
}

} // namespace

TShellBrowseDialog::TShellBrowseDialog(QObject* Owner) : QObject(Owner) {}

QWidget* TShellBrowseDialog::OwnerWindow() const
{
    for (QObject* O = parent(); O != nullptr; O = O->parent())
        if (O->isWidgetType())
            return static_cast<QWidget*>(O)->window();
    return nullptr;
}

bool TShellBrowseDialog::Execute()
{
    TFolderRequest Request;
    Request.Owner = OwnerWindow();
    Request.Title = ToQString(Title);
    Request.StartFolder = QFile::decodeName(QByteArray::fromStdString(FFolder));
    Request.Flags = Flags;
    const TFolderChooser& Chooser = CurrentChooser();
    const std::optional<QString> Chosen = Chooser ? Chooser(Request) : RunFileDialog(Request);
    if (!Chosen)
        return false;
    FFolder = QFile::encodeName(*Chosen).toStdString();
    QString Name = QFileInfo(*Chosen).fileName();
    // A root such as "/" has no last path component, so the whole path serves as its name.
    if (Name.isEmpty())
        Name = QDir::toNativeSeparators(*Chosen);
    FDisplayName = FromQString(Name).substr(0, CMaxDisplayName);
    return true;
}

TFolderChooser TShellBrowseDialog::SetFolderChooser(TFolderChooser Chooser)
{
    TFolderChooser Old = std::move(CurrentChooser());
    // A moved-from std::function has an unspecified state; this assignment gives it a definite one
    // again.
    CurrentChooser() = std::move(Chooser);
    return Old;
}

std::optional<QString> TShellBrowseDialog::RunFileDialog(const TFolderRequest& Request)
{
    QFileDialog Dialog(Request.Owner, Request.Title);
    Dialog.setObjectName(QStringLiteral("ShellBrowseFileDialog"));
    Dialog.setFileMode(QFileDialog::Directory);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    Dialog.setOption(QFileDialog::ShowDirsOnly, Request.Flags.Contains(TShellBrowseFlag::sbFileSysDirs));
    Dialog.setWindowModality(Request.Owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (!Request.StartFolder.isEmpty() && QFileInfo(Request.StartFolder).isDir())
        Dialog.setDirectory(Request.StartFolder);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Dialog.selectedFiles().constFirst();
}
