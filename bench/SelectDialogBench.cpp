// bench_select_dialog: the Select RFC dialog's refill on the GUI thread, from
// a change of the filter text to the list filled and its columns sized, for
// the filters "the", "http" and "zzz" typed into the real dialog (offscreen),
// on each folder (the generated 1x and 10x collections, or --dir DIR), with
// and without an RFC index file in it. The catalogue's own filter of the
// same texts is measured in the same rounds, in turn with the keystrokes.
// The dialog builds the catalogue's word index in the background when it
// opens: the three filters are typed once while it is built, then the
// rounds begin once it is there (printed: when it was, its memory, and
// those first keystrokes).
// Prints per folder and filter: "keystroke FILTER median MS ms".
#include <QApplication>
#include <QLineEdit>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "bench/RfcCollection.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/SelectRFCForms.h"
#include "selection/WordsFilter.h"

namespace {

namespace fs = std::filesystem;

constexpr int CRounds = 21;
const char* const CFilters[] = {"the", "http", "zzz"};

void MeasureFolder(const std::string& Directory)
{
    ResetRFCDirCatalogue();
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Directory); // writes the cache when missing
    TSelectRFCForm Form;
    const auto Opened = std::chrono::steady_clock::now();
    auto SinceOpened = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Opened).count();
    };
    Form.SetRFCDirectory(Directory);
    Form.show();
    QApplication::processEvents();
    auto Type = [&](const char* Filter) {
        Form.RFCFilterEdit->clear();
        QApplication::processEvents();
        const QString Text = QString::fromLatin1(Filter);
        return MillisecondsOf([&] {
            Form.RFCFilterEdit->setText(Text);
            QApplication::processEvents();
        });
    };
    // The first keystrokes come while the dialog builds its word index in
    // the background; then, at a user's pace, it is there.
    std::vector<double> First;
    for (const char* Filter : CFilters)
        First.push_back(Type(Filter));
    while (Catalogue.IsBuildingWordIndex() && SinceOpened() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double IndexMs = SinceOpened();
    std::vector<std::vector<double>> Keystrokes(std::size(CFilters));
    std::vector<std::vector<double>> Engine(std::size(CFilters));
    std::vector<int> Rows(std::size(CFilters));
    std::vector<size_t> EngineRows(std::size(CFilters));
    for (int Round = -1; Round < CRounds; ++Round) {
        for (size_t F = 0; F < std::size(CFilters); ++F) {
            const double Ms = Type(CFilters[F]);
            Rows[F] = Form.RFCFileList->model()->rowCount();
            const double EngineMs = MillisecondsOf([&] {
                TWordsFilter Filter;
                Filter.SetFilterText(CFilters[F]);
                EngineRows[F] = Catalogue.FindAccepted(Filter).size();
            });
            if (Round >= 0) {
                Keystrokes[F].push_back(Ms);
                Engine[F].push_back(EngineMs);
            }
        }
    }
    for (size_t F = 0; F < std::size(CFilters); ++F)
        std::printf("keystroke %s median %.2f ms\n", CFilters[F], Median(Keystrokes[F]));
    for (size_t F = 0; F < std::size(CFilters); ++F)
        std::printf("  (%s: %d rows; the catalogue's filter alone %.2f ms, %zu rows)\n", CFilters[F], Rows[F],
                    Median(Engine[F]), EngineRows[F]);
    if (Catalogue.HasWordIndex())
        std::printf("  (word index: there %.0f ms after the dialog opened, %.1f MB; the first keystrokes, while it"
                    " was built: %s %.2f ms, %s %.2f ms, %s %.2f ms)\n",
                    IndexMs, static_cast<double>(Catalogue.WordIndexBytes()) / 1e6, CFilters[0], First[0], CFilters[1],
                    First[1], CFilters[2], First[2]);
    else
        std::printf("  (no word index)\n");
}

} // namespace

int main(int argc, char** argv)
{
    OffscreenUnlessChosen();
    const std::vector<RfcCollection::TFolder> Folders = RfcCollection::FoldersFromArguments(argc, argv);
    QApplication App(argc, argv);
    const std::string IndexText = ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/rfcindex/rfc-index.txt");
    for (const RfcCollection::TFolder& Folder : Folders) {
        const fs::path Index = fs::path(Folder.Path) / "rfc-index.txt";
        const bool HadIndex = fs::exists(Index);
        if (!HadIndex) {
            std::printf("folder %s, no index file:\n", Folder.Label.c_str());
            MeasureFolder(Folder.Path);
            std::ofstream(Index, std::ios::binary) << IndexText;
        }
        std::printf("folder %s, with an index file:\n", Folder.Label.c_str());
        MeasureFolder(Folder.Path);
        if (!HadIndex) {
            fs::remove(Index);
            // The catalogue written with the index file listed is brought up to date.
            ResetRFCDirCatalogue();
            GetRFCDirCatalogue(Folder.Path);
        }
        std::fflush(stdout);
    }
    return 0;
}
