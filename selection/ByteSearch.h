// Fast search for a short byte string in a long text.
#pragma once

#include <cstddef>
#include <string_view>

// Position of the first occurrence of Needle in Text at or after From; npos
// when there is none. An empty Needle is found at From when From <= size.
size_t SearchBytes(std::string_view Needle, std::string_view Text, size_t From);
