// How well paragraphs come out whole across page breaks. RFCs written without
// page breaks (the repository's samples from RFC 8650 on, and generated
// documents) are laid out in pages as the old formatter did: 54 body lines a
// page, a blank line that would open or close a page body dropped, padding,
// three blank lines and the footer "Author  Category  [Page N]", a form feed, the
// header "RFC N  Title  Month Year" and one blank line. The copy is
// normalised as the viewer does and compared with the original:
//
//   breaks right     the break has a blank line in the copy exactly when the
//                    original has one between the two lines of text
//   wrong joins      no blank line in the copy where the original had one
//   missed joins     a blank line in the copy inside a paragraph
//   lines changed    lines of text that differ or went missing
//   trees same       files whose All Headings tree is that of the original
//
// bench_page_joins [--check] [--wrong] [FILE ...]: the figures of the samples
// and the generated documents, or of the files named, and whether the goals
// (97% right, at most 1% wrong joins, no line changed, 99% of trees the
// same) are met; --check exits with status 1 when they are missed; --wrong
// prints every break that came out wrong.
// bench_page_joins --show FILE: each page break of a paginated file, with
// the lines on both sides and whether the paragraph runs on.
// bench_page_joins --layout FILE: FILE laid out in pages; --generated N: the
// generated document N (from 1) laid out in pages.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "document/AllHeadings.h"
#include "document/DocumentLines.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "document/PageFurniture.h"
#include "document/PageJoins.h"

namespace {

using TLines = std::vector<std::string>;

constexpr size_t CBodyLines = 54;
// The blank lines between a full page body and its footer.
constexpr size_t CBottomMargin = 3;
constexpr size_t CPageWidth = 72;
constexpr size_t CGeneratedDocuments = 200;
constexpr unsigned CFirstUnpaginated = 8650;

// Goals.
constexpr double CMinRight = 0.97;
constexpr double CMaxWrongJoins = 0.01;
constexpr double CMinSameTrees = 0.99;

bool Blank(std::string_view Line) { return IsLayoutBlank(Line); }

// Left, middle and right parts spread over the page width.
std::string Spread(const std::string& Left, const std::string& Middle, const std::string& Right)
{
    std::string Line = Left;
    const size_t MiddleAt = (CPageWidth - Middle.size()) / 2;
    Line.append(MiddleAt > Line.size() ? MiddleAt - Line.size() : 2, ' ');
    Line += Middle;
    const size_t RightAt = CPageWidth - Right.size();
    Line.append(RightAt > Line.size() ? RightAt - Line.size() : 2, ' ');
    return Line + Right;
}

struct TLayout {
    TLines Lines;
    // For each page break: the index in the original of the last line of
    // text above it.
    std::vector<size_t> Breaks;
};

TLayout LayOutInPages(const TLines& Original, unsigned Number)
{
    TLayout Layout;
    size_t I = 0;
    for (size_t Page = 1; I < Original.size(); ++Page) {
        if (Page > 1) {
            // A blank line would open the page body: dropped.
            while (I < Original.size() && Blank(Original[I]))
                ++I;
            if (I == Original.size())
                break;
            Layout.Lines.push_back("\f");
            Layout.Lines.push_back(Spread("RFC " + std::to_string(Number), "Sample Title", "January 2021"));
            Layout.Lines.push_back("");
        }
        const size_t End = std::min(Original.size(), I + CBodyLines);
        size_t Last = End;
        // Blank lines would close the page body: dropped.
        while (Last > I && Blank(Original[Last - 1]))
            --Last;
        for (size_t J = I; J < Last; ++J)
            Layout.Lines.push_back(Original[J]);
        const size_t BodyLines = Last - I;
        I = End;
        // The last page ends with its text (its footer would stay: no form
        // feed follows it).
        if (I >= Original.size())
            break;
        for (size_t J = BodyLines; J < CBodyLines + CBottomMargin; ++J)
            Layout.Lines.push_back("");
        Layout.Lines.push_back(Spread("Author, et al.", "Standards Track", "[Page " + std::to_string(Page) + "]"));
        if (Last > 0)
            Layout.Breaks.push_back(Last - 1);
    }
    // No break after the last page's text.
    while (!Layout.Breaks.empty() && Layout.Breaks.back() + 1 >= Original.size())
        Layout.Breaks.pop_back();
    return Layout;
}

// The lines of text of a normalised document, and for each whether a blank
// line stands before it.
struct TTextLines {
    TLines Text;
    std::vector<bool> BlankBefore;
    // For each line of the document, the number of lines of text before it.
    std::vector<size_t> Ordinal;
};

TTextLines TextLinesOf(const TLines& Lines)
{
    TTextLines Result;
    bool Gap = false;
    for (const std::string& Line : Lines) {
        Result.Ordinal.push_back(Result.Text.size());
        if (Blank(Line)) {
            Gap = !Result.Text.empty();
            continue;
        }
        Result.Text.push_back(Line);
        Result.BlankBefore.push_back(Gap);
        Gap = false;
    }
    return Result;
}

// The All Headings tree as text: depth, component, title and the heading's
// line of text, one node a line.
std::string HeadingsTree(const TDocumentLines& Lines, const TTextLines& Text)
{
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildAllHeadingsContents(Lines, Tree, View);
    std::string Out;
    ForEachContentsNode(Tree, [&](TContentsNode& Node, size_t Depth) {
        Out += std::to_string(Depth) + ' ' + std::to_string(Node.GetComponent()) + ' ' + Node.GetTitle() + " @" +
               std::to_string(Text.Ordinal[Node.GetLine()]) + '\n';
    });
    return Out;
}

struct TFigures {
    size_t Files = 0;
    size_t Breaks = 0;
    size_t Right = 0;
    size_t WrongJoins = 0;
    size_t MissedJoins = 0;
    size_t LinesChanged = 0;
    size_t OtherGapsChanged = 0;
    size_t SameTrees = 0;

