// Small helpers for the report-view lists of the program's dialogs.
#pragma once

#include <QFontMetricsF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class QFont;
class QTreeView;

// Sets each column of List to the width of its widest text (the header
// caption or any row's text, measured in the list's font) plus
// CColumnTextMargin pixels; with no rows, to the captions plus the margin.
// Texts that the sum of their characters' advances shows to be narrower than
// one already measured are not measured themselves.
void AutoSizeColumns(QTreeView* List);

// The space a column keeps beside its widest text.
inline constexpr int CColumnTextMargin = 28;

// Estimates of text widths in one font: the sum of the advances of the
// characters, each character of Latin and Cyrillic measured once when the
// estimate is made (Of may then be called on several threads at once).
// Shaping a text (kerning, ligatures) makes it at most a little wider than
// that sum, so a text whose estimate lies clearly below the widest measured
// width need not be measured at all. A font that asks for neither kerning
// nor shaping sets such text as the plain sum of the advances: there the
// estimate is the width, once the texts measured anyway have shown it.
class TWidthEstimate {
public:
    explicit TWidthEstimate(const QFont& Font);

    // The estimate of Text; negative when Text holds a character whose
    // width depends on its neighbours or its place (control characters such
    // as TAB, combining marks, characters beyond Latin and Cyrillic).
    qreal Of(const QString& Text) const;
    // The same for Windows-1251 bytes, without decoding them.
    qreal OfAnsi(std::string_view Bytes) const;
    // Whether the estimates are the widths: the font sets text unshaped and
    // every measured text has agreed so far.
    bool IsExact() const { return FUnshaped; }
    // Notes the real Width of a text estimated at Estimate.
    void Check(qreal Estimate, int Width);
    // The most the real width of a text estimated at Estimate can be.
    qreal UpperBound(qreal Estimate) const;

private:
    QFontMetricsF FMetrics;
    bool FUnshaped;
    std::array<qreal, 0x500> FAdvance;
    // Per Windows-1251 byte the advance of its character; negative for one
    // that Of does not estimate.
    std::array<qreal, 256> FAnsiAdvance;
    // The same in 64ths of a pixel, the toolkit's own unit, when every
    // advance is a whole number of them: sums of them are then exact in
    // integers, and faster. A byte Of does not estimate has CNoUnits.
    static constexpr int64_t CNoUnits = -(int64_t(1) << 40);
    std::array<int64_t, 256> FAnsiUnits;
    bool FWholeUnits = true;
};

// Sizes column Column of List as AutoSizeColumns does, given the estimates
// of its rows' texts by Estimate (made in the list's font); Text(Row) gives
// the text of a row that must be measured.
void SizeColumn(QTreeView* List, int Column, TWidthEstimate& Estimate, const std::vector<qreal>& Estimates,
                const std::function<QString(int Row)>& Text);
