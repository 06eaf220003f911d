// The modeless Find dialog: the text to find, Match case, Whole word, the
// count of hits, and the buttons Find Next (downwards) and Cancel.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFindDialog final : public QDialog {
    Q_OBJECT
public:
    // A hidden dialog titled "Find"; Find Next is enabled while the text is not empty.
    explicit TFindDialog(QWidget* Parent = nullptr);

    // The text to find, as typed.
    QString FindText() const;
    void SetFindText(const QString& Text);
    bool MatchCase() const;
    bool WholeWord() const;
    void SetMatchCase(bool MatchCase);
    void SetWholeWord(bool WholeWord);

    // Shows the dialog (or brings it to the front) with the text selected for typing over.
    void Execute();
    // Gives the "Find what" field the focus, its text selected, in the dialog made active.
    void FocusFindWhat();

    // The count of hits shown under the options ("12 of 40").
    QString CountText() const;
    void SetCountText(const QString& Text);

signals:
    // The user pressed Find Next.
    void FindNextRequested();
    // The text or an option changed (by the user or the program).
    void QueryChanged();
    // The dialog was closed (Esc, Cancel or its window's close button).
    void Closed();

protected:
    void hideEvent(QHideEvent* Event) override;

private:
    QLineEdit* FFindWhatEdit;
    QCheckBox* FMatchCaseCheckBox;
    QCheckBox* FWholeWordCheckBox;
    QPushButton* FFindNextButton;
    QLabel* FCountLabel;
};
