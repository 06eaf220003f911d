// The stored values other windows share, each by its key (SettingKeys.h)
// with a typed accessor: read with its default, written, and one way of
// meeting a configuration that cannot be read.
#pragma once

#include <string>
#include <string_view>

#include "settings/SettingKeys.h"

class TMainFormConfig;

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

    // The one error path: a read of a configuration that cannot be loaded
    // gives the default (the load's error is told where the window loads
    // it); a write throws the load's error.
    std::string Text(std::string_view Key, const std::string& Default = {}) const;
    void SetText(std::string_view Key, const std::string& Value);

private:
    TMainFormConfig* FConfig = nullptr;
};
