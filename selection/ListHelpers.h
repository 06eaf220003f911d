// Small helpers for the report-view lists of the program's dialogs.
#pragma once

class QTreeView;

// Sets each column of List to the width of its widest text (the header
// caption or any row's text, measured in the list's font) plus
// CColumnTextMargin pixels; with no rows, to the captions plus the margin.
// Texts that the sum of their characters' advances shows to be narrower than
// one already measured are not measured themselves.
void AutoSizeColumns(QTreeView* List);

// The space a column keeps beside its widest text.
inline constexpr int CColumnTextMargin = 28;
