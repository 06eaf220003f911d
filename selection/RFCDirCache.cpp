#include "selection/RFCDirCache.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/Streams.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirCatalogue.h"
#include "xml/BinXml.h"
#include "xml/XmlNameTables.h"
#include "xml/Variants.h"
#include "xml/XmlFiles.h"
#include "xml/XmlNodes.h"

namespace {

// Appends Text to the last entry of Catalogue as head lines: lines end at
// CR LF, LF or CR, and a trailing break adds no empty line.
void AddHeadLines(std::string_view Text, TRFCDirCatalogue& Catalogue)
{
    ForEachLine(Text, [&Catalogue](std::string_view Line) { Catalogue.AddHeadLine(Line); });
}

// Takes the entries of a binary cache as the library reads it, without
// building the document: each entry's text is kept in one buffer used again
// for the next, so a new program run takes from the system only the memory
// the catalogue keeps. Only the shape WriteRFCDirCache gives is taken: the
// document element's "file" children, each with a text value, no children
// and a text "name". Data of any other shape is marked (IsPlain false) and
// then read as a document, which gives the entries or the error.
class TCacheHandler final : public TBinXmlHandler {
public:
    TCacheHandler(const TXmlNameTable& Table, TRFCDirCatalogue& Catalogue)
        : FFileID(Table.FindNameID("file")), FNameID(Table.FindNameID("name")), FCatalogue(Catalogue)
    {
    }

    bool IsPlain() const { return FPlain && FHadRoot; }

    void StartElement(int32_t NameID, Variant Value) override
    {
        ++FDepth;
        if (FDepth == 1) {
            FInRoot = !FHadRoot;
            FHadRoot = true;
            return;
        }
        if (FDepth != 2 || !FInRoot || NameID != FFileID)
            return;
        FInFile = true;
        FName.reset();
        if (Value.VarType() != varString) {
            FPlain = false;
            return;
        }
        FValue = std::move(Value);
    }
    void StartInstruction(int32_t, std::string) override
    {
        ++FDepth;
        Child();
    }
    void Attribute(int32_t NameID, Variant Value) override
    {
        if (!FInFile || FDepth != 2 || NameID != FNameID || FName)
            return;
        if (Value.VarType() != varString)
            FPlain = false;
        else
            FName = Value.StringValue();
    }
    void Text(Variant) override { Child(); }
    void CDATASection(std::string) override { Child(); }
    void Comment(std::string) override { Child(); }
    void EndNode() override
    {
        if (FDepth == 2 && FInFile) {
            FInFile = false;
            if (!FName)
                FPlain = false;
            else if (FPlain)
                AddEntry();
        }
        if (--FDepth == 0)
            FInRoot = false;
    }

private:
    // A node inside a file element makes its text another one.
    void Child()
    {
        if (FInFile)
            FPlain = false;
    }
    void AddEntry()
    {
        FCatalogue.AddEntry(std::move(*FName));
        // The lines this program writes end in CR LF and are taken at
        // once; a text of another form is split line by line.
        if (!FCatalogue.AddCrLfHeadLines(FValue.StringValue()))
            AddHeadLines(FValue.StringValue(), FCatalogue);
    }

    const int32_t FFileID;
    const int32_t FNameID;
    TRFCDirCatalogue& FCatalogue;
    int FDepth = 0;
    bool FHadRoot = false;
    bool FInRoot = false;
    bool FInFile = false;
    bool FPlain = true;
    std::optional<std::string> FName;
    Variant FValue;
};

// True when the cache file holds the binary form: it is longer than the
// signature and starts with it, as the library's loading judges it.
bool StartsBinary(TStream& Stream)
{
    if (Stream.GetSize() <= static_cast<int64_t>(CBinXmlSignature.size()))
        return false;
    char Head[CBinXmlSignature.size()];
    Stream.ReadBuffer(Head, sizeof Head);
    return std::memcmp(Head, CBinXmlSignature.data(), sizeof Head) == 0;
}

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
    return Directory + "/" + CRFCDirCacheFileName;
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
    return Base + "/" + Name + "." + CRFCDirCacheFileName;
}

