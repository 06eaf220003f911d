/*
 * Reads and writes attributes of the configuration's root, fetching the root anew for each access.
 * Converted reads go through a short-lived TSettingValues, whose warnings Keep moves into
 * FWarnings before it is destroyed. Reads treat an unloadable configuration as one without values,
 * while writes let the error out. Warnings pile up until TakeWarnings or ThrowProblems empties the
 * list.
 */
#include "settings/Settings.h"

#include <utility>

#include "platform/Exceptions.h"
#include "settings/MainFormConfigs.h"
#include "settings/SettingValues.h"

IXmlElement TSettings::Root() const
{
    if (FConfig == nullptr)
        return nullptr;
    try {
        return FConfig->ConfigRoot();
    } catch (const Exception&) {
        return nullptr;
    }
}

TSettingValues TSettings::Values(const IXmlElement& Root) const
{
    // FConfig is dereferenced unchecked, so call this only after Root has returned an element.
    return TSettingValues(Root, FConfig->ConfigPath());
}

void TSettings::Keep(const TSettingValues& Values)
{
    FWarnings.insert(FWarnings.end(), Values.Warnings().begin(), Values.Warnings().end());
}

std::string TSettings::Text(std::string_view Key, const std::string& Default) const
{
    const IXmlElement Loaded = Root();
    return Loaded ? Loaded->GetAttribute(Key, Default) : Default;
}

bool TSettings::Get(const TBoolKey& Key)
{
    const IXmlElement Loaded = Root();
    if (!Loaded)
        return Key.Default;
    TSettingValues Read = Values(Loaded);
    const bool Value = Read.GetBool(Key.Name, Key.Default);
    Keep(Read);
    return Value;
}

std::optional<int> TSettings::FindInt(std::string_view Key)
{
    const IXmlElement Loaded = Root();
    if (!Loaded)
        return std::nullopt;
    TSettingValues Read = Values(Loaded);
    const std::optional<int32_t> Value = Read.FindInt(Key);
    Keep(Read);
    return Value;
}

void TSettings::ApplySplit(const std::function<void(const std::string& Layout)>& Apply)
{
    if (const IXmlElement Loaded = Root()) {
        TSettingValues Read = Values(Loaded);
        Read.Apply(CSplitAttribute, Apply);
        Keep(Read);
    }
}

QSize TSettings::SelectRFCSize()
{
    const IXmlElement Loaded = Root();
    if (!Loaded || !Loaded->HasAttribute(CSelectRFCWidthAttribute))
        return {};
    // Width is read in a statement of its own so that its warning comes before the height's. A
    // value that does not convert counts as 0, and a width of 640 with no height gives 640 by 0.
    const int Width = FindInt(CSelectRFCWidthAttribute).value_or(0);
    return QSize(Width, FindInt(CSelectRFCHeightAttribute).value_or(0));
}

void TSettings::SetSelectRFCSize(QSize Size)
{
    SetInt(CSelectRFCWidthAttribute, Size.width());
    SetInt(CSelectRFCHeightAttribute, Size.height());
}

std::vector<std::string> TSettings::TakeWarnings()
{
    return std::exchange(FWarnings, {});
}

void TSettings::ThrowProblems(std::vector<std::string> Problems)
{
    // The warnings leave FWarnings here, so a later call does not repeat them. Problems {"a"} with
    // a kept warning "b" throws the text "a", a line break, "b".
    const std::vector<std::string> Warnings = TakeWarnings();
    Problems.insert(Problems.end(), Warnings.begin(), Warnings.end());
    if (Problems.empty())
        return;
    std::string Text;
    for (const std::string& Problem : Problems)
        Text += (Text.empty() ? "" : "\n") + Problem;
    throw Exception(Text);
}

IXmlElement TSettings::WritableRoot()
{
    if (FConfig == nullptr)
        throw Exception("The settings have no configuration file");
    // An Exception from loading passes through, unlike in Root, so the caller learns that the
    // value was not stored.
    return FConfig->ConfigRoot();
}

void TSettings::SetText(std::string_view Key, const std::string& Value)
{
    WritableRoot()->SetAttribute(Key, Value);
}

void TSettings::Set(const TBoolKey& Key, bool Value)
{
    WritableRoot()->SetBoolAttribute(Key.Name, Value);
}

void TSettings::SetInt(std::string_view Key, int Value)
{
    WritableRoot()->SetIntAttribute(Key, Value);
}