    void Add(const TFigures& F)
    {
        Files += F.Files;
        Breaks += F.Breaks;
        Right += F.Right;
        WrongJoins += F.WrongJoins;
        MissedJoins += F.MissedJoins;
        LinesChanged += F.LinesChanged;
        OtherGapsChanged += F.OtherGapsChanged;
        SameTrees += F.SameTrees;
    }
};

bool ShowWrong = false;

TFigures Measure(const std::string& Name, const TLines& Raw, TTextEncoding Encoding, unsigned Number)
{
    TFigures F;
    F.Files = 1;
    TDocumentLines Original;
    Original.Assign(Raw, Encoding);
    NormaliseDocument(Original);
    const TLayout Layout = LayOutInPages(Raw, Number);
    TDocumentLines Copy;
    Copy.Assign(Layout.Lines, Encoding);
    NormaliseDocument(Copy);

    const TTextLines O = TextLinesOf(Original.Lines());
    const TTextLines C = TextLinesOf(Copy.Lines());
    const size_t Common = std::min(O.Text.size(), C.Text.size());
    for (size_t I = 0; I < Common; ++I)
        F.LinesChanged += O.Text[I] != C.Text[I] ? 1 : 0;
    F.LinesChanged += std::max(O.Text.size(), C.Text.size()) - Common;
    if (F.LinesChanged > 0) {
        std::printf("%s: %zu lines of text changed\n", Name.c_str(), F.LinesChanged);
        F.Breaks = Layout.Breaks.size();
        return F;
    }
    // The raw lines' ordinals are those of the normalised original: the
    // same lines of text in the same order.
    const TTextLines RawText = TextLinesOf(Raw);
    std::vector<bool> AtBreak(O.Text.size() + 1, false);
    for (const size_t Line : Layout.Breaks) {
        const size_t Below = RawText.Ordinal[Line] + 1;
        if (Below >= O.Text.size())
            continue;
        AtBreak[Below] = true;
        ++F.Breaks;
        const bool Kept = O.BlankBefore[Below];
        const bool CopyKept = C.BlankBefore[Below];
        if (Kept == CopyKept)
            ++F.Right;
        else if (Kept)
            ++F.WrongJoins;
        else
            ++F.MissedJoins;
        if (ShowWrong && Kept != CopyKept) {
            std::printf("%s: %s\n  | %s\n  | %s\n", Name.c_str(), Kept ? "wrong join" : "missed join",
                        O.Text[Below - 1].c_str(), O.Text[Below].c_str());
        }
    }
    for (size_t I = 0; I < O.Text.size(); ++I)
        F.OtherGapsChanged += !AtBreak[I] && O.BlankBefore[I] != C.BlankBefore[I] ? 1 : 0;
    F.SameTrees = HeadingsTree(Original, O) == HeadingsTree(Copy, C) ? 1 : 0;
    if (F.SameTrees == 0)
        std::printf("%s: the All Headings tree differs\n", Name.c_str());
    return F;
}

// Generated RFC-shaped documents: sections, paragraphs filled to 72
// columns, bullet, numbered, compact and definition lists, figures with
// captions, code and a contents list.
class TGenerator {
public:
    explicit TGenerator(unsigned Seed) : FRandom(Seed) {}

