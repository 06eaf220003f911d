/*
 * Fills the owned and the view line lists from bytes and joins owned lines back into text. Loading
 * a file reads its bytes first and then takes the same path as loading from memory.
 */
#include "document/DocumentLines.h"

#include "platform/TextFiles.h"

void TDocumentLines::LoadFromFile(const std::string& FileName)
{
    LoadFromBytes(ReadFileBytes(FileName));
}

void TDocumentLines::LoadFromBytes(std::string_view Bytes)
{
    TTextFileLines File = ReadTextBytes(Bytes);
    FLines = std::move(File.Lines);
    FEncoding = File.Encoding;
    FLooksLikeText = File.LooksLikeText;
}

void TDocumentLineViews::LoadFromBytes(std::string_view Bytes)
{
    bool HighBytes = false;
    // Must run before the encoding is detected, because the split sets HighBytes, which the
    // detection takes as input.
    FText = SplitTextLineViews(Bytes, FLines, FWithoutNuls, &HighBytes);
    FEncoding = DetectTextEncoding(Bytes, HighBytes);
}

void TDocumentLines::Assign(std::vector<std::string> Lines, TTextEncoding Encoding)
{
    FLines = std::move(Lines);
    FEncoding = Encoding;
    FLooksLikeText = true;
}

void TDocumentLines::Delete(size_t Index)
{
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TDocumentLines::Clear()
{
    FLines.clear();
    FEncoding = TTextEncoding::teAnsi;
}

std::string TDocumentLines::GetText() const
{
    size_t Size = 0;
    // Two more bytes per line for CR LF, so one allocation suffices: "ab" and "" need 4 + 2 = 6.
    for (const std::string& Line : FLines)
        Size += Line.size() + 2;
    std::string Text;
    Text.reserve(Size);
    for (const std::string& Line : FLines) {
        Text += Line;
        Text += "\r\n";
    }
    return Text;
}
