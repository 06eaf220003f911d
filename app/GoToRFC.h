// Go > Go to RFC... (Ctrl+G): a small dialog where the reader types an RFC's
// number ("9110", "rfc9110", "RFC 9110") or a series number ("STD 66"),
// completed with the titles of the RFC index when there is one; Enter opens
// the document as a followed reference does.
#pragma once

#include <QDialog>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "references/References.h"

class QAction;
class QCompleter;
class QLabel;
class QLineEdit;
class QMenu;
class QStringListModel;

// The dialog "Go to RFC": the field GoToRFCEdit, a hint line and OK / Cancel.
class TGoToRFCDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TGoToRFCDialog(QWidget* Parent);

    QLineEdit* Edit() const { return FEdit; }
    // The field's completions (an RFC a line: "RFC 9110 HTTP Semantics").
    void SetCompletions(const QStringList& Lines);
    QCompleter* Completer() const { return FCompleter; }

    // Called with the document typed when the user presses Enter or OK and
    // the text names one; otherwise the hint says what the field takes and
    // the dialog stays.
    std::function<void(const TReferenceTarget& Target)> OnGo;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void TryGo();

    QLineEdit* FEdit = nullptr;
    QLabel* FHint = nullptr;
    QCompleter* FCompleter = nullptr;
    QStringListModel* FCompletions = nullptr;
};

class TGoToRFC final : public QObject {
    Q_OBJECT
public:
    // The command of Window; IndexFolders gives the folders whose RFC index
    // completes the field (the document's, the RFC directory). A document
    // typed is announced by OpenRequested, which the window connects (its
    // slot must let no exception out).
    TGoToRFC(QWidget& Window, std::function<std::vector<std::string>()> IndexFolders);

    QAction* Action() const { return FAction; }
    void AddGoItem(QMenu& Menu) const;
    // Shows the dialog (window-modal, without waiting), its field emptied.
    void Execute();
    // The dialog; none before the first Execute.
    TGoToRFCDialog* Dialog() const { return FDialog; }

signals:
    // The user asks to open Target.
    void OpenRequested(const TReferenceTarget& Target);

private:
    QWidget& FWindow;
    std::function<std::vector<std::string>()> FIndexFolders;
    QAction* FAction = nullptr;
    TGoToRFCDialog* FDialog = nullptr;
    // The index whose titles the completions hold.
    const void* FCompletedIndex = nullptr;
};
