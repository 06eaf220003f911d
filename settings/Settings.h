// Every stored value of the configuration's root, each by its key
// (SettingKeys.h) with a typed accessor: read with its default, written, and
// one way of meeting a configuration that cannot be read or a value that
// does not convert. The window owns the object; each part is given it.
#pragma once

#include <QSize>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SettingKeys.h"
#include "xml/XmlNodes.h"

class TMainFormConfig;
class TSettingValues;

class TSettings final {
public:
    // Until Attach every value reads as its default and a write throws.
    TSettings() = default;
    explicit TSettings(TMainFormConfig& Config) : FConfig(&Config) {}
    void Attach(TMainFormConfig& Config) { FConfig = &Config; }
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    // The folder of RFC files; empty when none is chosen.
    std::string RFCDirectory() const { return Text(CRFCDirectoryAttribute); }
    void SetRFCDirectory(const std::string& Directory) { SetText(CRFCDirectoryAttribute, Directory); }
    // The Search RFCs window's placement (Qt's saved geometry in base64); empty for none.
    std::string SearchRFCPlacement() const { return Text(CSearchRFCPlacementAttribute); }
    void SetSearchRFCPlacement(const std::string& Placement) { SetText(CSearchRFCPlacementAttribute, Placement); }
    // The collection's rsync source and web site; empty for the built-in ones.
    std::string RsyncSource() const { return Text(CRsyncSourceAttribute); }
    void SetRsyncSource(const std::string& Source) { SetText(CRsyncSourceAttribute, Source); }
    std::string RFCSite() const { return Text(CRFCSiteAttribute); }
    void SetRFCSite(const std::string& Site) { SetText(CRFCSiteAttribute, Site); }

    // The contents and text panes' layout, as the frame writes it: a stored
    // one is given to Apply, which throws an Exception for a layout it
    // cannot take (told as a value that does not convert).
    void ApplySplit(const std::function<void(const std::string& Layout)>& Apply);
    void SetSplit(const std::string& Layout) { SetText(CSplitAttribute, Layout); }
    // The Select RFC dialog's size; not valid when none is stored.
    QSize SelectRFCSize();
    void SetSelectRFCSize(QSize Size);

    // A truth value or an integer (the View menu's choices, the zoom as
    // stored, the current tab's place): its default when missing or when it
    // does not convert.
    bool Get(const TBoolKey& Key);
    void Set(const TBoolKey& Key, bool Value);
    int Get(const TIntKey& Key) { return FindInt(Key.Name).value_or(Key.Default); }
    void Set(const TIntKey& Key, int Value) { SetInt(Key.Name, Value); }

    // The text font's family and size in pixels at actual size; empty and
    // nothing mean the designed font's.
    std::string TextFont() const { return Text(CTextFontAttribute); }
    void SetTextFont(const std::string& Family) { SetText(CTextFontAttribute, Family); }
    std::optional<int> TextFontSize() { return FindInt(CTextFontSizeAttribute); }
    void SetTextFontSize(int Pixels) { SetInt(CTextFontSizeAttribute, Pixels); }

    // Whether the open tabs come back at the next start: on unless "false".
    bool RestoreTabs() const { return Text(CRestoreTabsAttribute, "true") != "false"; }
    void SetRestoreTabs(bool Restore) { SetText(CRestoreTabsAttribute, Restore ? "true" : "false"); }
    // The open tabs, one "LINE<TAB>PATH" a line (the current one's place is CCurrentTabKey).
    std::string Tabs() const { return Text(CTabsAttribute); }
    void SetTabs(const std::string& Tabs) { SetText(CTabsAttribute, Tabs); }

    // The warnings of the values read since the last call that did not
    // convert and gave their defaults (SettingValues.h), in the order read.
    std::vector<std::string> TakeWarnings();
    // Throws an Exception of Problems and then TakeWarnings(), one a line;
    // nothing when there are none.
    void ThrowProblems(std::vector<std::string> Problems = {});

private:
    // The one error path: a read of a configuration that cannot be loaded
    // gives the default (the load's error is told where the window loads
    // it); a value that does not convert gives its default and a warning; a
    // write throws the load's error.
    std::string Text(std::string_view Key, const std::string& Default = {}) const;
    // Nothing when the value is missing or does not convert.
    std::optional<int> FindInt(std::string_view Key);
    void SetText(std::string_view Key, const std::string& Value);
    void SetInt(std::string_view Key, int Value);

    // The loaded root; null without a configuration or when it cannot be loaded.
    IXmlElement Root() const;
    // The root to write; throws the load's error.
    IXmlElement WritableRoot();
    TSettingValues Values(const IXmlElement& Root) const;
    // Takes the warnings of Values.
    void Keep(const TSettingValues& Values);

    TMainFormConfig* FConfig = nullptr;
    std::vector<std::string> FWarnings;
};
