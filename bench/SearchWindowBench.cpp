// bench_search_window: the memory the Search RFCs window takes for its rows,
// offscreen in the real main window, on each folder (the generated 1x and
// 10x collections, or --dir DIR): the program's resident memory with the
// window open and the folder's catalogue loaded, then after each of five
// searches for "the" (100,000 rows listed, the most the list holds) and
// the growth from the first search's end to the last's. The goal is at most
// 60 MB above the memory before the search, and no growth.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainForms.h"
#include "bench/BenchSupport.h"
#include "bench/RfcCollection.h"
#include "platform/Parallel.h"
#include "search/SearchRFCForms.h"
#include "selection/RFCDirCatalogue.h"

int main(int argc, char** argv)
{
    // As the program does at its start.
    MapLargeBlocksApart();
    OffscreenUnlessChosen();
    // A configuration of this run's own, in the build folder.
    const std::string Config = std::string(LEXTANT_BENCH_WORK_DIR) + "/search-window-config";
    RfcCollection::fs::create_directories(Config);
    setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    const std::vector<RfcCollection::TFolder> Folders = RfcCollection::FoldersFromArguments(argc, argv);
    QApplication App(argc, argv);
    for (const RfcCollection::TFolder& Folder : Folders) {
        ResetRFCDirCatalogue();
        auto Main = std::make_unique<TMainForm>();
        Main->show();
        Main->EditSearchRFCs()->trigger();
        TSearchRFCForm& Form = *Main->SearchRFCForm();
        Form.RFCDirEdit->setText(QString::fromStdString(Folder.Path));
        Form.SearchTextEdit->setText(QStringLiteral("the"));
        Form.MatchCaseCheckBox->setChecked(true);
        GetRFCDirCatalogue(Folder.Path);
        QApplication::processEvents();
        const double Before = ResidentMegabytes();
        std::printf("folder %s: %.1f MB with the window open and the catalogue loaded\n", Folder.Label.c_str(), Before);
        double FirstEnd = 0;
        double Last = 0;
        for (int Search = 1; Search <= 5; ++Search) {
            Form.StartSearch();
            while (Form.IsSearching())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            QApplication::processEvents();
            Last = ResidentMegabytes();
            if (Search == 1)
                FirstEnd = Last;
            std::printf("  search %d: %d rows, %.1f MB, %.1f MB above the memory before the search\n", Search,
                        Form.Model().rowCount(), Last, Last - Before);
        }
        std::printf("  rows held in %.1f MB above the memory before the search (goal <= 60); "
                    "growth over searches 2 to 5: %.1f MB (goal: none)\n",
                    Last - Before, Last - FirstEnd);
        std::fflush(stdout);
    }
    return 0;
}
