/*
 * Builds the monitoring page of the case window: one tab per monitoring kind, each with a list of
 * all stored readings, a list of readings picked for the chart, buttons to enter a reading and to
 * pick a time range, a waste bin and a line chart. The static Kinds() table drives everything that
 * differs between kinds: columns, value range, whether values are decimal, titles and the order of
 * input prompts. AttachCase fills every tab's full list from MonitoringStore. Rows move between
 * the two lists by drag or keys through acceptsDrop and dropBetweenLists, and every change to the
 * picked list ends in redrawChart, which renumbers its chart column and rebuilds the chart from
 * it. Entering or deleting a reading writes the store, empties the picked list, redraws the chart
 * and reloads the full list; printing renders the current tab's picked rows.
 */
#include "pages/framecasejkjc.h"

#include "case/caseobject.h"
#include "core/casedatamodule.h"
#include "core/numfmt.h"
#include "core/rights.h"
#include "core/settings.h"
#include "ui/dustbincartoon.h"
#include "ui/imagelists.h"
#include "ui/printjob.h"
#include "ui/prompter.h"

#include <QChart>
#include <QChartView>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kPrompt = QStringLiteral("提示");
const QString kInvalid = QStringLiteral("输入的数据无效!");
// Drag payload type; since both lists and the bin answer only to this type, drags from other
// widgets are refused before the page is asked.
const QString kMime = QStringLiteral("application/x-zybl-reading");
// Column 0 of every row carries the record number and the reading's QDateTime, so moves and
// deletes never parse the shown time text.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kTimeRole = Qt::UserRole + 1;
// Point labels of a dense chart only cover each other.
constexpr int kMaxLabelledPoints = 60;

// Indexed by series number; SeriesPoints makes at most three series, so three colours cover every
// kind.
const QColor kSeriesColours[] = {QColor(0, 128, 128), QColor(0, 128, 0), QColor(128, 128, 128)};

enum class MarkerShape { Circle, Triangle, Rectangle, Cross, Diamond };

// Draws one 12×12 point marker on a transparent image. BuildChart calls it twice per series, once
// in the series colour and once in red for the selected point.
QImage marker(MarkerShape shape, const QColor &colour)
{
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    switch (shape) {
    case MarkerShape::Circle: p.drawEllipse(QRectF(1.5, 1.5, 9, 9)); break;
    case MarkerShape::Triangle: p.drawPolygon(QPolygonF({QPointF(6, 1), QPointF(11, 11), QPointF(1, 11)})); break;
    case MarkerShape::Rectangle: p.drawRect(QRectF(2, 2, 8, 8)); break;
    case MarkerShape::Cross:
        p.setPen(QPen(colour, 2));
        p.drawLine(QPointF(2, 2), QPointF(10, 10));
        p.drawLine(QPointF(10, 2), QPointF(2, 10));
        break;
    case MarkerShape::Diamond: p.drawPolygon(QPolygonF({QPointF(6, 1), QPointF(11, 6), QPointF(6, 11), QPointF(1, 6)})); break;
    }
    return image;
}

// One shape per series, in series order: three for XY, two for CRL, one otherwise. A missing entry
// falls back to a default-constructed shape through QList::value.
QList<MarkerShape> shapesOf(int kind)
{
    switch (kind) {
    case Tm_FrameCaseJKJC::XY: return {MarkerShape::Triangle, MarkerShape::Circle, MarkerShape::Rectangle};
    case Tm_FrameCaseJKJC::CRL: return {MarkerShape::Cross, MarkerShape::Diamond};
    default: return {MarkerShape::Circle};
    }
}

QString shortestText(double value, int decimals)
{
    return NumFmt::Shortest(value, decimals);
}

} // namespace

