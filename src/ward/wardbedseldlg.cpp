#include "ward/wardbedseldlg.h"

#include "core/casedatamodule.h"
#include "core/corestore.h"
#include "core/librarystore.h"
#include "ui/dialogbuttons.h"
#include "ui/recordgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

Tm_WardBedSelDlg::Tm_WardBedSelDlg(int sectionSN, QWidget *parent) : QDialog(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_WardBedSelDlg"));
    setWindowTitle(QStringLiteral("病房床位选择窗口"));
    m_DBGrid_Bed = new QTableView(this);
    m_DBGrid_Bed->setObjectName(QStringLiteral("m_DBGrid_Bed"));
    auto *label = new QLabel(QStringLiteral("科室病床一览表:"), this);
    label->setBuddy(m_DBGrid_Bed);

    m_model->setHorizontalHeaderLabels({QStringLiteral("科室名称"), QStringLiteral("床位名称"), QStringLiteral("所在病房"),
                                        QStringLiteral("床位描述")});
    QSqlDatabase db = Tm_CaseDataModule::currentMainDb();
    CoreStore core(db);
    QHash<int, QString> sectionNames;
    for (const LibraryStore::Record &bed : LibraryStore(db).beds(sectionSN)) {
        const int section = bed.value(QStringLiteral("SectionSN")).toInt();
        if (!sectionNames.contains(section))
            sectionNames.insert(section, core.sectionName(section));
        auto *first = new QStandardItem(sectionNames.value(section));
        first->setData(bed.value(QStringLiteral("RecordSN")), Qt::UserRole);
        m_model->appendRow({first, new QStandardItem(bed.value(QStringLiteral("BedName")).toString()),
                            new QStandardItem(bed.value(QStringLiteral("WardName")).toString()),
                            new QStandardItem(bed.value(QStringLiteral("Memo")).toString())});
    }
    m_DBGrid_Bed->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_Bed);
    for (int c = 0; c < 3; ++c)
        m_DBGrid_Bed->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    if (m_model->rowCount() > 0)
        m_DBGrid_Bed->selectRow(0);
    connect(m_DBGrid_Bed, &QTableView::doubleClicked, this, &Tm_WardBedSelDlg::m_BitBtn_OkClick);

    QHBoxLayout *buttons = MakeOkCancelRow(this, m_BitBtn_Ok, m_BitBtn_Cancel, QStringLiteral("确认选择(&O)"),
                                           QStringLiteral("取消选择(&C)"), false);
    connect(m_BitBtn_Ok, &QPushButton::clicked, this, &Tm_WardBedSelDlg::m_BitBtn_OkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_DBGrid_Bed, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

int Tm_WardBedSelDlg::rowCount() const
{
    return m_model->rowCount();
}

void Tm_WardBedSelDlg::m_BitBtn_OkClick()
{
    const QModelIndex current = m_DBGrid_Bed->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid())
        return;
    m_bed = m_model->item(current.row(), 0)->data(Qt::UserRole).toInt();
    accept();
}
