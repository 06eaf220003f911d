// The start page shown over the text view while no document is open and no
// folder of RFCs is set (or it holds none): what the program does, links to
// get the RFC collection, to choose a folder of RFC files and to open a
// file, and the shortcuts that matter.
#pragma once

#include <QTextBrowser>

class TStartPage final : public QTextBrowser {
    Q_OBJECT
public:
    // The page covers Over's whole area (following its size) and is hidden at first.
    explicit TStartPage(QWidget& Over);

    // Shows the page over the view, with the keyboard.
    void ShowPage();

    // The links' targets.
    static constexpr const char* CGetCollectionLink = "lextant:get-collection";
    static constexpr const char* CChooseFolderLink = "lextant:choose-folder";
    static constexpr const char* COpenFileLink = "lextant:open-file";

signals:
    // The links were followed (nothing happens with nothing connected); the
    // owner's slots must let no exception out.
    void GetCollectionRequested();
    void ChooseFolderRequested();
    void OpenFileRequested();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Fill();

    QWidget& FOver;
};
