/*
 * Builds a modeless search dialog that holds the query and its two options but does no searching
 * itself. Edits to the text or a checkbox go out as QueryChanged and the button as
 * FindNextRequested; whoever listens reads the query through the getters and can hand back a
 * result line with SetCountText. Execute brings the dialog up, and hiding it ends in Closed.
 */
#include "app/FindDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    auto* Label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    FFindWhatEdit = new QLineEdit(this);
    FFindWhatEdit->setObjectName(QStringLiteral("FindWhatEdit"));
    // The buddy makes the label's Alt+N shortcut move the focus to the edit.
    Label->setBuddy(FFindWhatEdit);
    FWholeWordCheckBox = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    FWholeWordCheckBox->setObjectName(QStringLiteral("WholeWordCheckBox"));
    FMatchCaseCheckBox = new QCheckBox(QStringLiteral("Match &case"), this);
    FMatchCaseCheckBox->setObjectName(QStringLiteral("MatchCaseCheckBox"));
    FFindNextButton = new QPushButton(QStringLiteral("&Find Next"), this);
    FFindNextButton->setObjectName(QStringLiteral("FindNextButton"));
    FFindNextButton->setDefault(true);
    // The edit starts empty; its textChanged handler keeps the button in step from then on.
    FFindNextButton->setEnabled(false);
    FCountLabel = new QLabel(this);
    FCountLabel->setObjectName(QStringLiteral("FindCountLabel"));
    auto* CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* Layout = new QGridLayout(this);
    Layout->addWidget(Label, 0, 0);
    Layout->addWidget(FFindWhatEdit, 0, 1);
    Layout->addWidget(FWholeWordCheckBox, 1, 0, 1, 2);
    Layout->addWidget(FMatchCaseCheckBox, 2, 0, 1, 2);
    Layout->addWidget(FCountLabel, 3, 0, 1, 2);
    auto* Buttons = new QVBoxLayout;
    Buttons->addWidget(FFindNextButton);
    Buttons->addWidget(CancelButton);
    Buttons->addStretch();
    // The buttons take the third column across all four rows, 0 to 3.
    Layout->addLayout(Buttons, 0, 2, 4, 1);

    // textChanged also fires for setText, so SetFindText with a different text emits QueryChanged
    // just as typing does; the same text again emits nothing.
    connect(FFindWhatEdit, &QLineEdit::textChanged, this, [this](const QString& Text) {
        FFindNextButton->setEnabled(!Text.isEmpty());
        emit QueryChanged();
    });
    connect(FMatchCaseCheckBox, &QCheckBox::toggled, this, &TFindDialog::QueryChanged);
    connect(FWholeWordCheckBox, &QCheckBox::toggled, this, &TFindDialog::QueryChanged);
    connect(FFindNextButton, &QPushButton::clicked, this, &TFindDialog::FindNextRequested);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
}

QString TFindDialog::FindText() const
{
    return FFindWhatEdit->text();
}

void TFindDialog::SetFindText(const QString& Text)
{
    FFindWhatEdit->setText(Text);
}

bool TFindDialog::MatchCase() const
{
    return FMatchCaseCheckBox->isChecked();
}

bool TFindDialog::WholeWord() const
{
    return FWholeWordCheckBox->isChecked();
}

void TFindDialog::SetMatchCase(bool MatchCase)
{
    FMatchCaseCheckBox->setChecked(MatchCase);
}

void TFindDialog::SetWholeWord(bool WholeWord)
{
    FWholeWordCheckBox->setChecked(WholeWord);
}

QString TFindDialog::CountText() const
{
    return FCountLabel->text();
}

void TFindDialog::SetCountText(const QString& Text)
{
    FCountLabel->setText(Text);
}

// Cancel, Escape and the window's close button all end here. A spontaneous hide comes from the
// window system, such as minimising, and must not count as closing.
void TFindDialog::hideEvent(QHideEvent* Event)
{
    QDialog::hideEvent(Event);
    if (!Event->spontaneous())
        emit Closed();
}

void TFindDialog::Execute()
{
    // On a dialog already visible show changes nothing, so raise and the activation in
    // FocusFindWhat bring it forward.
    show();
    raise();
    FocusFindWhat();
}

void TFindDialog::FocusFindWhat()
{
    activateWindow();
    FFindWhatEdit->setFocus();
    // With the old text selected, typing replaces it.
    FFindWhatEdit->selectAll();
}
