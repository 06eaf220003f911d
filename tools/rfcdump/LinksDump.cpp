/*
 * Lists a document's references with their spans and targets, finding them in the normalised lines
 * with the help of the contents tree and the folder's RFC index.
 */
#include "tools/rfcdump/LinksDump.h"

#include "document/Contents.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "rfcindex/RFCIndexFiles.h"
#include "references/SeriesReferences.h"

std::string DumpLinks(TDocumentLines& Lines, const std::string& Folder)
{
    NormaliseDocument(Lines);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    // The sections are looked up in the tree the viewer shows by default.
    BuildContents(Lines, Tree, View, TContentsMode::cmAllHeadings);
    // The shared pointer held here keeps the index alive while the search uses the raw pointer,
    // which is null when the cache gives no index.
    const std::shared_ptr<const TRFCIndex> Index = GetRFCIndexCache().Get(Folder);
    const std::vector<TReference> References =
        FindDocumentReferences(Lines, Tree, Index.get(), TSeriesTargets::stFirstMember);

    std::string Out;
    for (const TReference& Reference : References) {
        Out += std::to_string(Reference.Start.Line) + ':' + std::to_string(Reference.Start.Column) + '-'
             + std::to_string(Reference.End.Line) + ':' + std::to_string(Reference.End.Column) + ' '
             + FormatTarget(Reference.Target) + '\n';
    }
    Out += "links " + std::to_string(References.size()) + '\n';
    return Out;
}
