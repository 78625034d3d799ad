#include "recipe/zytypeseldlg.h"

#include "core/casedatamodule.h"
#include "ui/dialogbuttons.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

Tm_ZYTypeSelDlg::Tm_ZYTypeSelDlg(QWidget *owner, const QString &prompt, const QSqlDatabase &db)
    : QDialog(owner), m_db(db)
{
    setObjectName(QStringLiteral("Tm_ZYTypeSelDlg"));
    setWindowTitle(QStringLiteral("中药类别窗口"));

    m_Panel_Wizard = new QLabel(prompt, this);
    m_Panel_Wizard->setObjectName(QStringLiteral("m_Panel_Wizard"));
    m_Panel_Wizard->setFrameShape(QFrame::StyledPanel);
    m_Panel_Wizard->setMinimumHeight(36);
    QFont headingFont = m_Panel_Wizard->font();
    headingFont.setBold(true);
    m_Panel_Wizard->setFont(headingFont);

    m_Panel_Process = new QWidget(this);
    m_Panel_Process->setObjectName(QStringLiteral("m_Panel_Process"));
    m_BitBtn_Add = new QPushButton(QStringLiteral("增加(&A)"), m_Panel_Process);
    m_BitBtn_Add->setObjectName(QStringLiteral("m_BitBtn_Add"));
    m_BitBtn_Delete = new QPushButton(QStringLiteral("删除(&E)"), m_Panel_Process);
    m_BitBtn_Delete->setObjectName(QStringLiteral("m_BitBtn_Delete"));
    auto *process = new QHBoxLayout(m_Panel_Process);
    process->setContentsMargins(0, 0, 0, 0);
    process->addWidget(m_BitBtn_Add);
    process->addWidget(m_BitBtn_Delete);
    process->addStretch();

    m_model = new LibraryModel(db, LibraryStore::kHerbTypes, nullptr,
                               {{QStringLiteral("Name"), QStringLiteral("类别名称")},
                                {QStringLiteral("Memo"), QStringLiteral("备注")}},
                               this);
    m_DBGrid_Type = new QTableView(this);
    m_DBGrid_Type->setObjectName(QStringLiteral("m_DBGrid_Type"));
    m_DBGrid_Type->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_Type);
    m_DBGrid_Type->setColumnWidth(0, 160);
    auto *listLabel = new QLabel(QStringLiteral("请选择(&L)"), this);
    listLabel->setBuddy(m_DBGrid_Type);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Panel_Wizard);
    layout->addWidget(m_Panel_Process);
    layout->addWidget(listLabel);
    layout->addWidget(m_DBGrid_Type, 1);
    layout->addLayout(MakeOkCancelRow(this, m_BitBtn_Ok, m_BitBtn_Cancel));
    m_BitBtn_Ok->setText(QStringLiteral("确认(&O)"));
    resize(480, 420);

    // A prompt picks; no prompt maintains.
    const bool picking = !prompt.trimmed().isEmpty();
    m_Panel_Wizard->setVisible(picking);
    m_Panel_Process->setVisible(!picking);

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            m_DBGrid_Type->selectRow(0);
    });
    connect(m_DBGrid_Type, &QTableView::doubleClicked, this, &Tm_ZYTypeSelDlg::accept);
    connect(m_BitBtn_Add, &QPushButton::clicked, this, &Tm_ZYTypeSelDlg::m_BitBtn_AddClick);
    connect(m_BitBtn_Delete, &QPushButton::clicked, this, &Tm_ZYTypeSelDlg::m_BitBtn_DeleteClick);
    m_model->reload();
    m_DBGrid_Type->setFocus();
}

void Tm_ZYTypeSelDlg::m_BitBtn_AddClick()
{
    Prompter &p = Prompter::instance();
    QString name;
    if (InputText(QStringLiteral("请输入新分类的名称"), name, 0) != 1)
        return;
    if (name.trimmed().isEmpty()) {
        p.message(QStringLiteral("输入的名称无效!"), QStringLiteral("提示"), Prompter::Icon::Error);
        return;
    }
    QString memo;
    if (InputText(QStringLiteral("请输入新分类的备注"), memo, 0) != 1)
        return;
    LibraryStore store(m_db);
    if (store.addHerbType(name, memo) < 0) {
        p.message(store.lastError(), QStringLiteral("提示"), Prompter::Icon::Error);
        return;
    }
    m_model->reload();
}

void Tm_ZYTypeSelDlg::m_BitBtn_DeleteClick()
{
    const int row = qMax(0, m_DBGrid_Type->currentIndex().row());
    const LibraryStore::Record *r = m_model->record(row);
    if (!r)
        return;
    const QString name = r->value(QStringLiteral("Name")).toString().trimmed();
    Prompter &p = Prompter::instance();
    if (!p.question(QStringLiteral("删除 ") + name + QStringLiteral(" 分类后\r\n原来属于该类的中药将不属于任何类!\r\n\r\n确认删除吗?"),
                    QStringLiteral("提示")))
        return;
    LibraryStore store(m_db);
    if (!store.deleteHerbType(m_model->key(row)))
        p.message(store.lastError(), QStringLiteral("提示"), Prompter::Icon::Error);
    m_model->reload();
}

void Tm_ZYTypeSelDlg::accept()
{
    if (m_model->rowCount() == 0)
        return;
    const int row = qMax(0, m_DBGrid_Type->currentIndex().row());
    const LibraryStore::Record *r = m_model->record(row);
    if (!r)
        return;
    m_typeSN = m_model->key(row);
    m_typeName = r->value(QStringLiteral("Name")).toString().trimmed();
    QDialog::accept();
}

int RunSelectHerbType(const QString &prompt, int &typeSN, QString &typeName)
{
    Tm_ZYTypeSelDlg dialog(QApplication::activeWindow(), prompt, Tm_CaseDataModule::currentMainDb());
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    typeSN = dialog.typeSN();
    typeName = dialog.typeName();
    return 1;
}
