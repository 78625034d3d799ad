#include "ui/printgrid.h"

#include "ui/printjob.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QPainter>
#include <QTableView>

namespace {

const QString kMark = QStringLiteral("√");

} // namespace

int PrintGrid(QTableView *grid, PrintJob *job, bool drawLines, const QRect &area)
{
    const int left = area.left();
    const int top = area.top();
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    if (!grid || !grid->model() || grid->model()->rowCount() == 0 || right <= left || bottom <= top || !job
        || !job->isActive())
        return -1;

    QAbstractItemModel *model = grid->model();
    QPainter &p = job->painter();
    const QString probe = QStringLiteral("正");
    const int screenCharWidth = qMax(1, grid->fontMetrics().horizontalAdvance(probe));
    const QFontMetrics fm = p.fontMetrics();
    const int charWidth = fm.horizontalAdvance(probe);
    const int charHeight = fm.height();
    const int lineHeight = fm.height();
    const int leading = qMax(0, fm.leading());

    QList<int> columns;
    QList<int> widths;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString().startsWith(kMark)) {
            columns << c;
            widths << grid->columnWidth(c) / screenCharWidth * charWidth;
        }
    }
    // A table wider than the area is narrowed in the same proportions, so that no column runs off the paper.
    int total = 0;
    for (int w : std::as_const(widths))
        total += w;
    if (total > area.width()) {
        for (int &w : widths)
            w = int(qint64(w) * area.width() / total);
    }

    p.save();
    if (!drawLines)
        p.setPen(Qt::white);
    const QPen textPen = drawLines ? p.pen() : QPen(job->bodyColor());
    // Each text stays inside its column: a long address is cut at the ruling, not written over the next cell.
    auto text = [&](int x, int y, int width, const QString &s) {
        const QPen linePen = p.pen();
        if (!drawLines)
            p.setPen(textPen);
        // A text of n characters is at most n full-width characters wide; only a longer one needs the clip.
        if (qsizetype(width - leading) >= s.size() * charWidth) {
            p.drawText(QPoint(x + leading, y + fm.ascent()), s);
        } else {
            p.save();
            p.setClipRect(QRect(x, y, qMax(0, width), charHeight + leading), Qt::IntersectClip);
            p.drawText(QPoint(x + leading, y + fm.ascent()), s);
            p.restore();
        }
        if (!drawLines)
            p.setPen(linePen);
    };

    int y = bottom + 1;
    int page = 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (y > bottom) {
            if (page >= 2)
                job->newPage();
            int x = left;
            p.drawLine(left, top, left, top + charHeight);
            for (int i = 0; i < columns.size(); ++i) {
                text(x, top, widths.at(i), model->headerData(columns.at(i), Qt::Horizontal).toString().mid(kMark.size()));
                x += widths.at(i);
                p.drawLine(x, top, x, top + charHeight);
            }
            p.drawLine(left, top, x, top);
            p.drawLine(left, top + charHeight, x, top + charHeight);
            y = top;
            ++page;
        }
        y += leading + lineHeight;
        int x = left;
        p.drawLine(left, y - leading, left, y + charHeight);
        for (int i = 0; i < columns.size(); ++i) {
            text(x, y, widths.at(i), model->data(model->index(row, columns.at(i))).toString());
            x += widths.at(i);
            p.drawLine(x, y - leading, x, y + charHeight);
        }
        p.drawLine(left, y + charHeight, x, y + charHeight);
    }
    p.restore();
    return y;
}
