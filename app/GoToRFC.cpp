/*
 * Turns what the reader types or picks from a completion list into a document to open. TGoToRFC
 * owns the menu command, makes the dialog at the first use and fills its completions from the RFC
 * index; OK, Enter and a chosen completion all end in TryGo, which parses the field. A name that
 * parses closes the dialog and travels through OnGo to OpenRequested, while any other leaves the
 * dialog open with a changed hint.
 */
#include "app/GoToRFC.h"

#include <QAction>
#include <QCompleter>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "platform/QtErrors.h"
#include "platform/QtText.h"
#include "references/DocumentNames.h"
#include "rfcindex/RFCIndexFiles.h"

namespace {

constexpr const char* CHint = "An RFC number (9110, RFC 9110) or STD, BCP or FYI n";

} // namespace

TGoToRFCDialog::TGoToRFCDialog(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("GoToRFCDialog"));
    setWindowTitle(QStringLiteral("Go to RFC"));
    auto* Label = new QLabel(QStringLiteral("&RFC:"), this);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("GoToRFCEdit"));
    FEdit->setMinimumWidth(FEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    Label->setBuddy(FEdit);
    FHint = new QLabel(QString::fromUtf8(CHint), this);
    FHint->setObjectName(QStringLiteral("GoToRFCHint"));
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FCompletions = new QStringListModel(this);
    FCompleter = new QCompleter(FCompletions, this);
    FCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    FCompleter->setFilterMode(Qt::MatchContains);
    FCompleter->setMaxVisibleItems(12);
    FEdit->setCompleter(FCompleter);
    // Ahead of the completer's own filter, which takes an Enter with no
    // completion chosen only to close the list.
    FCompleter->popup()->installEventFilter(this);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Label);
    Layout->addWidget(FEdit);
    Layout->addWidget(FHint);
    Layout->addWidget(Buttons);
    // OK is not wired to accept, because TryGo must be able to keep the dialog open when the text
    // names nothing.
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] { TryGo(); });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A completion chosen opens at once.
    connect(FCompleter, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& Line) {
        // TryGo reads the field and not the signal's argument, so the chosen line has to be in the
        // field first.
        FEdit->setText(Line);
        TryGo();
    });
}

bool TGoToRFCDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter while the completions are listed and none is chosen goes with
    // what was typed, as it does without the list.
    if (Watched == FCompleter->popup() && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // With a completion chosen the key passes on, and the completer's own handling activates
        // it and so reaches TryGo through the connection above.
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !FCompleter->popup()->currentIndex().isValid()) {
            FCompleter->popup()->hide();
            TryGo();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TGoToRFCDialog::SetCompletions(const QStringList& Lines)
{
    FCompletions->setStringList(Lines);
}

void TGoToRFCDialog::TryGo()
{
    // One Enter may arrive by more than one way, for example from the list and from the OK button.
    // The first success hides the dialog, so a second call stops here and OnGo is not called
    // twice.
    if (!isVisible())
        return;
    const std::optional<TReferenceTarget> Target = ParseDocumentName(FEdit->text().trimmed().toStdString());
    if (!Target) {
        FHint->setText(QStringLiteral("\"%1\" names no RFC. %2").arg(FEdit->text().trimmed(), QString::fromUtf8(CHint)));
        // The text stays but is selected, so the next key typed replaces it.
        FEdit->setFocus();
        FEdit->selectAll();
        return;
    }
    // Closes before OnGo runs, so the window is no longer blocked by the modal dialog while the
    // document opens.
    accept();
    if (OnGo)
        OnGo(*Target);
}

TGoToRFC::TGoToRFC(QWidget& Window, std::function<std::vector<std::string>()> IndexFolders)
    : QObject(&Window), FWindow(Window), FIndexFolders(std::move(IndexFolders))
{
    FAction = new QAction(QStringLiteral("Go to &RFC..."), this);
    FAction->setObjectName(QStringLiteral("GoGoToRFC"));
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(FAction, &QAction::triggered, this, [this] { RunGuarded(&FWindow, TMessageBoxFunc(), [this] { Execute(); }); });
}

void TGoToRFC::AddGoItem(QMenu& Menu) const
{
    Menu.addSeparator();
    Menu.addAction(FAction);
}

void TGoToRFC::Execute()
{
    if (FDialog == nullptr) {
        FDialog = new TGoToRFCDialog(&FWindow);
        FDialog->OnGo = [this](const TReferenceTarget& Target) { emit OpenRequested(Target); };
    }
    // The titles of the index of the folders now, made again only when the index is another.
    const std::shared_ptr<const TRFCIndex> Index = GetRFCIndexCache().Find(FIndexFolders());
    // The pointer serves only as a mark of identity and is not followed. It starts as null, so a
    // first run without an index skips the work, the list being empty already; an index that has
    // since gone differs from the mark and empties the list.
    if (Index.get() != FCompletedIndex) {
        QStringList Lines;
        if (Index != nullptr) {
            Lines.reserve(static_cast<qsizetype>(Index->Size()));
            // Numbers that were not issued have no document to open and get no completion.
            for (const TRFCIndexEntry& Entry : Index->Entries())
                if (!Entry.NotIssued)
                    Lines.push_back(QStringLiteral("RFC %1 %2").arg(Entry.Number).arg(ToQString(Entry.Title)));
        }
        FDialog->SetCompletions(Lines);
        FCompletedIndex = Index.get();
    }
    FDialog->Edit()->clear();
    FDialog->setWindowModality(Qt::WindowModal);
    // Returns at once without waiting for an answer; the result comes later through OnGo.
    FDialog->open();
    FDialog->Edit()->setFocus();
}
