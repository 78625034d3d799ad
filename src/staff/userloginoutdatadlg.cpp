#include "staff/userloginoutdatadlg.h"

#include "core/casedatamodule.h"
#include "core/oledate.h"
#include "core/staffstore.h"
#include "ui/recordgrid.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

Tm_UserLoginoutDataDlg::Tm_UserLoginoutDataDlg(QWidget *parent) : QDialog(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_UserLoginoutDataDlg"));
    setWindowTitle(QStringLiteral("操作员登陆系统资料查阅"));

    auto *range = new QGroupBox(QStringLiteral("设置查询时间范围"), this);
    // Both on today: the day's logins are what is looked for most.
    m_DateTimePicker_Begin = new QDateEdit(QDate::currentDate(), range);
    m_DateTimePicker_Begin->setObjectName(QStringLiteral("m_DateTimePicker_Begin"));
    m_DateTimePicker_Begin->setCalendarPopup(true);
    m_DateTimePicker_Begin->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_DateTimePicker_End = new QDateEdit(QDate::currentDate(), range);
    m_DateTimePicker_End->setObjectName(QStringLiteral("m_DateTimePicker_End"));
    m_DateTimePicker_End->setCalendarPopup(true);
    m_DateTimePicker_End->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_BitBtn_Query = new QPushButton(QStringLiteral("生成资料"), range);
    m_BitBtn_Query->setObjectName(QStringLiteral("m_BitBtn_Query"));
    m_BitBtn_Query->setDefault(true);
    m_BitBtn_Exit = new QPushButton(QStringLiteral("退出窗口"), range);
    m_BitBtn_Exit->setObjectName(QStringLiteral("m_BitBtn_Exit"));
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(new QLabel(QStringLiteral("起始操作日期"), range));
    rangeLayout->addWidget(m_DateTimePicker_Begin);
    rangeLayout->addSpacing(12);
    rangeLayout->addWidget(new QLabel(QStringLiteral("截止操作日期"), range));
    rangeLayout->addWidget(m_DateTimePicker_End);
    rangeLayout->addStretch();
    rangeLayout->addWidget(m_BitBtn_Query);
    rangeLayout->addWidget(m_BitBtn_Exit);

    m_DBGrid_MemoData = new QTableView(this);
    m_DBGrid_MemoData->setObjectName(QStringLiteral("m_DBGrid_MemoData"));
    m_DBGrid_MemoData->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_MemoData);
    auto *gridLabel = new QLabel(QStringLiteral("操作员操作系统的资料:"), this);
    gridLabel->setBuddy(m_DBGrid_MemoData);
    m_model->setHorizontalHeaderLabels({QStringLiteral("√操作类别"), QStringLiteral("√操作者"),
                                        QStringLiteral("√使用系统模块"), QStringLiteral("√动作日期时间"),
                                        QStringLiteral("√工作站名称"), QStringLiteral("√工作站IP")});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(gridLabel);
    layout->addWidget(m_DBGrid_MemoData, 1);

    connect(m_BitBtn_Query, &QPushButton::clicked, this, &Tm_UserLoginoutDataDlg::m_BitBtn_QueryClick);
    connect(m_BitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 520);
}

QColor Tm_UserLoginoutDataDlg::flagColor(int flag)
{
    return flag == 1 ? QColor(Qt::red) : flag == 0 ? QColor(Qt::blue) : QColor(Qt::black);
}

void Tm_UserLoginoutDataDlg::m_BitBtn_QueryClick()
{
    m_model->removeRows(0, m_model->rowCount());
    const QDateTime from = OleDate::DayBound(false, m_DateTimePicker_Begin->date().startOfDay());
    const QDateTime to = OleDate::DayBound(true, m_DateTimePicker_End->date().startOfDay());
    for (const StaffStore::LoginRow &r : StaffStore(Tm_CaseDataModule::currentMainDb()).loginRows(from, to)) {
        QList<QStandardItem *> items;
        const QColor colour = flagColor(r.flag);
        for (const QString &text : StaffStore::loginRowTexts(r)) {
            auto *item = new QStandardItem(text);
            item->setForeground(colour);
            items << item;
        }
        m_model->appendRow(items);
    }
    QHeaderView *header = m_DBGrid_MemoData->horizontalHeader();
    for (int c = 0; c < m_model->columnCount() - 1; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}
