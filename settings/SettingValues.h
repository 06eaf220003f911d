// Named values of the configuration read one at a time: a value that does not
// convert gives its default alone, with a warning that names the file, the
// setting and the value, and the other values are read as usual.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/XmlNodes.h"

class TSettingValues final {
public:
    // Reads the attributes of Element (the configuration's root or one of its
    // elements) of the file FilePath; Prefix goes before each name in the
    // warnings ("placement " for the placement's values).
    TSettingValues(IXmlElement Element, std::string FilePath, std::string Prefix = {});

    const IXmlElement& Element() const { return FElement; }
    const std::string& FilePath() const { return FFilePath; }

    // The value of Name as an integer, a truth value or text; Default when the
    // attribute is missing, and when it does not convert (with a warning).
    int32_t GetInt(std::string_view Name, int32_t Default) { return FindInt(Name).value_or(Default); }
    // The value of Name as an integer; nothing when it is missing or does not
    // convert (with a warning).
    std::optional<int32_t> FindInt(std::string_view Name);
    bool GetBool(std::string_view Name, bool Default);
    std::string GetText(std::string_view Name, const std::string& Default);
    // Gives the text of Name to Apply, which throws an Exception for a value
    // it cannot take: that is told as for the other kinds. Nothing is applied
    // when the attribute is missing.
    void Apply(std::string_view Name, const std::function<void(const std::string& Text)>& Apply);

    // "Configuration file "FILE": the setting "NAME" has the value "VALUE",
    // which is not valid; its default is used." (Windows-1251; FilePath is
    // a file-system path.)
    static std::string Warning(const std::string& FilePath, std::string_view Name, const std::string& Value);
    // The warnings in the order the values were read.
    const std::vector<std::string>& Warnings() const { return FWarnings; }
    // Takes the warnings of Other after these (the two read one file).
    void Adopt(const TSettingValues& Other);

private:
    void Warn(std::string_view Name, const std::string& Value);

    IXmlElement FElement;
    std::string FFilePath;
    std::string FPrefix;
    std::vector<std::string> FWarnings;
};
