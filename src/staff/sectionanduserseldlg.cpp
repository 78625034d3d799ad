#include "staff/sectionanduserseldlg.h"

#include "core/casedatamodule.h"
#include "core/shareddefs.h"
#include "core/staffstore.h"
#include "ui/dialogbuttons.h"
#include "ui/recordgrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QStandardItem *cell(const QString &text, const QVariant &key = QVariant())
{
    auto *item = new QStandardItem(text);
    if (key.isValid())
        item->setData(key, Qt::UserRole);
    return item;
}

} // namespace

Tm_SectionAndUserSelDlg::Tm_SectionAndUserSelDlg(const QString &prompt, int mode, QWidget *parent)
    : QDialog(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("Tm_SectionAndUserSelDlg"));
    setWindowTitle(QStringLiteral("选择窗口"));

    m_Panel_Wizard = MakePromptPanel(this, prompt, "m_Panel_Wizard");

    const bool sections = mode == Sections;
    m_Label_List = new QLabel(sections ? QStringLiteral("科室部门列表(&L):") : QStringLiteral("操作人员列表(&L):"), this);
    m_DBGrid_List = new QTableView(this);
    m_DBGrid_List->setObjectName(QStringLiteral("m_DBGrid_List"));
    m_Label_List->setBuddy(m_DBGrid_List);

    QSqlDatabase db = Tm_CaseDataModule::currentMainDb();
    StaffStore store(db);
    if (sections) {
        m_model->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("科室部门名称")});
        for (const StaffStore::Section &s : store.sections())
            m_model->appendRow({cell(QString::number(s.sn), s.sn), cell(s.name.trimmed(), s.name)});
    } else {
        m_model->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("操作人员名称"),
                                            QStringLiteral("操作员职别")});
        for (const StaffStore::Operator &o : store.operators())
            m_model->appendRow({cell(QString::number(o.sn), o.sn), cell(o.name, o.name), cell(RoleName(o.role))});
    }
    m_DBGrid_List->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_List);
    m_DBGrid_List->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (m_model->rowCount() > 0)
        m_DBGrid_List->selectRow(0);
    connect(m_DBGrid_List, &QTableView::doubleClicked, this, &Tm_SectionAndUserSelDlg::m_BitBtn_OkClick);

    QHBoxLayout *buttons = MakeOkCancelRow(this, m_BitBtn_Ok, m_BitBtn_Cancel, QStringLiteral("确认选择(&O)"),
                                           QStringLiteral("取消选择(&C)"), false);
    connect(m_BitBtn_Ok, &QPushButton::clicked, this, &Tm_SectionAndUserSelDlg::m_BitBtn_OkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Panel_Wizard);
    layout->addWidget(m_Label_List);
    layout->addWidget(m_DBGrid_List, 1);
    layout->addLayout(buttons);
    resize(420, 440);
}

int Tm_SectionAndUserSelDlg::rowCount() const
{
    return m_model->rowCount();
}

void Tm_SectionAndUserSelDlg::m_BitBtn_OkClick()
{
    const QModelIndex current = m_DBGrid_List->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid())
        return;
    m_sn = m_model->item(current.row(), 0)->data(Qt::UserRole).toInt();
    m_name = m_model->item(current.row(), 1)->data(Qt::UserRole).toString();
    accept();
}

int SelectSectionOrUserDialog(const QString &prompt, int mode, QString &name, int &sn)
{
    Tm_SectionAndUserSelDlg dialog(prompt, mode, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    name = dialog.chosenName();
    sn = dialog.chosenSN();
    return 1;
}
