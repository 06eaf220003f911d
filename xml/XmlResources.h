// The program's resources: named blobs, looked up by type and name, that the
// program registers at start (documents load them with LoadFromResource).
#pragma once

#include <string>
#include <string_view>

// Registers Data under Type and Name, replacing a blob registered there before.
void RegisterXmlResource(std::string_view Type, std::string_view Name, std::string Data);
// Removes the blob of Type and Name; nothing happens when there is none.
void UnregisterXmlResource(std::string_view Type, std::string_view Name);
// The blob of Type and Name, or null when none is registered. The pointer
// stays valid until that blob is replaced or removed.
const std::string* FindXmlResource(std::string_view Type, std::string_view Name);
