// The one walk over the lines that may head a section, which both contents
// builders (the sections' and the all-headings') take.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/DocumentLines.h"

// Calls Take(C) for every candidate line C of Lines in order: a line after a
// blank one that has a line after it. Take returns how many lines the
// heading took (1, or 2 for a title on two lines); the walk goes on after
// them, so the line after a candidate is never one itself.
template <typename TTake>
void ForEachHeadingCandidate(const std::vector<std::string>& Lines, TTake&& Take)
{
    const size_t Count = Lines.size();
    for (size_t I = 0; I < Count; ++I) {
        if (!IsBlankLine(Lines[I]))
            continue;
        const size_t C = I + 1;
        I = C;
        if (C + 1 >= Count)
            continue;
        I = C + Take(C) - 1;
    }
}
