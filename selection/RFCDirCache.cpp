#include "selection/RFCDirCache.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Streams.h"
#include "selection/RFCDirCatalogue.h"
#include "xml/BinXml.h"
#include "xml/XmlNameTables.h"
#include "xml/XmlNodes.h"

namespace {

// The first Byte in [Begin, End), or End.
const char* FindByte(const char* Begin, const char* End, char Byte)
{
    const void* Found = std::memchr(Begin, Byte, static_cast<size_t>(End - Begin));
    return Found ? static_cast<const char*>(Found) : End;
}

// Appends Text to the last entry of Catalogue as head lines: lines end at
// CR LF, LF or CR, and a trailing break adds no empty line.
void AddHeadLines(std::string_view Text, TRFCDirCatalogue& Catalogue)
{
    // The two breaks are looked for separately: a search for either of two
    // bytes goes byte by byte.
    const char* Start = Text.data();
    const char* const End = Start + Text.size();
    const char* NextCr = FindByte(Start, End, '\r');
    const char* NextLf = FindByte(Start, End, '\n');
    while (Start < End) {
        const char* Break = std::min(NextCr, NextLf);
        Catalogue.AddHeadLine(std::string_view(Start, static_cast<size_t>(Break - Start)));
        if (Break == End)
            break;
        Start = Break + 1;
        if (*Break == '\r' && Start < End && *Start == '\n')
            ++Start;
        if (NextCr < Start)
            NextCr = FindByte(Start, End, '\r');
        if (NextLf < Start)
            NextLf = FindByte(Start, End, '\n');
    }
}

// Bytes of the smallest node record and of the smallest attribute record of
// the binary form, as its reader checks counts against the data left.
constexpr uint64_t CMinRecordBytes = 2;
constexpr uint64_t CMinAttributeBytes = 2;

// Reads a binary cache of the shape WriteRFCDirCache gives it straight into
// Catalogue, without building the document: each entry's text is read into
// one buffer used again for the next, so a new program run takes from the
// system only the memory the catalogue keeps. The bytes are read and checked
// as the library's reader does. Returns false, or throws, for data of any
// other shape (another options word, at the top nodes other than
// instructions such as the declaration and one element, inside that element
// anything but elements with a text value and no children, a "file" element
// without a text "name"); the caller
// then reads the file as a document, which gives the entries or the error.
bool ReadWrittenCache(TStream& Stream, TRFCDirCatalogue& Catalogue)
{
    TStmXmlReader Reader(Stream, BinXmlBlockSize);
    if (Reader.Options() != 0)
        return false;
    const IXmlNameTable Table = CreateNameTable(DefaultNameTableBuckets);
    Reader.ReadNameTable(*Table);
    const int32_t NameCount = Table->GetNameCount();
    const int32_t FileID = Table->FindNameID("file");
    const int32_t NameID = Table->FindNameID("name");
    // Bytes that the records not yet begun in the open lists need at least.
    uint64_t Owed = 0;
    auto ReadNameID = [&] {
        const int32_t ID = Reader.ReadPacked();
        return ID >= 0 && ID < NameCount ? ID : -1;
    };
    // Reads the attributes of a node; Name gets the first "name" attribute
    // when Name is given. False when the data is of another shape.
    auto ReadAttributes = [&](std::optional<std::string>* Name) {
        const int32_t Count = Reader.ReadCount(CMinAttributeBytes, Owed);
        for (int32_t I = 0; I < Count; ++I) {
            const int32_t ID = ReadNameID();
            if (ID < 0)
                return false;
            const Variant Value = Reader.ReadNewValue();
            if (Name != nullptr && ID == NameID && !*Name) {
                if (Value.VarType() != varString)
                    return false;
                *Name = Value.StringValue();
            }
        }
        return true;
    };
    if (!ReadAttributes(nullptr))
        return false;
    int32_t Left = Reader.ReadCount(CMinRecordBytes, Owed);
    Owed += static_cast<uint64_t>(Left) * CMinRecordBytes;
    bool HadRoot = false;
    std::string Text;
    for (; Left > 0; --Left) {
        Owed -= CMinRecordBytes;
        const uint8_t Type = Reader.ReadByte();
        if (Type == ntProcessingInstruction) {
            if (ReadNameID() < 0)
                return false;
            Reader.ReadNodeString();
            if (!ReadAttributes(nullptr) || Reader.ReadCount(CMinRecordBytes, Owed) != 0)
                return false;
            continue;
        }
        if (Type != ntElement || HadRoot || ReadNameID() < 0)
            return false;
        HadRoot = true;
        Reader.ReadNewValue();
        if (!ReadAttributes(nullptr))
            return false;
        int32_t Files = Reader.ReadCount(CMinRecordBytes, Owed);
        Owed += static_cast<uint64_t>(Files) * CMinRecordBytes;
        for (; Files > 0; --Files) {
            Owed -= CMinRecordBytes;
            if (Reader.ReadByte() != ntElement)
                return false;
            const int32_t ElementID = ReadNameID();
            if (ElementID < 0 || Reader.ReadPacked() != varString)
                return false;
            const size_t Length = static_cast<size_t>(Reader.ReadCount(1));
            Text.resize(Length);
            Reader.ReadBytes(Text.data(), Length);
            std::optional<std::string> Name;
            if (!ReadAttributes(&Name) || Reader.ReadCount(CMinRecordBytes, Owed) != 0)
                return false;
            if (ElementID != FileID)
                continue;
            if (!Name)
                return false;
            Catalogue.AddEntry(std::move(*Name));
            AddHeadLines(Text, Catalogue);
        }
    }
    return HadRoot;
}

// True when the cache file holds the binary form: it is longer than the
// signature and starts with it, as the library's loading judges it.
bool StartsBinary(TStream& Stream)
{
    if (Stream.GetSize() <= static_cast<int64_t>(BinXmlSignature.size()))
        return false;
    char Head[BinXmlSignature.size()];
    Stream.ReadBuffer(Head, sizeof Head);
    return std::memcmp(Head, BinXmlSignature.data(), sizeof Head) == 0;
}

// A regular file opened for reading without blocking (a FIFO standing at
// the cache's place never holds up the program).
class TRegularFileStream final : public TStream {
public:
    explicit TRegularFileStream(const std::string& FileName)
    {
        FHandle = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat St;
        int Error = FHandle < 0 ? errno : 0;
        if (Error == 0 && ::fstat(FHandle, &St) != 0)
            Error = errno;
        if (Error == 0 && !S_ISREG(St.st_mode))
            Error = S_ISDIR(St.st_mode) ? EISDIR : EINVAL;
        if (Error != 0) {
            if (FHandle >= 0)
                ::close(FHandle);
            throw EFOpenError("Cannot open file \"" + FileName + "\". " +
                              (Error == EINVAL ? std::string("Not a regular file") : std::string(std::strerror(Error))));
        }
    }
    ~TRegularFileStream() override { ::close(FHandle); }

