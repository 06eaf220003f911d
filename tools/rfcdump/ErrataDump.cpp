/*
 * Prints where each erratum of an RFC applies in its normalised text. The file form loads the
 * document, takes the errata of the folder it lies in and picks those of the RFC its name gives;
 * the lines form then normalises, builds the contents, locates and sorts. Normalising comes first
 * because the printed line indices count normalised lines.
 */
#include "tools/rfcdump/ErrataDump.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "document/Contents.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "errata/ErrataFiles.h"
#include "errata/ErrataLocation.h"
#include "rfcindex/RFCIndex.h"

namespace {

std::string Dashed(std::string_view Text)
{
    std::string Out(Text);
    std::replace(Out.begin(), Out.end(), ' ', '-');
    return Out;
}

} // namespace

std::string DumpErrata(TDocumentLines& Lines, std::span<const TErratum> Errata)
{
    NormaliseDocument(Lines);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildContents(Lines, Tree, View, TContentsMode::cmSections);

    std::vector<TLocatedErratum> Located = LocateErrata(Errata, Lines, Tree);
    // Sorts by id, as the located order need not follow it; entries with equal ids keep the order
    // they were located in.
    std::stable_sort(Located.begin(), Located.end(), [](const TLocatedErratum& A, const TLocatedErratum& B) {
        return A.Erratum->Id < B.Erratum->Id;
    });
    std::string Out;
    for (const TLocatedErratum& Item : Located) {
        const TErratum& Erratum = *Item.Erratum;
        Out += std::to_string(Erratum.Id);
        Out += ' ';
        Out += Dashed(ErratumStatusText(Erratum.Status));
        Out += ' ';
        Out += Dashed(ErratumTypeText(Erratum.Type));
        Out += " section ";
        Out += Erratum.Section.empty() ? std::string("-") : Erratum.Section;
        Out += " at ";
        Out += Item.Place ? std::to_string(Item.Place->First) : std::string("-");
        Out += '\n';
    }
    Out += "errata " + std::to_string(Located.size()) + '\n';
    return Out;
}

std::string DumpFileErrata(const std::string& File)
{
    TDocumentLines Lines;
    Lines.LoadFromFile(File);
    const std::filesystem::path Path(File);
    // A bare name such as "rfc1.txt" has no parent path, so its folder is the current one.
    const std::string Folder = Path.has_parent_path() ? Path.parent_path().string() : std::string(".");
    const TErrataFile Found = GetErrataCache().Get(Folder);
    // Checked before the missing-file case, so that a file with a problem is reported as an error,
    // not as absent.
    if (!Found.Problem.empty())
        throw EErrataError(PathToAnsi(Found.Path) + ": " + Found.Problem);
    if (!Found.Errata)
        return "no errata file\n";
    const std::optional<uint32_t> Number = RFCNumberOfFileName(Path.filename().string());
    // A name that gives no RFC number is no error: the empty span leaves just the closing "errata
    // 0" line.
    return DumpErrata(Lines, Number ? Found.Errata->ForRFC(*Number) : std::span<const TErratum>());
}
