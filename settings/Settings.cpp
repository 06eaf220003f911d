#include "settings/Settings.h"

#include "platform/Exceptions.h"
#include "settings/MainFormConfigs.h"

std::string TSettings::Text(std::string_view Key, const std::string& Default) const
{
    if (FConfig == nullptr)
        return Default;
    try {
        return FConfig->ConfigRoot()->GetAttribute(Key, Default);
    } catch (const Exception&) {
        return Default;
    }
}

void TSettings::SetText(std::string_view Key, const std::string& Value)
{
    if (FConfig == nullptr)
        throw Exception("The settings have no configuration file");
    FConfig->ConfigRoot()->SetAttribute(Key, Value);
}
