// The folder chooser: a non-visual component that runs a modal folder
// dialog with a title and a starting folder and hands back the chosen folder.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>

class QWidget;

// Restrictions of the chooser. Only sbFileSysDirs has a counterpart here
// (the dialog lists directories only); the others are kept and ignored.
enum class TShellBrowseFlag : unsigned {
    sbFileSysDirs = 1,
    sbDisableNetwork = 2,
    sbStatusText = 4,
    sbFileSysAncestors = 8,
    sbComputers = 4096,
    sbPrinters = 8192,
};

// A set of flags; its value is the bitwise OR of the flags' values.
class TShellBrowseFlags {
public:
    TShellBrowseFlags() = default;
    TShellBrowseFlags(TShellBrowseFlag Flag) : FValue(static_cast<unsigned>(Flag)) {}
    TShellBrowseFlags operator|(TShellBrowseFlags Other) const { return FromValue(FValue | Other.FValue); }
    bool Contains(TShellBrowseFlag Flag) const { return (FValue & static_cast<unsigned>(Flag)) != 0; }
    bool IsEmpty() const { return FValue == 0; }
    unsigned Value() const { return FValue; }
    bool operator==(const TShellBrowseFlags&) const = default;

private:
    static TShellBrowseFlags FromValue(unsigned Value)
    {
        TShellBrowseFlags F;
        F.FValue = Value;
        return F;
    }
    unsigned FValue = 0;
};

// What a chooser is asked: shown modal to Owner (none: unowned), titled
// Title, starting at StartFolder (empty or unknown: its own default).
struct TFolderRequest {
    QWidget* Owner = nullptr;
    QString Title;
    QString StartFolder;
    TShellBrowseFlags Flags;
};

// Runs a chooser; the chosen folder, or nothing when the user cancelled.
using TFolderChooser = std::function<std::optional<QString>(const TFolderRequest& Request)>;

// The folder chooser component. Texts are 8-bit: Title in the code page,
// Folder as the file system names it.
class TShellBrowseDialog final : public QObject {
    Q_OBJECT
public:
    explicit TShellBrowseDialog(QObject* Owner = nullptr);

    std::string Title;
    TShellBrowseFlags Flags;

    // Before Execute the folder to start at; after a confirmed Execute the
    // chosen folder's path.
    const std::string& Folder() const { return FFolder; }
    void SetFolder(const std::string& Folder) { FFolder = Folder; }
    // The chosen folder's name as the chooser shows it (at most
    // CMaxDisplayName characters); empty before the first confirmed Execute.
    const std::string& DisplayName() const { return FDisplayName; }

    // Shows the chooser modal to the first owner that is a window; true with
    // Folder and DisplayName set when the user confirmed, false (both kept)
    // when the user cancelled.
    bool Execute();

    // The window the chooser is modal to: the nearest owner that is a
    // top-level widget's descendant, as its window; none without one.
    QWidget* OwnerWindow() const;

    // Replaces the chooser every component runs (tests); an empty function
    // restores the file dialog. Returns the chooser that was in use.
    static TFolderChooser SetFolderChooser(TFolderChooser Chooser);
    // The file dialog chooser.
    static std::optional<QString> RunFileDialog(const TFolderRequest& Request);

    // The longest display name kept, as the chooser's name buffer had.
    static constexpr size_t CMaxDisplayName = 260;

private:
    std::string FFolder;
    std::string FDisplayName;
};

// Puts Chooser in place for the guard's lifetime (tests) and then restores
// the chooser that was in use.
class TFolderChooserGuard final {
public:
    explicit TFolderChooserGuard(TFolderChooser Chooser)
        : FOld(TShellBrowseDialog::SetFolderChooser(std::move(Chooser)))
    {
    }
    ~TFolderChooserGuard() { TShellBrowseDialog::SetFolderChooser(std::move(FOld)); }
    TFolderChooserGuard(const TFolderChooserGuard&) = delete;
    TFolderChooserGuard& operator=(const TFolderChooserGuard&) = delete;

private:
    TFolderChooser FOld;
};
