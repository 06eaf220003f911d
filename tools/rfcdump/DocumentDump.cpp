/*
 * Renders a document as text, either as its contents tree with the emphasised line indices or as
 * its plain lines. Both forms first normalise the lines they are given, so the caller's document
 * is changed by the call.
 */
#include "tools/rfcdump/DocumentDump.h"

#include "document/Contents.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"

std::string DumpContents(TDocumentLines& Lines)
{
    return DumpContents(Lines, TContentsMode::cmSections);
}

std::string DumpContents(TDocumentLines& Lines, TContentsMode Mode)
{
    // Comes before BuildContents, so that the line count and the indices printed below refer to
    // the normalised lines.
    NormaliseDocument(Lines);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildContents(Lines, Tree, View, Mode);

    std::string Out = "lines " + std::to_string(Lines.GetCount()) + '\n';
    ForEachContentsNode(Tree, [&Out](TContentsNode& Node, size_t Depth) {
        Out.append(2 * Depth, ' ');
        Out += std::to_string(Node.GetComponent());
        Out += '|';
        Out += std::to_string(Node.GetLine());
        Out += '|';
        Out += Node.GetTitle();
        Out += '\n';
    });
    Out += "emphasised";
    for (const size_t Index : View.Emphasised()) {
        Out += ' ';
        Out += std::to_string(Index);
    }
    Out += '\n';
    return Out;
}

std::string DumpLines(TDocumentLines& Lines)
{
    NormaliseDocument(Lines);
    size_t Size = 0;
    // Adds up the lines with one LF each, so that Out can be reserved once at its final size.
    for (const std::string& Line : Lines.Lines())
        Size += Line.size() + 1;
    std::string Out;
    Out.reserve(Size);
    for (const std::string& Line : Lines.Lines()) {
        Out += Line;
        Out += '\n';
    }
    return Out;
}
