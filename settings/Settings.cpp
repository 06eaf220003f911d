#include "settings/Settings.h"

#include "platform/Exceptions.h"
#include "settings/MainFormConfigs.h"

std::string TSettings::Text(std::string_view Key, const std::string& Default) const
{
    try {
        return FConfig.ConfigRoot()->GetAttribute(Key, Default);
    } catch (const Exception&) {
        return Default;
    }
}

void TSettings::SetText(std::string_view Key, const std::string& Value)
{
    FConfig.ConfigRoot()->SetAttribute(Key, Value);
}
