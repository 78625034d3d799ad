#include "ui/recordgrid.h"

#include <QHeaderView>
#include <QTableView>

void SetUpRecordGrid(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the grid (the arrow keys move between rows): walking the
    // cells of whole-row records would keep the keyboard in the grid for good.
    grid->setTabKeyNavigation(false);
}
