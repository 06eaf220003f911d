#include "selection/ListHelpers.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Estimates of text widths in one font: the sum of the advances of the
// characters, each character measured once. Shaping a text (kerning,
// ligatures) makes it at most a little wider than that sum, so a text whose
// estimate lies clearly below the widest measured width need not be
// measured at all. A font that asks for neither kerning nor shaping sets
// such text as the plain sum of the advances: there the estimate is the
// width, once the texts measured anyway have shown it.
class TWidthEstimate {
public:
    explicit TWidthEstimate(const QFont& Font)
        : FMetrics(Font), FUnshaped(!Font.kerning() && (Font.styleStrategy() & QFont::PreferNoShaping) != 0)
    {
        FAdvance.fill(-1);
    }

    // The estimate of Text; negative when Text holds a character whose
    // width depends on its neighbours or its place (control characters such
    // as TAB, combining marks, characters beyond Latin and Cyrillic).
    qreal Of(const QString& Text)
    {
        qreal Sum = 0;
        for (const QChar C : Text) {
            const char16_t U = C.unicode();
            if (U < 0x20 || (U >= 0x7F && U < 0xA0) || (U >= 0x300 && U < 0x370) || U >= FAdvance.size())
                return -1;
            qreal& Advance = FAdvance[U];
            if (Advance < 0)
                Advance = FMetrics.horizontalAdvance(C);
            Sum += Advance;
        }
        return Sum;
    }

    // Whether the estimates are the widths: the font sets text unshaped and
    // every measured text has agreed so far.
    bool IsExact() const { return FUnshaped; }
    // Notes the real Width of a text estimated at Estimate.
    void Check(qreal Estimate, int Width)
    {
        if (qRound(Estimate) != Width)
            FUnshaped = false;
    }

    // The most the real width of a text estimated at Estimate can be.
    qreal UpperBound(qreal Estimate) const { return FUnshaped ? qRound(Estimate) : Estimate * 1.05 + 4; }

private:
    QFontMetricsF FMetrics;
    bool FUnshaped;
    std::array<qreal, 0x500> FAdvance;
};

// How many estimated texts of a column are measured to check the estimates
// of an unshaped font.
constexpr int CCheckedTexts = 16;

} // namespace

void AutoSizeColumns(QTreeView* List)
{
    const QAbstractItemModel* Model = List->model();
    if (Model == nullptr)
        return;
    const QFontMetrics Metrics(List->font());
    TWidthEstimate Estimate(List->font());
    const int Rows = Model->rowCount();
    std::vector<QString> Texts(static_cast<size_t>(Rows));
    std::vector<qreal> Estimates(static_cast<size_t>(Rows));
    for (int Column = 0; Column < Model->columnCount(); ++Column) {
        int Width = Metrics.horizontalAdvance(Model->headerData(Column, Qt::Horizontal).toString());
        // Texts that cannot be estimated are measured. Of the others, the
        // one with the largest estimate and the first few are measured (and
        // check the estimates), then every one that might still be wider
        // than the widest so far.
        int Largest = -1;
        int Checked = 0;
        auto Measure = [&](int Row) {
            const int Real = Metrics.horizontalAdvance(Texts[static_cast<size_t>(Row)]);
            Estimate.Check(Estimates[static_cast<size_t>(Row)], Real);
            Width = std::max(Width, Real);
        };
        for (int Row = 0; Row < Rows; ++Row) {
            QString& Text = Texts[static_cast<size_t>(Row)];
            Text = Model->index(Row, Column).data().toString();
            qreal& E = Estimates[static_cast<size_t>(Row)];
            E = Estimate.Of(Text);
            if (E < 0)
                Width = std::max(Width, Metrics.horizontalAdvance(Text));
            else if (Largest < 0 || E > Estimates[static_cast<size_t>(Largest)])
                Largest = Row;
        }
        if (Largest < 0) {
            List->setColumnWidth(Column, Width + CColumnTextMargin);
            continue;
        }
        Measure(Largest);
        for (int Row = 0; Row < Rows && Checked < CCheckedTexts && Estimate.IsExact(); ++Row)
            if (Row != Largest && Estimates[static_cast<size_t>(Row)] >= 0) {
                Measure(Row);
                ++Checked;
            }
        // With exact estimates nothing is measured here: no estimate lies
        // above the largest one, which was measured.
        for (int Row = 0; Row < Rows; ++Row) {
            const qreal E = Estimates[static_cast<size_t>(Row)];
            if (Row != Largest && E >= 0 && Estimate.UpperBound(E) > Width)
                Measure(Row);
        }
        List->setColumnWidth(Column, Width + CColumnTextMargin);
    }
}
