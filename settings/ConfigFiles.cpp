#include "settings/ConfigFiles.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <filesystem>
#include <vector>
#include <system_error>

#include "platform/QtText.h"

namespace {

// A file in the sense of "a file exists there": anything but a directory.
bool FileExists(const std::string& Path)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(Path, Error);
    return !Error && std::filesystem::exists(Status) && !std::filesystem::is_directory(Status);
}

IXmlDocument NewConfigDocument(std::string_view RootName)
{
    return CreateXmlDocument(RootName, "1.0", "windows-1251");
}

} // namespace

std::string ChooseConfigPath(const std::string& ProgramFile, const std::string& ConfigDirectory)
{
    const std::filesystem::path Beside = std::filesystem::path(ProgramFile).replace_extension(".config");
    if (!ProgramFile.empty() && FileExists(Beside.string()))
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
    return !Path.empty() && FileExists(Path);
}

IXmlDocument LoadConfigDocument(const std::string& Path)
{
    IXmlDocument Document = NewConfigDocument({});
    if (!Path.empty() && FileExists(Path)) {
        try {
            Document->Load(Path);
        } catch (const EFOpenError&) {
            throw; // already names the file
        } catch (const Exception& Error) {
            throw EConfigError("Cannot load configuration file \"" + PathToAnsi(Path) + "\". " + Error.Message());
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
