#include "ui/columnmark.h"

#include <QBrush>
#include <QHeaderView>
#include <QAbstractItemModel>
#include <QTableView>

void ToggleColumnMark(QAbstractItemModel *model, int column)
{
    if (!model || column < 0 || column >= model->columnCount())
        return;
    const QString title = model->headerData(column, Qt::Horizontal).toString();
    const bool marked = title.startsWith(QChar(0x221A)); // √
    const QString rest = title.isEmpty() ? QString() : title.mid(1);
    model->setHeaderData(column, Qt::Horizontal, (marked ? QStringLiteral("×") : QStringLiteral("√")) + rest);
    model->setHeaderData(column, Qt::Horizontal, QBrush(marked ? Qt::gray : Qt::black), Qt::ForegroundRole);
}

void EnableColumnMarks(QTableView *grid, QAbstractItemModel *model)
{
    grid->horizontalHeader()->setSectionsClickable(true);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, model,
                     [model](int column) { ToggleColumnMark(model, column); });
}
