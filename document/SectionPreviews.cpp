/*
 * Finds the heading of a numbered section in raw document text and returns it with the first
 * indented lines of its body. The bytes are split and scanned for the first line that passes the
 * heading test, then a short window from there is copied, normalised and cut to the requested
 * length. With no match the result carries the encoding alone and Found stays false.
 */
#include "document/SectionPreviews.h"

#include <cctype>

#include "document/Normalisation.h"
#include "platform/TextFiles.h"

namespace {

// The lines after a heading that are cleaned of page furniture: enough for
// the preview across a page break and its footer and header.
constexpr size_t CWindowLines = 80;

bool IsBlank(std::string_view Line)
{
    return Line.find_first_not_of(" \t\f") == std::string_view::npos;
}

bool StartsWith(std::string_view Text, std::string_view Prefix)
{
    return Text.substr(0, Prefix.size()) == Prefix;
}

} // namespace

bool IsSectionHeadingLine(std::string_view Line, std::string_view Path)
{
    if (Path.empty() || Line.empty() || Line.front() == ' ' || Line.front() == '\t')
        return false;
    const bool Lettered = std::isalpha(static_cast<unsigned char>(Path.front())) != 0;
    if (Lettered && StartsWith(Line, "Appendix "))
        Line.remove_prefix(9);
    else if (Lettered && Path.find('.') == std::string_view::npos)
        return false; // "A" alone is no heading without the word Appendix
    if (!StartsWith(Line, Path))
        return false;
    std::string_view Rest = Line.substr(Path.size());
    // For path "6.1" the line "6.10 Title" leaves "0 Title", and "6.1.2 Title" leaves "2 Title"
    // once the period is gone, so both fail the test for a blank below.
    if (StartsWith(Rest, "."))
        Rest.remove_prefix(1);
    // The number ends here: a blank and a title must follow.
    if (Rest.empty() || (Rest.front() != ' ' && Rest.front() != '\t'))
        return false;
    const size_t Title = Rest.find_first_not_of(" \t");
    if (Title == std::string_view::npos)
        return false;
    return Rest.find("...") == std::string_view::npos && Rest.find(". . .") == std::string_view::npos;
}

std::vector<std::string> LinesAfter(const std::vector<std::string>& Lines, size_t First, size_t MaxLines)
{
    std::vector<std::string> Taken;
    size_t I = First + 1;
    while (I < Lines.size() && IsBlank(Lines[I]))
        ++I;
    for (; I < Lines.size(); ++I) {
        const std::string& Line = Lines[I];
        if (IsBlank(Line)) {
            if (Taken.size() >= MaxLines)
                break;
            if (!Taken.empty() && !Taken.back().empty())
                Taken.emplace_back();
            continue;
        }
        if (Line.front() != ' ' && Line.front() != '\t')
            break;
        if (Taken.size() >= MaxLines)
            break;
        Taken.push_back(Line);
    }
    // Empty separators count towards MaxLines: with 6, five lines of text and a separator fill it,
    // the next text line ends the loop, and the separator is dropped here, leaving five.
    while (!Taken.empty() && Taken.back().empty())
        Taken.pop_back();
    return Taken;
}

TSectionPreview PreviewSectionOfBytes(std::string_view Bytes, std::string_view Path, size_t MaxLines)
{
    TSectionPreview Preview;
    TDocumentLineViews Views;
    Views.LoadFromBytes(Bytes);
    Preview.Encoding = Views.GetEncoding();
    std::vector<std::string_view>& Lines = Views.Lines();
    size_t Heading = 0;
    while (Heading < Lines.size() && !IsSectionHeadingLine(Lines[Heading], Path))
        ++Heading;
    if (Heading == Lines.size())
        return Preview;
    // Only the lines after the heading are cleaned, as the viewer cleans them.
    std::vector<std::string> Window;
    for (size_t I = Heading; I < Lines.size() && I < Heading + CWindowLines; ++I)
        Window.emplace_back(Lines[I]);
    TDocumentLines Shown;
    Shown.Assign(std::move(Window), Preview.Encoding);
    NormaliseDocument(Shown);
    Preview.Found = true;
    // Cleaning may leave no lines; the raw heading line then stands in.
    Preview.Heading = Shown.IsEmpty() ? std::string(Lines[Heading]) : Shown[0];
    Preview.Lines = LinesAfter(Shown.Lines(), 0, MaxLines);
    return Preview;
}

TSectionPreview PreviewSectionOfFile(const std::string& FileName, std::string_view Path, size_t MaxLines)
{
    // The bytes are a temporary that lives until the call returns; the preview owns its strings,
    // so it may outlive them.
    return PreviewSectionOfBytes(ReadFileBytes(FileName), Path, MaxLines);
}