    TLines Document()
    {
        FLines.clear();
        FLines = {"Internet Engineering Task Force (IETF)                          A. Author",
                  "Request for Comments: 9999                                   Example Inc.",
                  "Category: Standards Track                                   January 2021",
                  "",
                  "",
                  "                        A Generated Sample Document",
                  "",
                  "Abstract",
                  ""};
        Paragraph(3);
        FLines.push_back("Table of Contents");
        FLines.push_back("");
        const size_t Sections = Pick(4, 9);
        for (size_t S = 1; S <= Sections; ++S) {
            FLines.push_back("   " + std::to_string(S) + ".  " + Title());
            for (size_t Sub = 1, Subs = Pick(0, 3); Sub <= Subs; ++Sub)
                FLines.push_back("     " + std::to_string(S) + "." + std::to_string(Sub) + ".  " + Title());
        }
        FLines.push_back("");
        for (size_t S = 1; S <= Sections; ++S) {
            FLines.push_back(std::to_string(S) + ".  " + Title());
            FLines.push_back("");
            Blocks(Pick(3, 12));
            for (size_t Sub = 1, Subs = Pick(0, 3); Sub <= Subs; ++Sub) {
                FLines.push_back(std::to_string(S) + "." + std::to_string(Sub) + ".  " + Title());
                FLines.push_back("");
                Blocks(Pick(2, 8));
            }
        }
        FLines.push_back("Author's Address");
        FLines.push_back("");
        for (const char* Line : {"   A. Author", "   Example Inc.", "   Email: author@example.com"})
            FLines.push_back(Line);
        return FLines;
    }

private:
    size_t Pick(size_t Low, size_t High) { return std::uniform_int_distribution<size_t>(Low, High)(FRandom); }

    std::string Word()
    {
        static const char* const CWords[] = {
            "the", "a", "of", "to", "and", "in", "is", "that", "for", "be", "by", "with", "as", "an", "on",
            "message", "sender", "receiver", "connection", "server", "client", "field", "value", "octets",
            "implementation", "identifier", "processing", "authentication", "considerations", "MUST", "SHOULD",
            "MAY", "TLS", "HTTP", "IPv6", "node", "packet", "header", "extension", "registry", "IANA", "length",
            "non-identity", "e.g.,", "i.e.,", "(see", "Section", "RFC", "[RFC8446]", "described", "defined",
            "this", "document", "specification", "encoding", "state", "peer", "timer", "retransmission"};
        return CWords[Pick(0, std::size(CWords) - 1)];
    }

    std::string Title()
    {
        std::string T = Word();
        T[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(T[0])));
        for (size_t I = 0, N = Pick(0, 4); I < N; ++I)
            T += ' ' + Word();
        return T;
    }