    size_t Read(void* Buffer, size_t Count) override { return ReadHandle(FHandle, Buffer, Count); }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return SeekHandle(FHandle, Offset, Origin); }

private:
    int FHandle = -1;
};

// Modification time of Path when it is a regular file (links followed).
std::optional<struct timespec> RegularFileTime(const std::string& Path)
{
    struct stat St;
    if (Path.empty() || ::stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
        return std::nullopt;
    return St.st_mtim;
}

// The user's cache directory for the program, or empty.
std::string UserCacheDirectory()
{
    const char* Xdg = std::getenv("XDG_CACHE_HOME");
    if (Xdg != nullptr && Xdg[0] == '/')
        return std::string(Xdg) + "/lextant";
    const char* Home = std::getenv("HOME");
    if (Home != nullptr && Home[0] == '/')
        return std::string(Home) + "/.cache/lextant";
    return std::string();
}

// The longest escaped path kept whole in a file name (with the cache's
// name after it well below the common 255-byte limit).
constexpr size_t CMaxEscapedBytes = 200;

// 64-bit FNV-1a hash of Text.
uint64_t HashOf(std::string_view Text)
{
    uint64_t Hash = 14695981039346656037ull;
    for (const char C : Text) {
        Hash ^= static_cast<unsigned char>(C);
        Hash *= 1099511628211ull;
    }
    return Hash;
}

} // namespace

std::string FolderRFCDirCachePath(const std::string& Directory)
{
    return Directory + "/" + RFCDirCacheFileName;
}

std::string UserRFCDirCachePath(const std::string& Directory)
{
    const std::string Base = UserCacheDirectory();
    char Resolved[PATH_MAX];
    if (Base.empty() || Directory.empty() || ::realpath(Directory.c_str(), Resolved) == nullptr)
        return std::string();
    static const char CHex[] = "0123456789ABCDEF";
    std::string Name;
    for (const char* P = Resolved; *P != 0; ++P) {
        const unsigned char C = static_cast<unsigned char>(*P);
        if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '.' || C == '_' ||
            C == '-') {
            Name.push_back(static_cast<char>(C));
        } else {
            Name.push_back('%');
            Name.push_back(CHex[C >> 4]);
            Name.push_back(CHex[C & 15]);
        }
    }
    if (Name.size() > CMaxEscapedBytes) {
        const uint64_t Hash = HashOf(Resolved);
        std::string Tail = "~";
        for (int Shift = 60; Shift >= 0; Shift -= 4)
            Tail.push_back(CHex[(Hash >> Shift) & 15]);
        // An escaped name never holds '~', so a shortened one never equals a
        // whole one.
        Name = Name.substr(0, CMaxEscapedBytes - Tail.size()) + Tail;
    }
    return Base + "/" + Name + "." + RFCDirCacheFileName;
}

