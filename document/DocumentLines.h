// The document line list: the lines of an open RFC text file, indexed from 0,
// and the encoding its bytes are shown in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

// True for a line of length zero (a line of spaces or a form feed is not blank).
inline bool IsBlankLine(std::string_view Line) { return Line.empty(); }

class TDocumentLines final {
public:
    TDocumentLines() = default;
    TDocumentLines(const TDocumentLines&) = delete;
    TDocumentLines& operator=(const TDocumentLines&) = delete;

    // Replaces the list by the lines of a text file and decides its encoding;
    // throws EFOpenError or EReadError and leaves the list unchanged on failure.
    void LoadFromFile(const std::string& FileName);
    // Replaces the list by the lines of Bytes, read by the same rules as a file.
    void LoadFromBytes(std::string_view Bytes);
    // Replaces the list by the given lines and encoding (taken as they are).
    void Assign(std::vector<std::string> Lines, TTextEncoding Encoding = TTextEncoding::teAnsi);

    size_t GetCount() const { return FLines.size(); }
    bool IsEmpty() const { return FLines.empty(); }
    // The line at Index (0 <= Index < GetCount()).
    const std::string& operator[](size_t Index) const { return FLines[Index]; }
    const std::vector<std::string>& Lines() const { return FLines; }
    // The lines for operations that edit the list in place.
    std::vector<std::string>& Lines() { return FLines; }

    // The encoding decided when the lines were read: UTF-8 or Windows-1251.
    TTextEncoding GetEncoding() const { return FEncoding; }
    // False when the bytes read were rather binary data than text (LooksLikeText); true after Assign.
    bool LooksLikeText() const { return FLooksLikeText; }

    void Add(std::string Line) { FLines.push_back(std::move(Line)); }
    // Deletes the line at Index; the following lines move up by one.
    void Delete(size_t Index);
    void Clear();

    // All lines in order, each followed by CR LF (the last one too); empty for an empty list.
    std::string GetText() const;

private:
    std::vector<std::string> FLines;
    TTextEncoding FEncoding = TTextEncoding::teAnsi;
    bool FLooksLikeText = true;
};

// The lines of a document read from bytes as TDocumentLines reads them, held
// as views instead of copies: for passes over a document that keep none of
// its lines (the directory search). The views point into the bytes loaded,
// or into a text of the object's own when the bytes hold NUL bytes (Text());
// they stay valid while those bytes live and until the next load. The
// normalisation works on both kinds of line list (document/Normalisation.h).
class TDocumentLineViews final {
public:
    TDocumentLineViews() = default;
    TDocumentLineViews(const TDocumentLineViews&) = delete;
    TDocumentLineViews& operator=(const TDocumentLineViews&) = delete;

    // Replaces the list by the lines of Bytes and decides their encoding, by
    // the rules of TDocumentLines::LoadFromBytes (whether the bytes look
    // like text is not decided).
    void LoadFromBytes(std::string_view Bytes);

    size_t GetCount() const { return FLines.size(); }
    std::string_view operator[](size_t Index) const { return FLines[Index]; }
    const std::vector<std::string_view>& Lines() const { return FLines; }
    // The lines for operations that edit the list in place.
    std::vector<std::string_view>& Lines() { return FLines; }
    // The text every line is a view of, in order: the bytes loaded (without a
    // byte-order mark), or their copy without NUL bytes.
    std::string_view Text() const { return FText; }

    TTextEncoding GetEncoding() const { return FEncoding; }

private:
    std::vector<std::string_view> FLines;
    std::string FWithoutNuls;
    std::string_view FText;
    TTextEncoding FEncoding = TTextEncoding::teAnsi;
};