    // A sentence of 8 to 40 words, 23 on average as in the prose of the
    // sample RFCs (where 3% of a paragraph's lines but its last end a sentence).
    std::string Sentence()
    {
        std::string S = Word();
        S[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(S[0])));
        for (size_t I = 0, N = Pick(7, 37); I < N; ++I)
            S += ' ' + Word();
        return S + (Pick(0, 9) == 0 ? ":" : ".");
    }

    // Fills Text into lines of CPageWidth columns: the first line at First,
    // the others at Rest.
    void Fill(const std::string& Text, const std::string& First, const std::string& Rest)
    {
        std::string Line = First;
        bool Empty = true;
        size_t P = 0;
        while (P < Text.size()) {
            const size_t End = std::min(Text.find(' ', P), Text.size());
            const std::string W = Text.substr(P, End - P);
            P = End + 1;
            if (!Empty && Line.size() + 1 + W.size() > CPageWidth) {
                FLines.push_back(Line);
                Line = Rest;
                Empty = true;
            }
            Line += (Empty ? "" : " ") + W;
            Empty = false;
        }
        FLines.push_back(Line);
    }

    std::string Sentences(size_t Low, size_t High)
    {
        std::string Text = Sentence();
        for (size_t I = 1, N = Pick(Low, High); I < N; ++I)
            Text += ' ' + Sentence();
        return Text;
    }

    void Paragraph(size_t Most)
    {
        Fill(Sentences(1, Most), "   ", "   ");
        FLines.push_back("");
    }

    void Blocks(size_t Count)
    {
        for (size_t B = 0; B < Count; ++B) {
            switch (Pick(0, 9)) {
            case 0: BulletList(false); break;
            case 1: BulletList(true); break;
            case 2: NumberedList(); break;
            case 3: DefinitionList(); break;
            case 4: Figure(); break;
            case 5: Code(); break;
            default: Paragraph(6); break;
            }
        }
    }

    void BulletList(bool Compact)
    {
        for (size_t I = 0, N = Pick(2, 6); I < N; ++I) {
            Fill(Compact ? Sentence() : Sentences(1, 3), "   *  ", "      ");
            if (!Compact)
                FLines.push_back("");
        }
        if (Compact)
            FLines.push_back("");
    }

    void NumberedList()
    {
        for (size_t I = 1, N = Pick(2, 6); I <= N; ++I) {
            Fill(Sentences(1, 3), "   " + std::to_string(I) + ".  ", "       ");
            FLines.push_back("");
        }
    }

    void DefinitionList()
    {
        for (size_t I = 0, N = Pick(2, 5); I < N; ++I) {
            FLines.push_back("   " + Title() + ":");
            Fill(Sentences(1, 3), "      ", "      ");
            FLines.push_back("");
        }
    }

    void Figure()
    {
        static size_t Number = 0;
        const size_t Boxes = Pick(1, 3);
        for (size_t B = 0; B < Boxes; ++B) {
            const std::string Indent(Pick(6, 12), ' ');
            FLines.push_back(Indent + "+--------+          +--------+");
            for (size_t R = 0, N = Pick(1, 5); R < N; ++R)
                FLines.push_back(Indent + "|  " + std::string("Node A").substr(0, 6) + "|----------|  Peer  |");
            FLines.push_back(Indent + "+--------+          +--------+");
            if (B + 1 < Boxes)
                FLines.push_back("");
        }
        FLines.push_back("");
        FLines.push_back("                    Figure " + std::to_string(++Number) + ": " + Title());
        FLines.push_back("");
    }

    void Code()
    {
        FLines.push_back("   struct {");
        for (size_t I = 0, N = Pick(2, 12); I < N; ++I)
            FLines.push_back("       uint" + std::to_string(8 << Pick(0, 2)) + " " + Word() + "_" + Word() + ";");
        FLines.push_back("   } " + Title() + ";");
        FLines.push_back("");
    }

    std::mt19937 FRandom;
    TLines FLines;
};

unsigned RfcNumber(const std::filesystem::path& Path)
{
    const std::string Stem = Path.stem().string();
    if (Stem.size() < 4 || Stem.compare(0, 3, "rfc") != 0)
        return 0;
    return static_cast<unsigned>(std::strtoul(Stem.c_str() + 3, nullptr, 10));
}

void Print(const char* Title, const TFigures& F)
{
    const double Breaks = F.Breaks > 0 ? static_cast<double>(F.Breaks) : 1.0;
    std::printf("%-22s files %4zu  breaks %6zu  right %6zu (%.2f%%)  wrong joins %4zu (%.2f%%)  "
                "missed joins %4zu (%.2f%%)  lines changed %zu  other gaps changed %zu  trees same %zu/%zu "
                "(%.1f%%)\n",
                Title, F.Files, F.Breaks, F.Right, 100.0 * static_cast<double>(F.Right) / Breaks, F.WrongJoins,
                100.0 * static_cast<double>(F.WrongJoins) / Breaks, F.MissedJoins,
                100.0 * static_cast<double>(F.MissedJoins) / Breaks, F.LinesChanged, F.OtherGapsChanged,
                F.SameTrees, F.Files, 100.0 * static_cast<double>(F.SameTrees) / static_cast<double>(F.Files));
}

