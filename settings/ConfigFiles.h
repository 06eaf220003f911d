// The configuration file: where it lives, loading it into an XML document and
// saving the document back in one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "xml/XmlNodes.h"

// A configuration file that exists but cannot be loaded: "Cannot load
// configuration file \"%s\". %s" with the file name and the reason.
class EConfigError : public Exception {
public:
    using Exception::Exception;
};

// The name of a new configuration file in the user's configuration directory.
inline constexpr std::string_view CConfigFileName = "lextant.config";
// The root element of a new configuration document.
inline constexpr std::string_view CConfigRootName = "config";

// Where the configuration lives: ProgramFile with its extension replaced by
// ".config" when such a file exists (a portable install), otherwise
// CConfigFileName in ConfigDirectory. Both arguments and the result are
// file-system byte strings.
std::string ChooseConfigPath(const std::string& ProgramFile, const std::string& ConfigDirectory);
// ChooseConfigPath for this program and the user's configuration directory
// ($XDG_CONFIG_HOME, by default ~/.config).
std::string DefaultConfigPath();

// True when a configuration file is at Path (anything but a directory).
bool ConfigFileExists(const std::string& Path);

// Which file is at a path and its state: a save (a new file renamed into
// place) or any write changes it.
struct TConfigFileStamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    bool operator==(const TConfigFileStamp&) const = default;
};
// The stamp of the file at Path; nothing when there is none.
std::optional<TConfigFileStamp> ConfigFileStamp(const std::string& Path);

// Keeps other instances of the program from reading and replacing the
// configuration file at Path between this guard's start and end: an advisory
// lock on the file's directory (made first when missing). Waits for another
// holder at most CConfigLockWaitMs, then goes on without the lock; with an
// empty Path, or where the directory cannot be locked, it does nothing.
class TConfigFileLock final {
public:
    explicit TConfigFileLock(const std::string& Path);
    ~TConfigFileLock();
    TConfigFileLock(const TConfigFileLock&) = delete;
    TConfigFileLock& operator=(const TConfigFileLock&) = delete;

    bool Locked() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};
inline constexpr int CConfigLockWaitMs = 2000;

// The configuration document at Path: the file's document when a file is
// there (anything but a directory), else, as for an empty Path or a file
// without a root, a new document with a CConfigRootName root. A file that
// cannot be opened gives the file-open error, one that cannot be read or
// parsed EConfigError, as does one larger than CConfigFileMaxBytes or one that
// is neither a regular file nor a character device (a device such as /dev/null
// is read up to that bound).
inline constexpr size_t CConfigFileMaxBytes = 64u << 20;
IXmlDocument LoadConfigDocument(const std::string& Path);
// Removes every child element of Parent named Name in one pass over the
// children; the others keep their order.
void RemoveChildElements(const IXmlNode& Parent, std::string_view Name);

// Replaces the file at Path by Document in one step (the previous file stays
// when that fails), making its directory first when it is missing; throws the
// file-creation or write error.
void SaveConfigDocument(const IXmlDocument& Document, const std::string& Path);
