#pragma once

#include "case/casepage.h"
#include "pages/monitoringstore.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <array>

class PrintJob;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ReadingList;

// The monitoring page of the case window: one tab per kind of bedside
// reading, each with the list of all readings, the list of those chosen for
// the chart (dragged across, or picked by period), the line chart, entry of a
// reading and a waste bin to drop one on for deleting it.
class Tm_FrameCaseJKJC : public TCasePage
{
    Q_OBJECT

public:
    explicit Tm_FrameCaseJKJC(QWidget *parent = nullptr);
    ~Tm_FrameCaseJKJC() override;

    void AttachCase(TCaseObject &caseObject, const CUserSecurityData &user) override;
    bool PrintPage() override;

    enum KindIndex { TW, XL, HX, XY, XT, CRL, KindCount };

    // One step of entering a reading, in the order they are asked.
    enum class Step { Value1, Value2, Comment, Check1, Check2 };
    struct Kind {
        QString k;                  // the name part of the tab's controls
        QString caption;            // tab caption
        int itemType;               // ItemType
        bool decimal;               // FValue1 (a 32-bit float) or IValue1/IValue2
        double low, high;           // valid input, inclusive
        QStringList valueColumns;   // raw list, after "监测时间"
        QStringList chartColumns;   // chart list, after "监测时间" and before "Χ轴点"
        QString word;               // in the chart list's label
        QString axisTitle;
        QStringList seriesTitles;   // empty: one unnamed series
        bool pointLabels;
        bool legend;
        QString plainTitle, rangeTitle;
        QList<std::pair<Step, QString>> steps; // prompts with their checks between them
    };
    static const std::array<Kind, KindCount> &Kinds();
    // The tab of a short name (TW, XL, HX, XY, XT, CRL, any case); -1 when unknown.
    static int KindOf(const QString &shortName);

    // A value typed for a kind: a number (decimal kinds: as a 32-bit float)
    // within the kind's range, and for the diastolic pressure not above the
    // systolic. Text that is no number, "nan" and "inf" are refused.
    static bool CheckValue(int kind, const QString &text, double *value, double systolic = qInf());

    // A row of either list: the time, its shown text, the values' texts and the key.
    struct Row {
        int recordSN = -1;
        QDateTime time;
        QString timeText;
        QStringList values;
    };
    // How a reading is shown; `picked` for lists filled by a period pick.
    static Row MakeRow(int kind, const MonitoringStore::Reading &reading, bool picked);
    // The chart's series (one, two, or three for the blood pressure with its
    // mean pressure), x the position of the row in `rows`.
    static QList<QList<QPointF>> SeriesPoints(int kind, const QList<Row> &rows);
    // The caption under the chart.
    static QString ChartCaption(int kind, const QList<Row> &rows);
    // A new chart of those rows (owned by the caller).
    static QChart *BuildChart(int kind, const QList<Row> &rows);
    // Prints the chart stretched into the page's margins, drawn at the
    // device's resolution, its caption below it.
    static void RenderChart(PrintJob &job, int kind, const QList<Row> &rows);

    struct Tab {
        QWidget *page = nullptr;
        QTreeWidget *raw = nullptr;    // m_ListView_JCJL_<K>
        QTreeWidget *chosen = nullptr; // m_ListView_JCJL_<K>Sel
        QPushButton *append = nullptr;
        QPushButton *batch = nullptr;
        QLabel *bin = nullptr;        // m_Image_<K>DeleteDustBin
        QChartView *chart = nullptr;  // m_Chart_JCJL_<K>
        QLabel *caption = nullptr;    // m_Label_JCJL_<K>_Caption
    };
    const Tab &tab(int kind) const { return m_tabs[size_t(kind)]; }
    QList<Row> rawRows(int kind) const;
    QList<Row> chartRows(int kind) const;

    // What the controls do, for tests and the case window.
    void appendReading(int kind);               // "录入数据"
    void batchSelect(int kind);                 // "批量提取"
    // Drops the selected row of one list of the tab on the other; false when
    // the drop is not accepted.
    bool dropBetweenLists(int kind, bool toChart);
    // Drops the selected raw-list row on the waste bin.
    bool dropOnBin(int kind);
    // The chart-list row under the mouse: its point turns red in every series.
    void highlightPoint(int kind, int position);

    QWidget *m_Panel_Content;
    QLabel *m_Label_RightHint;
    QTabWidget *m_PageControl;

private:
    friend class ReadingList;
    void buildTab(int kind);
    void loadRawList(int kind);
    void fillList(QTreeWidget *list, int kind, const QList<Row> &rows, bool chartList);
    void redrawChart(int kind);
    bool acceptsDrop(int kind, QTreeWidget *target, QObject *source) const;
    bool binAccepts(int kind, QObject *source) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::array<Tab, KindCount> m_tabs;
};