std::string FindRFCDirCacheToRead(const std::string& Directory)
{
    const std::string Folder = FolderRFCDirCachePath(Directory);
    const std::string User = UserRFCDirCachePath(Directory);
    const std::optional<struct timespec> FolderTime = RegularFileTime(Folder);
    const std::optional<struct timespec> UserTime = RegularFileTime(User);
    if (!UserTime)
        return FolderTime ? Folder : std::string();
    if (!FolderTime)
        return User;
    const bool UserNewer = UserTime->tv_sec != FolderTime->tv_sec ? UserTime->tv_sec > FolderTime->tv_sec
                                                                  : UserTime->tv_nsec > FolderTime->tv_nsec;
    return UserNewer ? User : Folder;
}

void SaveRFCDirCache(const std::string& Directory, const TRFCDirCatalogue& Catalogue)
{
    const std::string Folder = FolderRFCDirCachePath(Directory);
    try {
        // A FIFO, device or socket standing at the cache's place is never
        // replaced (a directory there fails the write by itself).
        struct stat St;
        if (::stat(Folder.c_str(), &St) == 0 && !S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode))
            throw EFCreateError("Cannot create file \"" + Folder + "\". Not a regular file");
        WriteRFCDirCache(Folder, Catalogue);
        return;
    } catch (const Exception&) {
        const std::string User = UserRFCDirCachePath(Directory);
        if (User.empty())
            throw;
        std::error_code Ignored;
        std::filesystem::create_directories(std::filesystem::path(User).parent_path(), Ignored);
        bool Written = false;
        try {
            WriteRFCDirCache(User, Catalogue);
            Written = true;
        } catch (const Exception&) {
            // The error of the directory's own place is the one reported.
        }
        if (!Written)
            throw;
    }
}

void ReadRFCDirCache(const std::string& CachePath, TRFCDirCatalogue& Catalogue)
{
    // The file is opened once: a cache of another shape is read again from
    // its start as a document.
    TRegularFileStream Stream(CachePath);
    // The head lines take up most of the file, and room reserved but not
    // used costs no memory that is touched.
    const int64_t Size = Stream.GetSize();
    if (Size > 0)
        Catalogue.Reserve(static_cast<size_t>(Size));
    const size_t Before = Catalogue.GetCount();
    try {
        if (StartsBinary(Stream) && ReadWrittenCache(Stream, Catalogue))
            return;
    } catch (...) {
        // Read as a document below, which reports the error.
    }
    Catalogue.Truncate(Before);
    Stream.SetPosition(0);
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(Stream);
    const IXmlElement Root = Document->GetDocumentElement();
    if (!Root)
        throw ERFCDirCacheError("Cache file \"" + PathToAnsi(CachePath) + "\" has no document element");
    const IXmlNodeList Files = Root->SelectNodes("file");
    for (int32_t I = 0; I < Files->GetCount(); ++I) {
        const IXmlNode File = Files->GetItem(I);
        const std::string Text = File->GetText();
        Catalogue.AddEntry(File->GetRequiredAttribute("name"));
        AddHeadLines(Text, Catalogue);
    }
}

void WriteRFCDirCache(const std::string& CachePath, const TRFCDirCatalogue& Catalogue)
{
    const IXmlDocument Document = CreateXmlDocument("RFCCache");
    const IXmlElement Root = Document->GetDocumentElement();
    std::string Text;
    for (size_t I = 0; I < Catalogue.GetCount(); ++I) {
        const IXmlElement File = Root->AppendElement("file");
        File->SetAttribute("name", Catalogue.GetFileName(I));
        // The entry's lines each end in LF; the file has CR LF.
        const std::string_view Lines = Catalogue.GetHeadText(I);
        Text.clear();
        Text.reserve(Lines.size() + Catalogue.GetHeadLineCount(I));
        size_t Start = 0;
        while (Start < Lines.size()) {
            const size_t End = Lines.find('\n', Start);
            Text.append(Lines, Start, End - Start);
            Text.append("\r\n", 2);
            Start = End + 1;
        }
        File->SetText(Text);
    }
    Document->SaveBinary(CachePath, 0);
}
