#include "selection/ListHelpers.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTreeView>

#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <vector>

TWidthEstimate::TWidthEstimate(const QFont& Font)
    : FMetrics(Font), FUnshaped(!Font.kerning() && (Font.styleStrategy() & QFont::PreferNoShaping) != 0)
{
    for (size_t U = 0; U < FAdvance.size(); ++U)
        FAdvance[U] = FMetrics.horizontalAdvance(QChar(static_cast<char16_t>(U)));
    for (unsigned B = 0; B < 256; ++B) {
        FAnsiAdvance[B] = Of(QString(QChar(AnsiCharToUtf16(static_cast<unsigned char>(B)))));
        const qreal Units = FAnsiAdvance[B] * 64;
        FAnsiUnits[B] = FAnsiAdvance[B] < 0 ? CNoUnits : static_cast<int64_t>(Units);
        if (FAnsiAdvance[B] >= 0 && (Units != static_cast<qreal>(FAnsiUnits[B]) || Units >= (1 << 20)))
            FWholeUnits = false;
    }
}

qreal TWidthEstimate::Of(const QString& Text) const
{
    qreal Sum = 0;
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (U < 0x20 || (U >= 0x7F && U < 0xA0) || (U >= 0x300 && U < 0x370) || U >= FAdvance.size())
            return -1;
        Sum += FAdvance[U];
    }
    return Sum;
}

qreal TWidthEstimate::OfAnsi(std::string_view Bytes) const
{
    if (FWholeUnits && Bytes.size() < (size_t(1) << 19)) {
        // Two sums side by side; a byte without an estimate makes the total
        // negative (a line's advances add up to far less than CNoUnits).
        int64_t Even = 0;
        int64_t Odd = 0;
        size_t I = 0;
        for (; I + 1 < Bytes.size(); I += 2) {
            Even += FAnsiUnits[static_cast<unsigned char>(Bytes[I])];
            Odd += FAnsiUnits[static_cast<unsigned char>(Bytes[I + 1])];
        }
        if (I < Bytes.size())
            Even += FAnsiUnits[static_cast<unsigned char>(Bytes[I])];
        const int64_t Total = Even + Odd;
        // Whole 64ths add up exactly, in any order: the same sum as below.
        return Total < 0 ? -1 : static_cast<qreal>(Total) / 64;
    }
    qreal Sum = 0;
    for (const char C : Bytes) {
        const qreal Advance = FAnsiAdvance[static_cast<unsigned char>(C)];
        if (Advance < 0)
            return -1;
        Sum += Advance;
    }
    return Sum;
}

void TWidthEstimate::Check(qreal Estimate, int Width)
{
    if (qRound(Estimate) != Width)
        FUnshaped = false;
}

qreal TWidthEstimate::UpperBound(qreal Estimate) const
{
    return FUnshaped ? qRound(Estimate) : Estimate * 1.05 + 4;
}

namespace {

// How many estimated texts of a column are measured to check the estimates
// of an unshaped font.
constexpr int CCheckedTexts = 16;

} // namespace

void SizeColumn(QTreeView* List, int Column, TWidthEstimate& Estimate, const std::vector<qreal>& Estimates,
                const std::function<QString(int Row)>& Text)
{
    const QAbstractItemModel* Model = List->model();
    const QFontMetrics Metrics(List->font());
    int Width = Metrics.horizontalAdvance(Model->headerData(Column, Qt::Horizontal).toString());
    const int Rows = static_cast<int>(Estimates.size());
    // Texts that cannot be estimated are measured. Of the others, the one
    // with the largest estimate and the first few are measured (and check
    // the estimates), then every one that might still be wider than the
    // widest so far.
    int Largest = -1;
    for (int Row = 0; Row < Rows; ++Row) {
        const qreal E = Estimates[static_cast<size_t>(Row)];
        if (E < 0)
            Width = std::max(Width, Metrics.horizontalAdvance(Text(Row)));
        else if (Largest < 0 || E > Estimates[static_cast<size_t>(Largest)])
            Largest = Row;
    }
    if (Largest < 0) {
        List->setColumnWidth(Column, Width + CColumnTextMargin);
        return;
    }
    auto Measure = [&](int Row) {
        const int Real = Metrics.horizontalAdvance(Text(Row));
        Estimate.Check(Estimates[static_cast<size_t>(Row)], Real);
        Width = std::max(Width, Real);
    };
    Measure(Largest);
    int Checked = 0;
    for (int Row = 0; Row < Rows && Checked < CCheckedTexts && Estimate.IsExact(); ++Row)
        if (Row != Largest && Estimates[static_cast<size_t>(Row)] >= 0) {
            Measure(Row);
            ++Checked;
        }
    // With exact estimates nothing is measured here: no estimate lies above
    // the largest one, which was measured.
    for (int Row = 0; Row < Rows; ++Row) {
        const qreal E = Estimates[static_cast<size_t>(Row)];
        if (Row != Largest && E >= 0 && Estimate.UpperBound(E) > Width)
            Measure(Row);
    }
    List->setColumnWidth(Column, Width + CColumnTextMargin);
}

void AutoSizeColumns(QTreeView* List)
{
    const QAbstractItemModel* Model = List->model();
    if (Model == nullptr)
        return;
    TWidthEstimate Estimate(List->font());
    const int Rows = Model->rowCount();
    std::vector<QString> Texts(static_cast<size_t>(Rows));
    std::vector<qreal> Estimates(static_cast<size_t>(Rows));
    for (int Column = 0; Column < Model->columnCount(); ++Column) {
        for (int Row = 0; Row < Rows; ++Row) {
            Texts[static_cast<size_t>(Row)] = Model->index(Row, Column).data().toString();
            Estimates[static_cast<size_t>(Row)] = Estimate.Of(Texts[static_cast<size_t>(Row)]);
        }
        SizeColumn(List, Column, Estimate, Estimates, [&](int Row) { return Texts[static_cast<size_t>(Row)]; });
    }
}