bool IsRFCDirCacheLink(const std::string& Directory)
{
    struct stat St;
    return ::lstat(FolderRFCDirCachePath(Directory).c_str(), &St) == 0 && S_ISLNK(St.st_mode);
}

std::string FindRFCDirCacheToRead(const std::string& Directory)
{
    // A link at the directory's place is somebody's file, not this cache.
    const std::string Folder = IsRFCDirCacheLink(Directory) ? std::string() : FolderRFCDirCachePath(Directory);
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

namespace {

// True when a regular file at Path is no title cache (an XML document
// without a document element): somebody's file, never to be replaced. A
// binary file is one of the caches this program writes.
bool HoldsForeignFile(const std::string& Path)
{
    struct stat St;
    if (::lstat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
        return false;
    try {
        TFileStream Stream(Path, TFileMode::fmOpenReadRegular);
        if (StartsBinary(Stream))
            return false;
        TRFCDirCatalogue Scratch;
        ReadRFCDirCache(Path, Scratch);
        return false;
    } catch (const ERFCDirCacheError&) {
        return true;
    } catch (const Exception&) {
        return false; // a damaged cache: replaced by a whole one
    }
}

// How many bytes TWriteBehindXmlWriter gives the stream at a time.
constexpr size_t CWriteBehindBytes = size_t(1) << 20;

// A binary writer whose full buffer is given to the stream by a thread of
// its own while the next one is filled: the system's work of taking the
// bytes into the file (a quarter of a large first scan) is then done beside
// the making of the next ones. Complete only after Finish; without a thread
// it writes each full buffer itself.
class TWriteBehindXmlWriter final : public TBinXmlWriter {
public:
    TWriteBehindXmlWriter(TStream& Stream, size_t Capacity)
        : TBinXmlWriter(0, Capacity), FStream(Stream), FOther(new char[Capacity])
    {
        WriteHeader();
        try {
            FThread = std::thread([this] { Serve(); });
        } catch (const std::system_error&) {
            // Written on the calling thread.
        }
    }
    ~TWriteBehindXmlWriter() override { Stop(); }

    // Writes out the rest and waits for it; throws EWriteError "Stream write
    // error" (as TStream::WriteBuffer does) when a write fell short.
    void Finish()
    {
        HandOver();
        Stop();
        // The thread has ended: FFailed is this thread's again.
        if (FFailed)
            throw EWriteError("Stream write error");
    }

protected:
    void WriteSpilled(const void* Bytes, size_t Count) override
    {
        const char* From = static_cast<const char*>(Bytes);
        for (;;) {
            const size_t Part = std::min(Count, static_cast<size_t>(FEnd - FPos));
            std::memcpy(FPos, From, Part);
            FPos += Part;
            From += Part;
            Count -= Part;
            if (Count == 0)
                return;
            HandOver();
        }
    }

private:
    // Gives the filled part of the buffer to the thread, once it has written
    // the last one, and goes on in that other buffer.
    void HandOver()
    {
        char* const Full = FStart;
        const size_t Size = static_cast<size_t>(FPos - FStart);
        bool Failed = false;
        if (!FThread.joinable()) {
            if (!FFailed && FStream.Write(Full, Size) != Size)
                FFailed = true;
            Failed = FFailed;
        } else {
            std::unique_lock<std::mutex> Lock(FMutex);
            FWritten.wait(Lock, [this] { return FPending == nullptr; });
            Failed = FFailed;
            if (!Failed) {
                FPending = Full;
                FPendingSize = Size;
                FReady.notify_one();
            }
        }
        if (Failed)
            throw EWriteError("Stream write error");
        char* const Next = Full == FBuffer.get() ? FOther.get() : FBuffer.get();
        FEnd = Next + (FEnd - FStart);
        FStart = FPos = Next;
    }

    void Serve()
    {
        std::unique_lock<std::mutex> Lock(FMutex);
        for (;;) {
            FReady.wait(Lock, [this] { return FPending != nullptr || FStopping; });
            if (FPending == nullptr)
                return;
            const char* const Bytes = FPending;
            const size_t Size = FPendingSize;
            Lock.unlock();
            bool Short = true;
            try {
                Short = FStream.Write(Bytes, Size) != Size;
            } catch (...) {
                // Reported as a write that fell short.
            }
            Lock.lock();
            if (Short)
                FFailed = true;
            FPending = nullptr;
            FWritten.notify_one();
        }
    }

    // Lets the thread write what it was given and end.
    void Stop()
    {
        if (!FThread.joinable())
            return;
        {
            const std::lock_guard<std::mutex> Lock(FMutex);
            FStopping = true;
        }
        FReady.notify_one();
        FThread.join();
    }

    TStream& FStream;
    std::unique_ptr<char[]> FOther;
    std::mutex FMutex;
    std::condition_variable FReady;
    std::condition_variable FWritten;
    const char* FPending = nullptr; // under FMutex
    size_t FPendingSize = 0;
    bool FStopping = false;
    bool FFailed = false; // under FMutex once the thread runs
    std::thread FThread;
};

// The head lines of entry I as the cache file holds them, in Text: the
// catalogue's lines end in LF, the file's in CR LF.
void HeadTextOfFile(const TRFCDirCatalogue& Catalogue, size_t I, std::string& Text)
{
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
}

} // namespace

std::string SaveRFCDirCache(const std::string& Directory, const TRFCDirCatalogue& Catalogue, bool UseFolder)
{
    const std::string Folder = FolderRFCDirCachePath(Directory);
    const std::string User = UserRFCDirCachePath(Directory);
    const auto WriteUser = [&] {
        std::error_code Ignored;
        std::filesystem::create_directories(std::filesystem::path(User).parent_path(), Ignored);
        WriteRFCDirCache(User, Catalogue);
        return User;
    };
    // Never written through a link, nor over a file that is no cache: it
    // may be another user's.
    if (UseFolder && HoldsForeignFile(Folder))
        UseFolder = false;
    if (!UseFolder || IsRFCDirCacheLink(Directory)) {
        if (User.empty())
            throw EFCreateError("Cannot create file \"" + PathToAnsi(Folder) + "\". " +
                                (UseFolder ? "It is a symbolic link" : "It is no title cache") +
                                ", and there is no user cache directory");
        return WriteUser();
    }
    try {
        // A FIFO, device or socket standing at the cache's place is never
        // replaced (a directory there fails the write by itself).
        struct stat St;
        if (::stat(Folder.c_str(), &St) == 0 && !S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode))
            throw EFCreateError("Cannot create file \"" + Folder + "\". Not a regular file");
        WriteRFCDirCache(Folder, Catalogue);
        return Folder;
    } catch (const Exception&) {
        if (User.empty())
            throw;
        try {
            return WriteUser();
        } catch (const Exception&) {
            // The error of the directory's own place is the one reported.
        }
        throw;
    }
}

void ReadRFCDirCache(const std::string& CachePath, TRFCDirCatalogue& Catalogue)
{
    // The file is opened once: a cache of another shape is read again from
    // its start as a document. A binary one is read by the library's reader
    // either way, so a damaged one fails with the same error.
    // Opened without blocking: a FIFO standing at the cache's place never holds up the program.
    TFileStream Stream(CachePath, TFileMode::fmOpenReadRegular);
    // The head lines take up most of the file, and room reserved but not
    // used costs no memory that is touched.
    const int64_t Size = Stream.GetSize();
    const std::unique_ptr<TRoomPages> Pages =
        Catalogue.ReserveAndPrepare(Size > 0 ? static_cast<size_t>(Size) : size_t(0));
    const size_t Before = Catalogue.GetCount();
    if (StartsBinary(Stream)) {
        TStmXmlReader Reader(Stream, CBinXmlBlockSize);
        const IXmlNameTable Table = CreateNameTable(CDefaultNameTableBuckets);
        Reader.ReadNameTable(*Table);
        TCacheHandler Handler(*Table, Catalogue);
        Reader.ReadNodeBody(Handler, *Table);
        if (Handler.IsPlain())
            return;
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
    // The file is the binary form of a document "RFCCache" with one "file"
    // element per entry, its text the entry's lines each ended by CR LF and
    // its attribute "name". It is written record by record instead of
    // building that document: a document with the root alone (and the two
    // names registered in the order the whole one registers them) gives the
    // header, the name table and the records up to the root's child count,
    // its last byte; the entries' records follow it.
    const IXmlDocument Document = CreateXmlDocument("RFCCache");
    const IXmlElement Root = Document->GetDocumentElement();
    if (Catalogue.GetCount() != 0) {
        const IXmlElement Probe = Root->AppendElement("file");
        Probe->SetAttribute("name", std::string());
        Root->RemoveChild(Probe);
    }
    const IXmlNameTable Table = Document->GetNameTable();
    const int32_t FileID = Table->FindNameID("file");
    const int32_t NameID = Table->FindNameID("name");
    TStrXmlWriter Head(0);
    Head.WriteNameTable(*Table);
    Head.WriteNodeBody(*Document);
    Head.Flush();
    const std::string& Start = Head.Result();
    // A link another user plants at the folder's place after the check above
    // is never written through.
    SaveFileReplacing(CachePath, [&](TStream& Stream) {
        TWriteBehindXmlWriter Writer(Stream, CWriteBehindBytes);
        // Without the header the constructor wrote, and without the root's
        // child count (0, one byte).
        Writer.WriteBytes(Start.data() + CBinXmlHeaderSize, Start.size() - CBinXmlHeaderSize - 1);
        Writer.WriteCount(Catalogue.GetCount());
        for (size_t I = 0; I < Catalogue.GetCount(); ++I) {
            Writer.WriteByte(ntElement);
            Writer.WritePacked(FileID);
            Writer.WritePacked(varString);
            // The text as HeadTextOfFile gives it, written line by line
            // straight into the writer's buffer: each LF becomes CR LF.
            const std::string_view Lines = Catalogue.GetHeadText(I);
            Writer.WriteCount(Lines.size() + Catalogue.GetHeadLineCount(I));
            size_t Start = 0;
            while (Start < Lines.size()) {
                const size_t End = Lines.find('\n', Start);
                Writer.WriteBytes(Lines.data() + Start, End - Start);
                Writer.WriteBytes("\r\n", 2);
                Start = End + 1;
            }
            Writer.WritePacked(1);
            Writer.WritePacked(NameID);
            Writer.WritePacked(varString);
            Writer.WriteAnsi(Catalogue.GetFileName(I));
            Writer.WritePacked(0);
        }
        Writer.Finish();
    }, TSaveLinks::slRefuse);
}

// The cache file as a whole document would be saved; kept to show that the
// record by record writing gives the same bytes.
void WriteRFCDirCacheAsDocument(const std::string& CachePath, const TRFCDirCatalogue& Catalogue)
{
    const IXmlDocument Document = CreateXmlDocument("RFCCache");
    const IXmlElement Root = Document->GetDocumentElement();
    std::string Text;
    for (size_t I = 0; I < Catalogue.GetCount(); ++I) {
        const IXmlElement File = Root->AppendElement("file");
        File->SetAttribute("name", Catalogue.GetFileName(I));
        HeadTextOfFile(Catalogue, I, Text);
        File->SetText(Text);
    }
    Document->SaveBinary(CachePath, 0);
}
