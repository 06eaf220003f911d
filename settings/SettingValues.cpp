/*
 * Reads typed attributes of one XML element and collects a warning for a value that does not
 * convert. The integer and truth-value reads convert inside Apply, which catches the Exception and
 * calls Warn. The warnings stay in FWarnings until the caller reads them or another object adopts
 * them.
 */
#include "settings/SettingValues.h"

#include "platform/Exceptions.h"

TSettingValues::TSettingValues(IXmlElement Element, std::string FilePath, std::string Prefix)
    : FElement(std::move(Element)), FFilePath(std::move(FilePath)), FPrefix(std::move(Prefix))
{
}

std::optional<int32_t> TSettingValues::FindInt(std::string_view Name)
{
    std::optional<int32_t> Value;
    // When the conversion throws, the assignment does not happen and Value stays empty, the same
    // result as for a missing attribute.
    Apply(Name, [&](const std::string&) { Value = FElement->GetIntAttribute(Name, 0); });
    return Value;
}

bool TSettingValues::GetBool(std::string_view Name, bool Default)
{
    bool Value = Default;
    Apply(Name, [&](const std::string&) { Value = FElement->GetBoolAttribute(Name, Default); });
    return Value;
}

std::string TSettingValues::GetText(std::string_view Name, const std::string& Default)
{
    return FElement->HasAttribute(Name) ? FElement->GetAttribute(Name) : Default;
}

void TSettingValues::Apply(std::string_view Name, const std::function<void(const std::string& Text)>& Apply)
{
    if (!FElement->HasAttribute(Name))
        return;
    const std::string Text = FElement->GetAttribute(Name);
    try {
        // An Exception ends here as a warning, while other exception types pass to the caller.
        // Whatever the callback changed before throwing is not undone.
        Apply(Text);
    } catch (const Exception&) {
        Warn(Name, Text);
    }
}

std::string TSettingValues::Warning(const std::string& FilePath, std::string_view Name, const std::string& Value)
{
    return "Configuration file \"" + PathToAnsi(FilePath) + "\": the setting \"" + std::string(Name) + "\" has the value \"" + Value
         + "\", which is not valid; its default is used.";
}

void TSettingValues::Adopt(const TSettingValues& Other)
{
    FWarnings.insert(FWarnings.end(), Other.FWarnings.begin(), Other.FWarnings.end());
}

void TSettingValues::Warn(std::string_view Name, const std::string& Value)
{
    FWarnings.push_back(Warning(FFilePath, FPrefix + std::string(Name), Value));
}
