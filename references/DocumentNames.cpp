#include "references/DocumentNames.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/AsciiClasses.h"

namespace {

bool StartsWithWord(std::string_view Text, std::string_view Word)
{
    if (Text.size() < Word.size())
        return false;
    for (size_t I = 0; I < Word.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(Text[I])) != Word[I])
            return false;
    return true;
}

} // namespace

std::optional<TReferenceTarget> ParseDocumentName(std::string_view Text)
{
    while (!Text.empty() && IsBlankOrTab(Text.front()))
        Text.remove_prefix(1);
    TReferenceTarget Target;
    Target.Series = TDocumentSeries::dsRfc;
    static constexpr std::array<std::pair<std::string_view, TDocumentSeries>, 4> CWords = {{
        {"rfc", TDocumentSeries::dsRfc},
        {"std", TDocumentSeries::dsStd},
        {"bcp", TDocumentSeries::dsBcp},
        {"fyi", TDocumentSeries::dsFyi},
    }};
    for (const auto& [Word, Series] : CWords) {
        if (!StartsWithWord(Text, Word))
            continue;
        Target.Series = Series;
        Text.remove_prefix(Word.size());
        while (!Text.empty() && (IsBlankOrTab(Text.front()) || Text.front() == '-'))
            Text.remove_prefix(1);
        break;
    }
    uint64_t Number = 0;
    size_t Digits = 0;
    while (Digits < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Digits]))) {
        Number = Number * 10 + static_cast<uint64_t>(Text[Digits] - '0');
        if (Number > UINT32_MAX)
            return std::nullopt;
        ++Digits;
    }
    if (Digits == 0 || Number == 0)
        return std::nullopt;
    std::string_view Rest = Text.substr(Digits);
    if (Target.Series == TDocumentSeries::dsRfc && StartsWithWord(Rest, ".txt"))
        Rest.remove_prefix(4);
    if (!Rest.empty() && !IsBlankOrTab(Rest.front()))
        return std::nullopt;
    Target.Number = static_cast<uint32_t>(Number);
    return Target;
}
