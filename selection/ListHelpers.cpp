#include "selection/ListHelpers.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QTreeView>

#include <algorithm>

void AutoSizeColumns(QTreeView* List)
{
    const QAbstractItemModel* Model = List->model();
    if (Model == nullptr)
        return;
    const QFontMetrics Metrics(List->font());
    const int Rows = Model->rowCount();
    for (int Column = 0; Column < Model->columnCount(); ++Column) {
        int Width = Metrics.horizontalAdvance(Model->headerData(Column, Qt::Horizontal).toString());
        for (int Row = 0; Row < Rows; ++Row)
            Width = std::max(Width, Metrics.horizontalAdvance(Model->index(Row, Column).data().toString()));
        List->setColumnWidth(Column, Width + CColumnTextMargin);
    }
}
