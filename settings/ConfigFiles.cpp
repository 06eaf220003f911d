#include "settings/ConfigFiles.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/QtText.h"
#include "platform/Streams.h"

namespace {

IXmlDocument NewConfigDocument(std::string_view RootName)
{
    return CreateXmlDocument(RootName, "1.0", "windows-1251");
}

// The directory part of Path ("." for a bare name).
std::filesystem::path DirectoryOf(const std::string& Path)
{
    const std::filesystem::path Directory = std::filesystem::path(Path).parent_path();
    return Directory.empty() ? std::filesystem::path(".") : Directory;
}

} // namespace

std::string ChooseConfigPath(const std::string& ProgramFile, const std::string& ConfigDirectory)
{
    const std::filesystem::path Beside = std::filesystem::path(ProgramFile).replace_extension(".config");
    if (!ProgramFile.empty() && IsNonDirectory(Beside.string()))
        return Beside.string();
    std::string Result = ConfigDirectory;
    if (!Result.empty() && Result.back() != '/')
        Result += '/';
    Result += CConfigFileName;
    return Result;
}

std::string DefaultConfigPath()
{
    return ChooseConfigPath(QStringToPath(QCoreApplication::applicationFilePath()),
                            QStringToPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
}

bool ConfigFileExists(const std::string& Path)
{
    return IsNonDirectory(Path);
}

std::optional<TConfigFileStamp> ConfigFileStamp(const std::string& Path)
{
    struct stat St;
    if (Path.empty() || ::stat(Path.c_str(), &St) != 0)
        return std::nullopt;
    return TConfigFileStamp{static_cast<uint64_t>(St.st_dev), static_cast<uint64_t>(St.st_ino),
                            static_cast<int64_t>(St.st_size),
                            static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec};
}

TConfigFileLock::TConfigFileLock(const std::string& Path)
{
    if (Path.empty())
        return;
    const std::filesystem::path Directory = DirectoryOf(Path);
    std::error_code Ignored;
    std::filesystem::create_directories(Directory, Ignored);
    FHandle = ::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FHandle < 0)
        return;
    // A holder that does not let go (a stopped process) must not keep this
    // one from closing: after the wait the save goes on unlocked.
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(CConfigLockWaitMs);
    while (::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= End) {
            ::close(FHandle);
            FHandle = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TConfigFileLock::~TConfigFileLock()
{
    if (FHandle >= 0)
        ::close(FHandle); // also lets go of the lock
}

IXmlDocument LoadConfigDocument(const std::string& Path)
{
    IXmlDocument Document = NewConfigDocument({});
    struct stat St;
    if (!Path.empty() && ::stat(Path.c_str(), &St) == 0 && !S_ISDIR(St.st_mode)) {
        const std::string CannotLoad = "Cannot load configuration file \"" + PathToAnsi(Path) + "\". ";
        const std::string TooLarge = "The file is larger than " + std::to_string(CConfigFileMaxBytes) + " bytes.";
        if (S_ISREG(St.st_mode)) {
            if (St.st_size > static_cast<int64_t>(CConfigFileMaxBytes))
                throw EConfigError(CannotLoad + TooLarge);
        } else if (!S_ISCHR(St.st_mode)) {
            // A pipe or a socket may never end nor give anything.
            throw EConfigError(CannotLoad + "It is no regular file.");
        }
        try {
            if (S_ISREG(St.st_mode)) {
                Document->Load(Path);
            } else {
                // A device such as /dev/null (empty) or /dev/zero (endless):
                // read with a bound.
                TFileStream File(Path, TFileMode::fmOpenRead);
                std::string Text;
                std::vector<char> Block(64 * 1024);
                while (const size_t Count = File.Read(Block.data(), Block.size())) {
                    Text.append(Block.data(), Count);
                    if (Text.size() > CConfigFileMaxBytes)
                        throw EConfigError(CannotLoad + TooLarge);
                }
                if (!Text.empty())
                    Document->LoadXml(Text);
            }
        } catch (const EConfigError&) {
            throw;
        } catch (const EFOpenError&) {
            throw; // already names the file
        } catch (const Exception& Error) {
            throw EConfigError(CannotLoad + Error.Message());
        }
    }
    if (!Document->GetDocumentElement())
        Document = NewConfigDocument(CConfigRootName);
    return Document;
}

void RemoveChildElements(const IXmlNode& Parent, std::string_view Name)
{
    const TXmlNodeList* Children = Parent->GetExistingChildList();
    if (Children == nullptr)
        return;
    // Removing the elements one by one would search for each and shift the
    // rest after it: quadratic in a file with many of them.
    std::vector<IXmlNode> Kept;
    for (TXmlNode* Child : *Children)
        if (Child->GetNodeType() != ntElement || Child->GetNodeName() != Name)
            Kept.emplace_back(Child);
    if (Kept.size() == static_cast<size_t>(Children->GetCount()))
        return;
    Parent->RemoveAllChildren();
    for (const IXmlNode& Child : Kept)
        Parent->AppendChild(Child);
}

void SaveConfigDocument(const IXmlDocument& Document, const std::string& Path)
{
    // The directory is made on the first save; when that fails, the save
    // below reports why the file cannot be created.
    const std::filesystem::path Directory = std::filesystem::path(Path).parent_path();
    if (!Directory.empty()) {
        std::error_code Ignored;
        std::filesystem::create_directories(Directory, Ignored);
    }
    Document->Save(Path);
}
