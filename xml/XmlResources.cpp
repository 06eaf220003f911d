/*
 * Keeps a process-wide table of data blobs under a pair of type and name. Registering, removing
 * and finding all build the same pair as the key and go through one map, so both parts must match
 * exactly.
 */
#include "xml/XmlResources.h"

#include <map>
#include <memory>
#include <utility>

namespace {

using TResourceKey = std::pair<std::string, std::string>;

// Blobs are held by pointer so that a found blob survives other registrations.
std::map<TResourceKey, std::unique_ptr<std::string>, std::less<>>& Resources()
{
    // Built on the first call, so a registration made while other static objects are being
    // constructed already finds a working map.
    static std::map<TResourceKey, std::unique_ptr<std::string>, std::less<>> Map;
    return Map;
}

TResourceKey Key(std::string_view Type, std::string_view Name)
{
    return {std::string(Type), std::string(Name)};
}

} // namespace

void RegisterXmlResource(std::string_view Type, std::string_view Name, std::string Data)
{
    Resources()[Key(Type, Name)] = std::make_unique<std::string>(std::move(Data));
}

void UnregisterXmlResource(std::string_view Type, std::string_view Name) { Resources().erase(Key(Type, Name)); }

const std::string* FindXmlResource(std::string_view Type, std::string_view Name)
{
    const auto It = Resources().find(Key(Type, Name));
    return It == Resources().end() ? nullptr : It->second.get();
}
