#include "selection/SelectRFCForms.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <string_view>
#include <utility>

#include "controls/ShellBrowse.h"
#include "platform/CodePage.h"
#include "platform/Parallel.h"
#include "platform/QtErrors.h"
#include "platform/QtText.h"
#include "rfcindex/RFCIndexFiles.h"
#include "selection/ListHelpers.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/RFCFileListModel.h"
#include "selection/WordsFilter.h"

namespace {

// Shortest filter text that fills the list: one or two letters would match
// nearly every file.
constexpr size_t CMinFilterLength = 3;
// The fewest rows a part of a refill makes: below it a thread costs more to
// start than it saves.
constexpr size_t CRowsPerPart = 1024;

// The designed client area: the least and the first size of the dialog.
constexpr int CDesignedWidth = 435;
constexpr int CDesignedHeight = 317;

} // namespace

TSelectRFCForm::TSelectRFCForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SelectRFCForm"));
    setWindowTitle(QStringLiteral("Select RFC"));
    // Where the designed face is missing, a face of the same widths keeps
    // the captions inside their designed places.
    QFont DialogFont;
    DialogFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    DialogFont.setPixelSize(13);
    // The designed face is a bitmap face without kerning or ligatures; text
    // set without them also measures and draws without the shaping engine,
    // which a list of thousands of rows needs.
    DialogFont.setKerning(false);
    DialogFont.setStyleStrategy(QFont::PreferNoShaping);
    setFont(DialogFont);
    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Button));
    // The selected row stays visible while the focus is in the filter field.
    Colours.setColor(QPalette::Inactive, QPalette::Highlight, Colours.color(QPalette::Active, QPalette::Highlight));
    Colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
        Colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(Colours);
    // It may grow, so that long titles can be read; it opens centred over its parent.
    setMinimumSize(CDesignedWidth, CDesignedHeight);
    resize(CDesignedWidth, CDesignedHeight);

    Label1 = new QLabel(QStringLiteral("Directory:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 12, 57, 16);
    Label2 = new QLabel(QStringLiteral("Filter:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 44, 32, 16);

    RFCDirEdit = new QLineEdit(this);
    RFCDirEdit->setObjectName(QStringLiteral("RFCDirEdit"));
    RFCDirEdit->setGeometry(72, 8, 269, 24);
    RFCDirButton = new QPushButton(QStringLiteral("&Browse..."), this);
    RFCDirButton->setObjectName(QStringLiteral("RFCDirButton"));
    RFCDirButton->setGeometry(348, 8, 75, 25);
    RFCDirButton->setAutoDefault(false);

    RFCFilterEdit = new QLineEdit(this);
    RFCFilterEdit->setObjectName(QStringLiteral("RFCFilterEdit"));
    RFCFilterEdit->setGeometry(72, 40, 353, 24);
    RFCFilterEdit->installEventFilter(this);

    FModel = new TRFCFileListModel(this);
    RFCFileList = new QTreeView(this);
    RFCFileList->setObjectName(QStringLiteral("RFCFileList"));
    RFCFileList->setGeometry(8, 72, 417, 197);
    RFCFileList->setModel(FModel);
    RFCFileList->setRootIsDecorated(false);
    RFCFileList->setItemsExpandable(false);
    RFCFileList->setUniformRowHeights(true);
    RFCFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    RFCFileList->setSelectionMode(QAbstractItemView::SingleSelection);
    RFCFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RFCFileList->setSortingEnabled(false);
    RFCFileList->setAllColumnsShowFocus(true);
    RFCFileList->header()->setSectionsClickable(false);
    RFCFileList->header()->setSectionsMovable(false);
    RFCFileList->header()->setStretchLastSection(false);
    RFCFileList->header()->setSectionResizeMode(QHeaderView::Interactive);

    OpenButton = new QPushButton(QStringLiteral("Open"), this);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    OpenButton->setGeometry(212, 280, 101, 27);
    OpenButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(324, 280, 101, 27);
    CancelButton->setAutoDefault(false);

    RFCDirBrowseDialog = new TShellBrowseDialog(this);
    RFCDirBrowseDialog->setObjectName(QStringLiteral("RFCDirBrowseDialog"));
    RFCDirBrowseDialog->Title = "Select RFC Files Directory";

    setTabOrder(RFCDirEdit, RFCDirButton);
    setTabOrder(RFCDirButton, RFCFilterEdit);
    setTabOrder(RFCFilterEdit, RFCFileList);
    setTabOrder(RFCFileList, OpenButton);
    setTabOrder(OpenButton, CancelButton);
    RFCFilterEdit->setFocus();

    connect(RFCFilterEdit, &QLineEdit::textChanged, this, &TSelectRFCForm::RFCFilterEditChange);
    connect(RFCDirButton, &QPushButton::clicked, this, &TSelectRFCForm::RFCDirButtonClick);
    connect(OpenButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    AutoSizeColumns(RFCFileList);
}

TSelectRFCForm::~TSelectRFCForm() = default;

void TSelectRFCForm::SetRFCDirectory(const std::string& Directory)
{
    RFCDirEdit->setText(PathToQString(Directory));
    const TRFCDirCatalogue& Catalogue = UpdateRFCDirCatalogue(Directory);
    FPendingReport = ToQString(Catalogue.GetUnreadableReport());
    // Built while the user types the first letters.
    Catalogue.PrepareWordIndex();
    LookUpIndex(Directory);
}

void TSelectRFCForm::LookUpIndex(const std::string& Directory)
{
    FIndexDirectory = Directory;
    FIndex = GetRFCIndexCache().Get(Directory);
}

void TSelectRFCForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // The fields and the list grow with the dialog; the buttons keep to the
    // right (and the bottom). At the designed size every control is at its
    // designed place.
    const int Wider = width() - CDesignedWidth;
    const int Higher = height() - CDesignedHeight;
    RFCDirEdit->setGeometry(72, 8, 269 + Wider, 24);
    RFCDirButton->setGeometry(348 + Wider, 8, 75, 25);
    RFCFilterEdit->setGeometry(72, 40, 353 + Wider, 24);
    RFCFileList->setGeometry(8, 72, 417 + Wider, 197 + Higher);
    OpenButton->setGeometry(212 + Wider, 280 + Higher, 101, 27);
    CancelButton->setGeometry(324 + Wider, 280 + Higher, 101, 27);
}

void TSelectRFCForm::keyPressEvent(QKeyEvent* Event)
{
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        // Ctrl+Enter: as Enter, for a new tab.
        if (!SelectedFileName() && FModel->rowCount() > 0)
            RFCFileList->setCurrentIndex(FModel->index(0, 0));
        if (SelectedFileName()) {
            FInNewTab = true;
            accept();
        }
        Event->accept();
        return;
    }
    if (Enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !SelectedFileName()) {
        // Enter with no row chosen opens the first row listed; with none
        // listed there is nothing to open and the dialog stays.
        if (FModel->rowCount() > 0) {
            RFCFileList->setCurrentIndex(FModel->index(0, 0));
            accept();
        }
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TSelectRFCForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (FPendingReport.isEmpty())
        return;
    // Reported from the event loop, once the dialog is on the screen.
    QTimer::singleShot(0, this, [this] {
        // Emptied before it is shown, so that a timer queued by a second show event finds nothing
        // and the report appears once.
        const QString Report = std::exchange(FPendingReport, QString());
        if (!Report.isEmpty())
            ReportMessage(this, Report);
    });
}

void TSelectRFCForm::RefilterFileList(const QString& FilterText)
{
    const std::string Text = FromQString(FilterText);
    if (Text.size() < CMinFilterLength) {
        FModel->Clear();
        AutoSizeColumns(RFCFileList);
        return;
    }
    const TUpdatesLock Lock(RFCFileList);
    FModel->Clear();
    TWordsFilter Filter;
    Filter.SetFilterText(Text);
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(RFCDirectory());
    Catalogue.PrepareWordIndex();
    std::vector<TRFCDirCatalogue::TMatch> Matches = Catalogue.FindAccepted(Filter);
    if (FWidthEstimate == nullptr || FWidthEstimateFont != RFCFileList->font()) {
        FWidthEstimate = std::make_unique<TWidthEstimate>(RFCFileList->font());
        FWidthEstimateFont = RFCFileList->font();
    }
    const size_t Count = Matches.size();
    // The widths of the rows' texts are estimated in parts at the same time
    // (most of a refill of thousands of rows); the list decodes only the
    // rows it shows. A line with bytes above 127 depends on the file's
    // encoding, which the catalogue works out for each entry alone.
    const size_t Parts = std::min<size_t>(UsableProcessors(), Count / CRowsPerPart + 1);
    std::vector<qreal> Estimates[2] = {std::vector<qreal>(Count), std::vector<qreal>(Count)};
    const TWidthEstimate& Estimate = *FWidthEstimate;
    if (Count != 0)
        Catalogue.PrepareEncodings();
    RunInParts(Parts, [&](size_t Part) {
        Catalogue.ForEachMatchedLine(Matches, Count * Part / Parts, Count * (Part + 1) / Parts,
                                     [&](size_t R, std::string_view Line) {
            const std::string& Name = Catalogue.GetFileName(Matches[R].Entry);
            // File names are shown as the locale decodes them: ASCII as it is.
            Estimates[0][R] = HasHighBytes(Name) ? Estimate.Of(QFile::decodeName(QByteArray::fromStdString(Name)))
                                                 : Estimate.OfAnsi(Name);
            const TTextEncoding Encoding =
                HasHighBytes(Line) ? Catalogue.GetHeadTextEncoding(Matches[R].Entry) : TTextEncoding::teAnsi;
            Estimates[1][R] = Encoding != TTextEncoding::teAnsi ? Estimate.Of(ToQString(Line, Encoding))
                                                                : Estimate.OfAnsi(Line);
        });
    });
    FModel->SetMatches(Catalogue, std::move(Matches));
    if (RFCDirectory() != FIndexDirectory)
        LookUpIndex(RFCDirectory());
    FModel->SetIndex(FIndex);
    for (int Column = 0; Column < 2; ++Column)
        SizeColumn(RFCFileList, Column, *FWidthEstimate, Estimates[Column],
                   [this, Column](int Row) { return FModel->Shown(Row, Column); });
}

std::string TSelectRFCForm::RFCDirectory() const
{
    return QStringToPath(RFCDirEdit->text());
}

std::optional<std::string> TSelectRFCForm::SelectedFileName() const
{
    const QModelIndexList Rows = RFCFileList->selectionModel()->selectedRows();
    if (Rows.isEmpty())
        return std::nullopt;
    return std::string(FModel->FileName(Rows.constFirst().row()));
}

bool TSelectRFCForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The cast relies on the type test before it. A true result keeps the key from the field.
    if (Watched == RFCFilterEdit && Event->type() == QEvent::KeyPress)
        return RFCFilterEditKeyDown(static_cast<QKeyEvent*>(Event));
    return QDialog::eventFilter(Watched, Event);
}

bool TSelectRFCForm::RFCFilterEditKeyDown(QKeyEvent* Event)
{
    // False lets the field handle the key as usual, so typing and moving the cursor still work.
    if (Event->key() != Qt::Key_Up && Event->key() != Qt::Key_Down)
        return false;
    // The list gets an event of its own, so its accepting or ignoring the key does not alter the
    // one being filtered. sendEvent delivers at once and takes no ownership, so a local object
    // will do.
    QKeyEvent Copy(Event->type(), Event->key(), Event->modifiers(), Event->text(), Event->isAutoRepeat(),
        static_cast<ushort>(Event->count()));
    QCoreApplication::sendEvent(RFCFileList, &Copy);
    return true;
}

void TSelectRFCForm::RFCFilterEditChange()
{
    // Qt calls this slot, and an exception must not travel back through its signal delivery;
    // Guarded is the boundary.
    Guarded(this, [this] { RefilterFileList(RFCFilterEdit->text()); });
}

void TSelectRFCForm::RFCDirButtonClick()
{
    RFCDirBrowseDialog->SetFolder(RFCDirectory());
    if (!RFCDirBrowseDialog->Execute())
        return;
    RFCDirEdit->setText(PathToQString(RFCDirBrowseDialog->Folder()));
    LookUpIndex(RFCDirBrowseDialog->Folder());
    Guarded(this, [this] {
        const TRFCDirCatalogue& Catalogue = UpdateRFCDirCatalogue(RFCDirBrowseDialog->Folder());
        Catalogue.PrepareWordIndex();
        const std::string Report = Catalogue.GetUnreadableReport();
        if (!Report.empty())
            ReportMessage(this, ToQString(Report));
    });
}

bool ExecuteSelectRFC(std::string& Directory, std::string& FileName, QWidget* Parent, QSize* Size, bool* InNewTab)
{
    TSelectRFCForm Form(Parent);
    Form.SetRFCDirectory(Directory);
    if (Size != nullptr && Size->isValid()) {
        // Not beyond the screen it opens on.
        QSize Wanted = *Size;
        if (const QScreen* Screen = Parent != nullptr ? Parent->screen() : QGuiApplication::primaryScreen())
            Wanted = Wanted.boundedTo(Screen->availableGeometry().size());
        Form.resize(Wanted.expandedTo(Form.minimumSize()));
    }
    const int Result = Form.exec();
    if (Size != nullptr)
        *Size = Form.size();
    if (InNewTab != nullptr)
        *InNewTab = Form.OpensInNewTab();
    if (Result != QDialog::Accepted)
        return false;
    Directory = Form.RFCDirectory();
    const std::optional<std::string> Name = Form.SelectedFileName();
    FileName = Name ? Directory + "/" + *Name : std::string();
    return true;
}

TErrorReporter SetSelectRFCErrorReporter(TErrorReporter Reporter)
{
    // The reporter is not tied to a form, so it stays in force after the dialog closes; pass the
    // returned one back to restore it.
    return SetMessageReporter(std::move(Reporter));
}
