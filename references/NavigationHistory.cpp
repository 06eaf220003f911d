/*
 * Keeps two stacks of places; a step either way moves one place between them.
 */
#include "references/NavigationHistory.h"

#include <utility>

void TNavigationHistory::Push(TPlace Left)
{
    FForward.clear();
    FBack.push_back(std::move(Left));
    while (FBack.size() > CMaxHistoryPlaces)
        FBack.pop_front();
}

void TNavigationHistory::WentBack(TPlace Current)
{
    // FBack must not be empty, and a reference from BackPlace() ends here.
    FBack.pop_back();
    FForward.push_back(std::move(Current));
}

void TNavigationHistory::WentForward(TPlace Current)
{
    FForward.pop_back();
    FBack.push_back(std::move(Current));
}

void TNavigationHistory::Clear()
{
    FBack.clear();
    FForward.clear();
}