// Every page break of a paginated file: the last line above it, the first
// below it, and the decision.
int Show(const std::string& File)
{
    TDocumentLines Lines;
    Lines.LoadFromFile(File);
    const TPageBreakPlaces Places = RemovePageBreaks(Lines);
    const TPageTextLayout Layout = MeasurePageTextLayout(Lines.Lines(), Lines.GetEncoding());
    std::printf("%s: %zu page breaks removed, margin %zu, text indentation %zu\n", File.c_str(), Places.size(),
                Layout.Margin, Layout.TextIndent);
    size_t Joined = 0;
    for (const size_t Place : Places) {
        size_t Prev = Place;
        while (Prev > 0 && Blank(Lines[Prev - 1]))
            --Prev;
        size_t Next = Place;
        while (Next < Lines.GetCount() && Blank(Lines[Next]))
            ++Next;
        if (Prev == 0 || Next == Lines.GetCount())
            continue;
        const bool Gap = Next > Prev;
        const bool RunsOn = Gap && RunsOnAcrossPageBreak(Lines.Lines(), Prev - 1, Next, Layout);
        if (!Gap && !ShowWrong)
            continue;
        Joined += RunsOn ? 1 : 0;
        std::printf("%s\n  | %s\n  | %s\n", !Gap ? "no blank line" : RunsOn ? "runs on" : "blank line kept",
                    Lines[Prev - 1].c_str(), Lines[Next].c_str());
    }
    std::printf("%zu of %zu joined\n", Joined, Places.size());
    return 0;
}

} // namespace

int main(int Argc, char** Argv)
{
    bool Check = false;
    std::vector<std::string> Files;
    for (int I = 1; I < Argc; ++I) {
        const std::string Arg = Argv[I];
        if (Arg == "--check")
            Check = true;
        else if (Arg == "--wrong")
            ShowWrong = true;
        else if (Arg == "--show" && I + 1 < Argc)
            return Show(Argv[++I]);
        else if (Arg == "--generated" && I + 1 < Argc) {
            // The generated document N laid out in pages.
            TGenerator Generator(static_cast<unsigned>(std::strtoul(Argv[++I], nullptr, 10)));
            for (const std::string& Line : LayOutInPages(Generator.Document(), 9999).Lines)
                std::printf("%s\n", Line.c_str());
            return 0;
        } else if (Arg == "--layout" && I + 1 < Argc) {
            TDocumentLines Lines;
            Lines.LoadFromFile(Argv[++I]);
            for (const std::string& Line : LayOutInPages(Lines.Lines(), RfcNumber(Argv[I])).Lines)
                std::printf("%s\n", Line.c_str());
            return 0;
        }
        else
            Files.push_back(Arg);
    }
    TFigures Samples;
    TFigures Generated;
    TFigures Named;
    try {
        if (Files.empty()) {
            for (const auto& Entry : std::filesystem::directory_iterator(LEXTANT_SAMPLE_RFCS))
                if (Entry.path().extension() == ".txt" && RfcNumber(Entry.path()) >= CFirstUnpaginated)
                    Files.push_back(Entry.path().string());
            std::sort(Files.begin(), Files.end());
            for (size_t D = 0; D < CGeneratedDocuments; ++D) {
                TGenerator Generator(static_cast<unsigned>(D + 1));
                Generated.Add(Measure("generated-" + std::to_string(D + 1), Generator.Document(),
                                      TTextEncoding::teAnsi, 9999));
            }
            for (const std::string& File : Files) {
                TDocumentLines Lines;
                Lines.LoadFromFile(File);
                if (!FormFeedLines(Lines.Lines()).empty())
                    continue;
                Samples.Add(Measure(std::filesystem::path(File).filename().string(), Lines.Lines(),
                                    Lines.GetEncoding(), RfcNumber(File)));
            }
        } else {
            for (const std::string& File : Files) {
                TDocumentLines Lines;
                Lines.LoadFromFile(File);
                Named.Add(Measure(std::filesystem::path(File).filename().string(), Lines.Lines(),
                                  Lines.GetEncoding(), RfcNumber(File)));
            }
        }
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "bench_page_joins: %s\n", Error.what());
        return 2;
    }
    TFigures All;
    if (Named.Files > 0) {
        Print("named files", Named);
        All = Named;
    } else {
        Print("sample RFCs", Samples);
        Print("generated documents", Generated);
        All.Add(Samples);
        All.Add(Generated);
        Print("all", All);
    }
    const double Breaks = All.Breaks > 0 ? static_cast<double>(All.Breaks) : 1.0;
    const bool Met = static_cast<double>(All.Right) >= CMinRight * Breaks &&
                     static_cast<double>(All.WrongJoins) <= CMaxWrongJoins * Breaks && All.LinesChanged == 0 &&
                     All.OtherGapsChanged == 0 &&
                     static_cast<double>(All.SameTrees) >= CMinSameTrees * static_cast<double>(All.Files);
    std::printf("goals (right >= 97%%, wrong joins <= 1%%, no line changed, trees same >= 99%%): %s\n",
                Met ? "met" : "missed");
    return Check && !Met ? 1 : 0;
}