// A report list whose rows are dragged to the other list of the tab or to its
// waste bin; the page decides what a drop means. Without a mouse, Enter moves
// the current row to the other list and Delete puts a row of the list of all
// readings in the bin.
class ReadingList : public QTreeWidget
{
public:
    // Drag and drop is on, but the drop indicator is off, because a dropped row is placed by its
    // time, not where the mouse lets go.
    ReadingList(Tm_FrameCaseJKJC *page, int kind, QWidget *parent) : QTreeWidget(parent), m_page(page), m_kind(kind)
    {
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(false);
        setDragDropMode(QAbstractItemView::DragDrop);
        setMouseTracking(true);
        setAlternatingRowColors(true);
        header()->setStretchLastSection(true);
    }

protected:
    QStringList mimeTypes() const override { return {kMime}; }
    // Carries the record number of the first dragged item as decimal text, or an empty payload
    // when nothing is dragged.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        auto *data = new QMimeData;
        data->setData(kMime, items.isEmpty() ? QByteArray() : QByteArray::number(items.first()->data(0, kRecordRole).toInt()));
        return data;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    // Only the other list of the same tab, with its current row selected, may drop here; drags
    // from this list itself or from another tab are ignored.
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (m_page->acceptsDrop(m_kind, this, event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (m_page->acceptsDrop(m_kind, this, event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // A drop on the picked list moves a row onto the chart and a drop on the full list moves one
    // back, so the target decides the direction.
    void dropEvent(QDropEvent *event) override
    {
        // The move is done here; the view must not remove the source row as well.
        if (m_page->acceptsDrop(m_kind, this, event->source()))
            m_page->dropBetweenLists(m_kind, this == m_page->tab(m_kind).chosen);
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
    // Enter in the full list moves the current row to the picked list, and Enter in the picked
    // list moves it back. Delete is taken only in the full list; elsewhere it falls through to the
    // tree's own handling.
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool inRawList = this == m_page->tab(m_kind).raw;
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Delete && inRawList)) && currentItem()) {
            // acceptsDrop and binAccepts require the current row to be selected, so the row is
            // selected first; otherwise a key press on an unselected current row would do nothing.
            currentItem()->setSelected(true);
            if (key == Qt::Key_Delete)
                m_page->dropOnBin(m_kind);
            else
                m_page->dropBetweenLists(m_kind, inRawList);
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

private:
    Tm_FrameCaseJKJC *m_page;
    int m_kind;
};

// Kinds are addressed by index everywhere, so entry i of this static table describes kind i and
// the tab built for it. Each entry's steps are the input prompts in the order appendReading asks
// them. A Check step validates the value typed at the matching Value step, which is why it must
// come after it. Where Check1 directly follows Value1, a bad value is reported before the comment
// is asked; TW asks the comment first.
const std::array<Tm_FrameCaseJKJC::Kind, Tm_FrameCaseJKJC::KindCount> &Tm_FrameCaseJKJC::Kinds()
{
    using S = Step;
    static const std::array<Kind, KindCount> kinds = {{
        {QStringLiteral("TW"), QStringLiteral("体温监测(&T)"), 4, true, 35, 42, {QStringLiteral("体温值(℃)")},
         {QStringLiteral("体温值(℃)")}, QStringLiteral("体温"), QStringLiteral("体温值(℃)"), {}, true, false,
         QStringLiteral("体温分析图"), QStringLiteral("体温监测分析图"),
         {{S::Value1, QStringLiteral("请输入体温监测数据(不包括单位):")}, {S::Comment, QStringLiteral("请输入本次监测的备注描述:")},
          {S::Check1, QString()}}},
        {QStringLiteral("XL"), QStringLiteral("心率监测(&X)"), 1, false, 0, 600, {QStringLiteral("心率值(次/分)")},
         {QStringLiteral("心率值(次/分)")}, QStringLiteral("心率"), QStringLiteral("心率值(次/分)"), {}, true, false,
         QStringLiteral("心率分析图"), QStringLiteral("心率监测分析图"),
         {{S::Value1, QStringLiteral("请输入心率监测数据(不包括单位):")}, {S::Comment, QStringLiteral("请输入本次监测备注描述")},
          {S::Check1, QString()}}},
        {QStringLiteral("HX"), QStringLiteral("呼吸检测(&J)"), 5, false, 5, 80, {QStringLiteral("呼吸次数(次/分)")},
         {QStringLiteral("呼吸(次/分)")}, QStringLiteral("呼吸"), QStringLiteral("呼吸次数(次\\分)"), {}, false, false,
         QStringLiteral("呼吸频率分析图"), QStringLiteral("呼吸频率分析图"),
         {{S::Value1, QStringLiteral("请输入呼吸次数(次/分):")}, {S::Check1, QString()},
          {S::Comment, QStringLiteral("请输入本次监测备注描述")}}},
        {QStringLiteral("XY"), QStringLiteral("血压监测(&Y)"), 3, false, 0, 300, {QStringLiteral("收缩压"), QStringLiteral("舒张压")},
         {QStringLiteral("收缩压"), QStringLiteral("舒张压")}, QStringLiteral("血压"), QStringLiteral("血压值(mmHg}"),
         {QStringLiteral("收缩压"), QStringLiteral("舒张压"), QStringLiteral("平均动脉压")}, false, true,
         QStringLiteral("血压分析图"), QStringLiteral("血压监测分析图"),
         {{S::Value1, QStringLiteral("请输入收缩压(mmHg):")}, {S::Check1, QString()},
          {S::Value2, QStringLiteral("请输入舒张压(mmHg):")}, {S::Check2, QString()},
          {S::Comment, QStringLiteral("请输入本次监测备注描述:")}}},
        {QStringLiteral("XT"), QStringLiteral("血糖监测(&G)"), 2, true, 0, 100, {QStringLiteral("血糖(mmol/L)")},
         {QStringLiteral("血糖(mmol/L)")}, QStringLiteral("血糖"), QStringLiteral("血糖值(mmol/L)"), {}, true, false,
         QStringLiteral("血糖分析图"), QStringLiteral("血糖监测分析图"),
         {{S::Value1, QStringLiteral("请输入血糖值(mmol/L):")}, {S::Check1, QString()},
          {S::Comment, QStringLiteral("请输入本次检测备注描述")}}},
        {QStringLiteral("CRL"), QStringLiteral("出入量检测(&K)"), 6, false, 0, 2000, {QStringLiteral("入量(ml)"), QStringLiteral("出量(ml)")},
         {QStringLiteral("入量(ml)"), QStringLiteral("出量(ml)")}, QStringLiteral("剂量"), QStringLiteral("出入量(ml)"),
         {QStringLiteral("入量"), QStringLiteral("出量")}, false, true, QStringLiteral("病人出入量分析图"),
         QStringLiteral("病人出入量分析图"),
         {{S::Value1, QStringLiteral("请输入入量(ml):")}, {S::Check1, QString()}, {S::Value2, QStringLiteral("请输入出量(ml):")},
          {S::Check2, QString()}, {S::Comment, QStringLiteral("请输入本次监测的备注描述")}}},
    }};
    return kinds;
}

// Matches the trimmed name against each kind's short name, ignoring case, so " xy " gives the
// index of XY; an unknown name gives -1.
int Tm_FrameCaseJKJC::KindOf(const QString &shortName)
{
    for (int i = 0; i < KindCount; ++i)
        if (Kinds()[size_t(i)].k.compare(shortName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Decimal kinds parse as a C-locale float, so "36.5" passes but "36,5" does not; other kinds parse
// as int, so "72.5" fails. The value must be finite, lie in the kind's closed range and not exceed
// `systolic`. For example, with a range of 35 to 42, "42" passes and "42.1" fails. `value` is
// written only on success.
bool Tm_FrameCaseJKJC::CheckValue(int kind, const QString &text, double *value, double systolic)
{
    const Kind &k = Kinds()[size_t(kind)];
    const QString typed = text.trimmed();
    bool ok = false;
    double v = 0;
    if (k.decimal) {
        const float f = QLocale::c().toFloat(typed, &ok);
        v = double(f);
    } else {
        v = QLocale::c().toInt(typed, &ok);
    }
    if (!ok || !std::isfinite(v) || v < k.low || v > k.high || v > systolic)
        return false;
    if (value)
        *value = v;
    return true;
}

// Readings of XT shown in the full list get a date-only time and two decimals; picked ones get
// hours and minutes and one decimal. TW always gets one decimal. XY and CRL show two integer
// values, and the other kinds show one.
Tm_FrameCaseJKJC::Row Tm_FrameCaseJKJC::MakeRow(int kind, const MonitoringStore::Reading &r, bool picked)
{
    Row row;
    row.recordSN = r.recordSN;
    row.time = r.testTime;
    const bool sugar = kind == XT;
    row.timeText = r.testTime.toString(sugar && !picked ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm"));
    switch (kind) {
    case TW: row.values << shortestText(r.fValue[0], 1); break;
    case XT: row.values << shortestText(r.fValue[0], picked ? 1 : 2); break;
    case XY:
    case CRL: row.values << QString::number(r.iValue[0]) << QString::number(r.iValue[1]); break;
    default: row.values << QString::number(r.iValue[0]); break;
    }
    return row;
}

// The x of each point is the row's position in the list, not its time. Values are read back from
// the row texts, so a missing column reads as 0.
QList<QList<QPointF>> Tm_FrameCaseJKJC::SeriesPoints(int kind, const QList<Row> &rows)
{
    const int count = kind == XY ? 3 : kind == CRL ? 2 : 1;
    QList<QList<QPointF>> series(count);
    for (QList<QPointF> &s : series)
        s.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        const double first = row.values.value(0).toDouble();
        series[0].append(QPointF(i, first));
        if (count >= 2)
            series[1].append(QPointF(i, row.values.value(1).toDouble()));
        if (kind == XY) {
            const double sys = first, dia = row.values.value(1).toDouble();
            // The third XY series lies a third of the way from the second value up to the first:
            // 120 and 80 give 80 + 40/3 ≈ 93.33.
            series[2].append(QPointF(i, dia + (sys - dia) / 3.0));
        }
    }
    return series;
}

QString Tm_FrameCaseJKJC::ChartCaption(int kind, const QList<Row> &rows)
{
    const Kind &k = Kinds()[size_t(kind)];
    if (rows.isEmpty())
        return k.plainTitle;
    // Takes its first and last times from the ends of the list, so it shows the covered span only
    // while the rows stay in time order.
    return rows.first().timeText + QStringLiteral(" 至 ") + rows.last().timeText + k.rangeTitle;
}

// Builds a new chart that the caller owns: a value axis of row positions, a value axis for
// readings and one line series per value.
QChart *Tm_FrameCaseJKJC::BuildChart(int kind, const QList<Row> &rows)
{
    const Kind &k = Kinds()[size_t(kind)];
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    const QList<QList<QPointF>> points = SeriesPoints(kind, rows);
    const QList<MarkerShape> shapes = shapesOf(kind);
    auto *x = new QValueAxis;
    x->setLabelFormat(QStringLiteral("%d"));
    const int n = int(rows.size());
    // Half a step of room on each side keeps the end markers off the plot edge; with no rows the
    // range is -0.5 to 0.5.
    x->setRange(-0.5, qMax(0, n - 1) + 0.5);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    // Roughly ten ticks at most: the interval is n/10 rounded up, so 25 rows give ticks every 3
    // positions.
    x->setTickInterval(qMax(1, (n + 9) / 10));
    x->setTitleText(QStringLiteral("Χ轴点"));
    auto *y = new QValueAxis;
    y->setTitleText(k.axisTitle);
    y->setLabelFormat(k.decimal ? QStringLiteral("%.1f") : QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Start at infinities so the first point sets both bounds; with no points they would stay
    // infinite, which the empty case below replaces.
    double low = qInf(), high = -qInf();
    for (int s = 0; s < points.size(); ++s) {
        auto *series = new QLineSeries;
        series->setName(k.seriesTitles.value(s));
        const QColor colour = kSeriesColours[s];
        series->setColor(colour);
        series->replace(points.at(s));
        series->setMarkerSize(10);
        series->setLightMarker(marker(shapes.value(s), colour));
        series->setSelectedLightMarker(marker(shapes.value(s), Qt::red));
        // The mean pressure carries no labels; the others as the kind has them.
        series->setPointLabelsVisible(k.pointLabels && n <= kMaxLabelledPoints && !(kind == XY && s == 2));
        series->setPointLabelsFormat(QStringLiteral("@yPoint"));
        series->setPointLabelsClipping(false);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        for (const QPointF &p : points.at(s)) {
            low = qMin(low, p.y());
            high = qMax(high, p.y());
        }
    }
    if (n == 0) {
        low = k.low;
        high = k.high;
    }
    // Pads by a tenth of the span but at least 1. Readings from 36.5 to 38.5 span 2, so the
    // padding is 1 and the axis starts at 35.5 and ends at 39.5 before nice numbers widen it.
    const double pad = qMax(1.0, (high - low) * 0.1);
    y->setRange(low - pad, high + pad);
    y->applyNiceNumbers();
    chart->legend()->setVisible(k.legend);
    chart->legend()->setAlignment(Qt::AlignTop);
    return chart;
}

// Draws the chart of `rows` inside the page margins and leaves a band two text lines high beneath
// it for the caption. Nothing is drawn when the margins leave no area.
void Tm_FrameCaseJKJC::RenderChart(PrintJob &job, int kind, const QList<Row> &rows)
{
    QPainter &p = job.painter();
    const PrintJob::Margins m = job.margins();
    const QSize page = job.pageSize();
    const QRect area(QPoint(m.left, m.top), QPoint(page.width() - m.right, page.height() - m.bottom));
    if (area.width() <= 0 || area.height() <= 0)
        return;
    p.setFont(PrintJob::bodyFont());
    p.setPen(PrintJob::bodyColor());
    const QFontMetrics fm = p.fontMetrics();
    const int captionHeight = 2 * (fm.height() + fm.leading());
    const QRect chartArea(area.left(), area.top(), area.width(), area.height() - captionHeight);
    p.drawText(QRect(area.left(), chartArea.bottom() + 1, area.width(), captionHeight), Qt::AlignCenter | Qt::TextSingleLine,
               ChartCaption(kind, rows));

    // The chart is laid out at screen size units and drawn through the
    // painter's scale, so lines and text come out at the device's resolution.
    const double scale = job.dpiX() / 96.0;
    // The scene owns the chart once it is added and deletes it when the scene goes out of scope at
    // the end of this call.
    QGraphicsScene scene;
    QChart *chart = BuildChart(kind, rows);
    scene.addItem(chart);
    const QSizeF logical(chartArea.width() / scale, chartArea.height() / scale);
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    chart->setBackgroundVisible(false);
    p.save();
    // Maps the chart's logical rectangle onto the device rectangle. At 600 dpi the scale is 6.25,
    // so a 4000-pixel-wide area is laid out as 640 units.
    scene.render(&p, QRectF(chartArea), QRectF(QPointF(0, 0), logical), Qt::IgnoreAspectRatio);
    p.restore();
}

Tm_FrameCaseJKJC::Tm_FrameCaseJKJC(QWidget *parent)
    : TCasePage(QStringLiteral("监测记录"), Rights::ReadMonitoring, parent)
{
    m_Label_RightHint = makeRightHint(QStringLiteral("你没有访问监测记录的权限"));

    m_PageControl = makeTabbedContent(&m_Panel_Content);
    // Tabs are added in kind order, so a tab's index equals its kind; PrintPage relies on this.
    for (int kind = 0; kind < KindCount; ++kind)
        buildTab(kind);
    m_PageLayout->addWidget(m_Label_RightHint, 1);
}

Tm_FrameCaseJKJC::~Tm_FrameCaseJKJC() = default;

// Creates both lists, the buttons, the bin and the chart of one kind and lays them out as one tab.
// Object names are built from the kind's short name.
void Tm_FrameCaseJKJC::buildTab(int kind)
{
    const Kind &k = Kinds()[size_t(kind)];
    Tab &t = m_tabs[size_t(kind)];
    t.page = new QWidget;
    t.page->setObjectName(QStringLiteral("m_TabSheet_") + k.k);
    auto name = [&](QWidget *w, const QString &objectName) { w->setObjectName(objectName); };

    t.raw = new ReadingList(this, kind, t.page);
    name(t.raw, QStringLiteral("m_ListView_JCJL_") + k.k);
    t.raw->setHeaderLabels(QStringList{QStringLiteral("监测时间")} + k.valueColumns);
    t.chosen = new ReadingList(this, kind, t.page);
    name(t.chosen, QStringLiteral("m_ListView_JCJL_") + k.k + QStringLiteral("Sel"));
    t.chosen->setHeaderLabels(QStringList{QStringLiteral("监测时间")} + k.chartColumns + QStringList{QStringLiteral("Χ轴点")});
    for (QTreeWidget *list : {static_cast<QTreeWidget *>(t.raw), static_cast<QTreeWidget *>(t.chosen)}) {
        list->setColumnWidth(0, 130);
        for (int c = 1; c < list->columnCount(); ++c)
            list->setColumnWidth(c, 80);
    }
    // itemEntered needs the mouse tracking that ReadingList turns on. The last column holds the
    // row position written by redrawChart, and that position is the index of the matching chart
    // point.
    connect(t.chosen, &QTreeWidget::itemEntered, this, [this, kind](QTreeWidgetItem *item) {
        bool ok = false;
        const int position = item->text(item->columnCount() - 1).toInt(&ok);
        if (ok)
            highlightPoint(kind, position);
    });

    t.append = new QPushButton(QStringLiteral("录入数据"), t.page);
    name(t.append, QStringLiteral("m_SpeedButton_JCJL_") + k.k + QStringLiteral("_Append"));
    t.append->setToolTip(QStringLiteral("输入检测数据"));
    connect(t.append, &QPushButton::clicked, this, [this, kind] { appendReading(kind); });
    t.batch = new QPushButton(QStringLiteral("批量提取"), t.page);
    name(t.batch, QStringLiteral("m_SpeedButton_JCJL_") + k.k + QStringLiteral("_BatchSelect"));
    t.batch->setToolTip(QStringLiteral("选择部分范围检测数据用于图表分析"));
    connect(t.batch, &QPushButton::clicked, this, [this, kind] { batchSelect(kind); });
    // The bin is a plain label, so the page's eventFilter answers its drag events.
    t.bin = new QLabel(t.page);
    name(t.bin, QStringLiteral("m_Image_") + k.k + QStringLiteral("DeleteDustBin"));
    t.bin->setToolTip(QStringLiteral("回收站"));
    t.bin->setPixmap(ImageLists::Dustbin(0));
    t.bin->setFixedSize(36, 36);
    t.bin->setAlignment(Qt::AlignCenter);
    t.bin->setAcceptDrops(true);
    t.bin->installEventFilter(this);

    // Starts with an empty chart, whose value axis falls back to the kind's range.
    t.chart = new QChartView(BuildChart(kind, {}), t.page);
    name(t.chart, QStringLiteral("m_Chart_JCJL_") + k.k);
    t.chart->setRenderHint(QPainter::Antialiasing);
    // A picture of the readings: nothing to do there with the keyboard.
    t.chart->setFocusPolicy(Qt::NoFocus);
    t.chart->setAccessibleName(k.plainTitle);
    t.chart->setMinimumHeight(220);
    t.caption = new QLabel(k.plainTitle, t.page);
    name(t.caption, QStringLiteral("m_Label_JCJL_") + k.k + QStringLiteral("_Caption"));
    t.caption->setAlignment(Qt::AlignCenter);

    auto *rawLabel = new QLabel(QStringLiteral("原始监测数据(&D):"), t.page);
    rawLabel->setBuddy(t.raw);
    auto *chosenLabel = new QLabel(QStringLiteral("所提取用于") + k.word + QStringLiteral("分析图的监测数据(&F):"), t.page);
    chosenLabel->setBuddy(t.chosen);
    auto *between = new QLabel(QStringLiteral("用鼠标拖拽以提取或放回监测数据   ←     →"), t.page);
    between->setAlignment(Qt::AlignCenter);

    auto *lists = new QGridLayout;
    lists->addWidget(rawLabel, 0, 0);
    lists->addWidget(between, 0, 1);
    lists->addWidget(chosenLabel, 0, 2);
    lists->addWidget(t.raw, 1, 0, 1, 2);
    lists->addWidget(t.chosen, 1, 2);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(t.append);
    buttons->addWidget(t.batch);
    buttons->addStretch(1);
    buttons->addWidget(t.bin);
    auto *layout = new QVBoxLayout(t.page);
    layout->addLayout(lists, 2);
    layout->addLayout(buttons);
    layout->addWidget(t.chart, 3);
    layout->addWidget(t.caption);
    m_PageControl->addTab(t.page, k.caption);
}

void Tm_FrameCaseJKJC::AttachCase(TCaseObject &caseObject, const CUserSecurityData &user)
{
    TCasePage::AttachCase(caseObject, user);
    // Readings are loaded only with the read right; without it the content panel is hidden and the
    // right hint is shown instead.
    const bool mayRead = Rights::has(user.Rights, Rights::ReadMonitoring);
    if (mayRead)
        for (int kind : {TW, XL, XY, XT, HX, CRL})
            loadRawList(kind);
    m_Panel_Content->setVisible(mayRead);
    m_Panel_Content->setEnabled(mayRead);
    m_Label_RightHint->setVisible(!mayRead);
    // A disabled bin also makes binAccepts refuse, so the delete right stops drops and the Delete
    // key alike.
    for (Tab &t : m_tabs) {
        t.append->setEnabled(Rights::has(user.Rights, Rights::AddMonitoring));
        t.bin->setEnabled(Rights::has(user.Rights, Rights::DeleteMonitoring));
    }
}

// Replaces every row of `list`. Painting is held off while items are built and added in one call.
// A chart list gets an extra empty last column, which redrawChart fills with positions.
void Tm_FrameCaseJKJC::fillList(QTreeWidget *list, int kind, const QList<Row> &rows, bool chartList)
{
    Q_UNUSED(kind)
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const Row &row : rows) {
        QStringList texts = QStringList{row.timeText} + row.values;
        if (chartList)
            texts << QString();
        auto *item = new QTreeWidgetItem(texts);
        item->setData(0, kRecordRole, row.recordSN);
        item->setData(0, kTimeRole, row.time);
        items.append(item);
    }
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

// Fills the full list with every stored reading of this kind for the case, in the order the store
// returns them, formatted as unpicked.
void Tm_FrameCaseJKJC::loadRawList(int kind)
{
    if (!caseObject())
        return;
    bool ok = false;
    const QList<MonitoringStore::Reading> readings = MonitoringStore(Tm_CaseDataModule::currentMainDb())
                                                         .ListReadings(caseObject()->CaseNumber, Kinds()[size_t(kind)].itemType, &ok);
    QList<Row> rows;
    rows.reserve(readings.size());
    for (const MonitoringStore::Reading &r : readings)
        rows.append(MakeRow(kind, r, false));
    fillList(m_tabs[size_t(kind)].raw, kind, rows, false);
}

namespace {

// Reads rows back from the tree items. Only `valueCount` value columns are taken, so the position
// column of a picked list is left out.
QList<Tm_FrameCaseJKJC::Row> rowsOf(const QTreeWidget *list, int valueCount)
{
    QList<Tm_FrameCaseJKJC::Row> rows;
    rows.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        Tm_FrameCaseJKJC::Row row;
        row.recordSN = item->data(0, kRecordRole).toInt();
        row.time = item->data(0, kTimeRole).toDateTime();
        row.timeText = item->text(0);
        for (int c = 1; c <= valueCount; ++c)
            row.values << item->text(c);
        rows.append(row);
    }
    return rows;
}

} // namespace

QList<Tm_FrameCaseJKJC::Row> Tm_FrameCaseJKJC::rawRows(int kind) const
{
    return rowsOf(m_tabs[size_t(kind)].raw, int(Kinds()[size_t(kind)].valueColumns.size()));
}

QList<Tm_FrameCaseJKJC::Row> Tm_FrameCaseJKJC::chartRows(int kind) const
{
    return rowsOf(m_tabs[size_t(kind)].chosen, int(Kinds()[size_t(kind)].valueColumns.size()));
}

// Must follow every change to the picked list: it renumbers the position column from 0, rebuilds
// the chart from the list and updates the caption.
void Tm_FrameCaseJKJC::redrawChart(int kind)
{
    Tab &t = m_tabs[size_t(kind)];
    const int xColumn = t.chosen->columnCount() - 1;
    for (int i = 0; i < t.chosen->topLevelItemCount(); ++i)
        t.chosen->topLevelItem(i)->setText(xColumn, QString::number(i));
    const QList<Row> rows = chartRows(kind);
    QChart *old = t.chart->chart();
    t.chart->setChart(BuildChart(kind, rows));
    // QChartView::setChart releases the previous chart without deleting it, so it is deleted here
    // once the view has the new one.
    delete old;
    t.caption->setText(ChartCaption(kind, rows));
}

// Clears the selection in every series, then selects point `position` where the series has it, so
// the hovered row's points show in red. A position out of range leaves nothing selected.
void Tm_FrameCaseJKJC::highlightPoint(int kind, int position)
{
    QChart *chart = m_tabs[size_t(kind)].chart->chart();
    for (QAbstractSeries *s : chart->series()) {
        auto *series = qobject_cast<QXYSeries *>(s);
        if (!series)
            continue;
        series->deselectAllPoints();
        if (position >= 0 && position < series->count())
            series->selectPoint(position);
    }
}

bool Tm_FrameCaseJKJC::acceptsDrop(int kind, QTreeWidget *target, QObject *source) const
{
    const Tab &t = m_tabs[size_t(kind)];
    // The source must be the opposite list of the same tab.
    QTreeWidget *from = target == t.chosen ? static_cast<QTreeWidget *>(t.raw) : static_cast<QTreeWidget *>(t.chosen);
    return source == from && from->currentItem() && from->currentItem()->isSelected();
}

// Moves the current row of the source list into the other list, keeping the target in time order.
// It copies the time text and the value columns, adds an empty position column when the target is
// the chart list, deletes the original and redraws. It returns false when acceptsDrop refuses.
bool Tm_FrameCaseJKJC::dropBetweenLists(int kind, bool toChart)
{
    Tab &t = m_tabs[size_t(kind)];
    QTreeWidget *from = toChart ? static_cast<QTreeWidget *>(t.raw) : static_cast<QTreeWidget *>(t.chosen);
    QTreeWidget *to = toChart ? static_cast<QTreeWidget *>(t.chosen) : static_cast<QTreeWidget *>(t.raw);
    if (!acceptsDrop(kind, to, from))
        return false;
    QTreeWidgetItem *item = from->currentItem();
    // With target times 08:00 and 10:00, a 09:00 row goes to position 1; a row equal to an
    // existing time goes in front of it.
    const QDateTime time = item->data(0, kTimeRole).toDateTime();
    // Before the first row whose time is the same or later.
    int position = 0;
    while (position < to->topLevelItemCount() && time > to->topLevelItem(position)->data(0, kTimeRole).toDateTime())
        ++position;
    const int values = int(Kinds()[size_t(kind)].valueColumns.size());
    QStringList texts{item->text(0)};
    for (int c = 1; c <= values; ++c)
        texts << item->text(c);
    if (toChart)
        texts << QString();
    auto *copy = new QTreeWidgetItem(texts);
    copy->setData(0, kRecordRole, item->data(0, kRecordRole));
    copy->setData(0, kTimeRole, time);
    to->insertTopLevelItem(position, copy);
    delete from->takeTopLevelItem(from->indexOfTopLevelItem(item));
    redrawChart(kind);
    return true;
}

// Only rows of the full list may go to the bin, and only while the bin is enabled and the row is
// current and selected.
bool Tm_FrameCaseJKJC::binAccepts(int kind, QObject *source) const
{
    const Tab &t = m_tabs[size_t(kind)];
    return t.bin->isEnabled() && source == t.raw && t.raw->currentItem() && t.raw->currentItem()->isSelected();
}

// Handles drags onto each tab's bin label: it switches the label between Dustbin images 0 and 1
// and swallows the events it handles.
bool Tm_FrameCaseJKJC::eventFilter(QObject *watched, QEvent *event)
{
    for (int kind = 0; kind < KindCount; ++kind) {
        Tab &t = m_tabs[size_t(kind)];
        if (watched != t.bin)
            continue;
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto *drag = static_cast<QDragEnterEvent *>(event);
            if (binAccepts(kind, drag->source())) {
                drag->acceptProposedAction();
                t.bin->setPixmap(ImageLists::Dustbin(0));
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            t.bin->setPixmap(ImageLists::Dustbin(1));
            return true;
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const bool accepted = binAccepts(kind, drop->source());
            // IgnoreAction keeps the source view from removing the row itself; the row leaves the
            // list only if the deletion below succeeds.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            // The question comes after the drag has ended, not inside it.
            if (accepted)
                QTimer::singleShot(0, this, [this, kind] { dropOnBin(kind); });
            return true;
        }
        default:
            break;
        }
    }
    return TCasePage::eventFilter(watched, event);
}

// Deletes the current row of the full list from the store. The check is repeated here because the
// call also comes from the Delete key and from a deferred timer, when the list may have changed.
bool Tm_FrameCaseJKJC::dropOnBin(int kind)
{
    Tab &t = m_tabs[size_t(kind)];
    if (!caseObject() || !binAccepts(kind, t.raw))
        return false;
    QTreeWidgetItem *item = t.raw->currentItem();
    const int recordSN = item->data(0, kRecordRole).toInt();
    const QString time = item->text(0);
    // Without this setting the reading is deleted at once; with it, the question shows the row's
    // time and values in a form chosen per kind.
    if (Settings::flag(Setting::HintDeleteData)) {
        QString value;
        switch (kind) {
        case TW: value = QStringLiteral("    体温值:") + item->text(1); break;
        case XL: value = QStringLiteral("    心率值:") + item->text(1); break;
        case HX: value = QStringLiteral("检测结果:每分钟") + item->text(1) + QStringLiteral("次"); break;
        case XY: value = QStringLiteral("    血压值:") + item->text(1) + QStringLiteral("/") + item->text(2) + QStringLiteral("mmHg"); break;
        case XT: value = QStringLiteral("    血糖值:") + item->text(1) + QStringLiteral("mmol/L"); break;
        default:
            value = QStringLiteral("    入量:") + item->text(1) + QStringLiteral("ml  出量:") + item->text(2) + QStringLiteral("ml");
            break;
        }
        if (!Prompter::instance().question(QStringLiteral("确实要删除吗?\n") + time + value, kPrompt))
            return false;
    }
    if (!MonitoringStore(Tm_CaseDataModule::currentMainDb()).DeleteReading(recordSN, caseObject()->CaseNumber)) {
        Prompter::instance().message(QStringLiteral("监测数据删除失败!该数据可能已被他人删除."), kPrompt, Prompter::Icon::Error);
        return false;
    }
    // The picked list is emptied because the reload below puts every reading back into the full
    // list; otherwise the picked rows would show in both lists.
    t.chosen->clear();
    redrawChart(kind);
    loadRawList(kind);
    Tm_DustbinCartoon(t.bin);
    return true;
}

// Asks the time first, then walks the kind's steps in table order. Cancelling any prompt or
// failing any check returns before anything is stored.
void Tm_FrameCaseJKJC::appendReading(int kind)
{
    Tab &t = m_tabs[size_t(kind)];
    if (!caseObject() || !t.append->isEnabled())
        return;
    const Kind &k = Kinds()[size_t(kind)];
    Prompter &prompter = Prompter::instance();
    QString when;
    // The time must come back in "yyyy-MM-dd hh:mm:ss" form; any other text fails the validity
    // check below.
    if (InputText(QStringLiteral("请选择监测时间:"), when, 3) != 1)
        return;
    const QDateTime time = QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!time.isValid()) {
        prompter.message(QStringLiteral("输入的时间无效!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    QString typed[2], comment;
    double value[2] = {0, 0};
    for (const auto &[step, prompt] : k.steps) {
        switch (step) {
        case Step::Value1:
        case Step::Value2: {
            QString &text = typed[step == Step::Value1 ? 0 : 1];
            if (InputText(prompt, text, 0) != 1)
                return;
            break;
        }
        case Step::Comment:
            if (InputText(prompt, comment, 0) != 1)
                return;
            break;
        case Step::Check1:
        case Step::Check2: {
            const int i = step == Step::Check1 ? 0 : 1;
            // The diastolic pressure may not lie above the systolic.
            const double limit = kind == XY && i == 1 ? value[0] : qInf();
            // For XY the second value is limited by the first, which was already checked because
            // Check1 precedes Check2 in the table. For example, 120 then 130 is refused.
            if (!CheckValue(kind, typed[i], &value[i], limit)) {
                prompter.message(kInvalid, kPrompt, Prompter::Icon::Error);
                return;
            }
            break;
        }
        }
    }
    MonitoringStore::Reading r;
    r.caseSN = caseObject()->CaseNumber;
    r.patientName = caseObject()->PatientName;
    r.itemType = k.itemType;
    r.testTime = time;
    r.comment = comment.trimmed();
    r.operatorSN = user().UserSN;
    r.operatorName = user().UserName;
    // Decimal kinds store only the first value as a float; XY and CRL store both values as
    // integers, and the other kinds store one.
    if (k.decimal) {
        r.fValue[0] = value[0];
    } else {
        r.iValue[0] = int(value[0]);
        if (kind == XY || kind == CRL)
            r.iValue[1] = int(value[1]);
    }
    if (!MonitoringStore(Tm_CaseDataModule::currentMainDb()).AddReading(r)) {
        prompter.message(QStringLiteral("监测数据保存失败!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    // As after a delete, the picked list is emptied so the reload does not show rows twice.
    t.chosen->clear();
    redrawChart(kind);
    loadRawList(kind);
}

// Asks a start and an end time and splits all stored readings of the kind between the lists: those
// within the closed range go to the picked list, the rest to the full list. Both lists are
// replaced, so earlier manual picks are dropped.
void Tm_FrameCaseJKJC::batchSelect(int kind)
{
    if (!caseObject())
        return;
    QString from, to;
    if (InputText(QStringLiteral("请选择起始时间范围:"), from, 3) != 1)
        return;
    if (InputText(QStringLiteral("请选择终止时间范围:"), to, 3) != 1)
        return;
    const QDateTime start = QDateTime::fromString(from, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QDateTime end = QDateTime::fromString(to, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!start.isValid() || !end.isValid()) {
        Prompter::instance().message(QStringLiteral("输入的时间无效!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    // Equal times are allowed and pick readings at exactly that time.
    if (start > end) {
        Prompter::instance().message(QStringLiteral("输入错误! 终止时间必须大于起始时间!"), kPrompt, Prompter::Icon::Error);
        return;
    }
    const QList<MonitoringStore::Reading> readings = MonitoringStore(Tm_CaseDataModule::currentMainDb())
                                                         .ListReadings(caseObject()->CaseNumber, Kinds()[size_t(kind)].itemType);
    // Both groups are formatted as picked, so for XT the full list here shows minutes and one
    // decimal, unlike after loadRawList.
    QList<Row> inside, outside;
    for (const MonitoringStore::Reading &r : readings)
        (r.testTime >= start && r.testTime <= end ? inside : outside).append(MakeRow(kind, r, true));
    Tab &t = m_tabs[size_t(kind)];
    fillList(t.raw, kind, outside, false);
    fillList(t.chosen, kind, inside, true);
    redrawChart(kind);
}

// Prints the chart of the current tab's picked rows. It returns false only when no tab index maps
// to a kind.
bool Tm_FrameCaseJKJC::PrintPage()
{
    const int kind = m_PageControl->currentIndex();
    if (kind < 0 || kind >= KindCount)
        return false;
    const QList<Row> rows = chartRows(kind);
    ShowPrintPreview(QStringLiteral("青岚舟病历系统-监测分析图打印"), [&](PrintJob &job) { RenderChart(job, kind, rows); }, this);
    return true;
}
