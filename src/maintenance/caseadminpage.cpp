#include "maintenance/caseadminpage.h"

#include "case/launchers.h"
#include "maintenance/caseadminmodel.h"
#include "ui/prompter.h"
#include "ui/recordgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("提示");

void inform(const QString &text)
{
    Prompter::instance().message(text, kCaption, Prompter::Icon::Information);
}

void fail(const QString &text, const QString &why)
{
    Prompter::instance().message(why.isEmpty() ? text : text + QStringLiteral("\n") + why, QStringLiteral("错误..."),
                                 Prompter::Icon::Error);
}

} // namespace

CaseAdminPage::CaseAdminPage(const QSqlDatabase &db, QWidget *parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("CaseAdminPage"));
    m_model = new CaseAdminModel(db, this);
    m_DBGrid_CaseList = new QTableView(this);
    m_DBGrid_CaseList->setObjectName(QStringLiteral("m_DBGrid_CaseList"));
    m_DBGrid_CaseList->setAccessibleName(QStringLiteral("病案列表"));
    m_DBGrid_CaseList->setModel(m_model);
    SetUpRecordGrid(m_DBGrid_CaseList);
    const int widths[CaseAdminModel::ColumnCount] = {80, 80, 60, 44, 90, 220, 100, 90};
    for (int c = 0; c < CaseAdminModel::ColumnCount; ++c)
        m_DBGrid_CaseList->setColumnWidth(c, widths[c]);

    m_Label_CaseCount = new QLabel(this);
    m_Label_CaseCount->setObjectName(QStringLiteral("m_Label_CaseCount"));
    auto *search = new QLabel(QStringLiteral("拼音检索病案:"), this);
    m_Edit_CasePinYin = new QLineEdit(this);
    m_Edit_CasePinYin->setObjectName(QStringLiteral("m_Edit_CasePinYin"));
    m_Edit_CasePinYin->setMaximumWidth(160);
    search->setBuddy(m_Edit_CasePinYin);
    m_BitBtn_CaseLock = new QPushButton(QStringLiteral("封存(&L)"), this);
    m_BitBtn_CaseLock->setObjectName(QStringLiteral("m_BitBtn_CaseLock"));
    m_BitBtn_CaseUnlock = new QPushButton(QStringLiteral("解封(&U)"), this);
    m_BitBtn_CaseUnlock->setObjectName(QStringLiteral("m_BitBtn_CaseUnlock"));
    m_BitBtn_CaseDelete = new QPushButton(QStringLiteral("删除(&E)"), this);
    m_BitBtn_CaseDelete->setObjectName(QStringLiteral("m_BitBtn_CaseDelete"));
    m_BitBtn_CaseArchive = new QPushButton(QStringLiteral("归档打印(&A)"), this);
    m_BitBtn_CaseArchive->setObjectName(QStringLiteral("m_BitBtn_CaseArchive"));
    m_BitBtn_CaseArchive->setToolTip(QStringLiteral("把选中病案的全部内容打印成一个PDF文件,供病案室归档"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_Label_CaseCount);
    bar->addSpacing(24);
    bar->addWidget(search);
    bar->addWidget(m_Edit_CasePinYin);
    bar->addStretch(1);
    bar->addWidget(m_BitBtn_CaseLock);
    bar->addWidget(m_BitBtn_CaseUnlock);
    bar->addWidget(m_BitBtn_CaseDelete);
    bar->addWidget(m_BitBtn_CaseArchive);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_DBGrid_CaseList, 1);
    layout->addLayout(bar);

    connect(m_BitBtn_CaseLock, &QPushButton::clicked, this, &CaseAdminPage::SealCase);
    connect(m_BitBtn_CaseUnlock, &QPushButton::clicked, this, &CaseAdminPage::UnsealCase);
    connect(m_BitBtn_CaseDelete, &QPushButton::clicked, this, &CaseAdminPage::DeleteCase);
    connect(m_BitBtn_CaseArchive, &QPushButton::clicked, this, &CaseAdminPage::ArchiveCase);
    connect(m_Edit_CasePinYin, &QLineEdit::textChanged, this, &CaseAdminPage::JumpToPinYin);
    showCount();
    if (m_model->rowCount() > 0)
        m_DBGrid_CaseList->selectRow(0);
}

void CaseAdminPage::showCount()
{
    m_Label_CaseCount->setText(QStringLiteral("系统共 %1 条病案").arg(m_model->total()));
}

int CaseAdminPage::currentRow(bool sayWhenNone)
{
    const int row = m_model->rowCount() == 0 ? -1 : qMax(0, m_DBGrid_CaseList->currentIndex().row());
    if (row < 0 && sayWhenNone)
        inform(QStringLiteral("未选择病案!"));
    return row;
}

void CaseAdminPage::reloadAt(int row)
{
    m_model->reload();
    if (m_model->rowCount() > 0) {
        const int at = qBound(0, row, m_model->rowCount() - 1);
        m_DBGrid_CaseList->selectRow(at);
        m_DBGrid_CaseList->scrollTo(m_model->index(at, 0));
    }
}

void CaseAdminPage::JumpToPinYin(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    const int row = CaseAdminStore(m_db).RowOfPinYin(text);
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_DBGrid_CaseList->selectRow(row);
    m_DBGrid_CaseList->scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
}

void CaseAdminPage::SealCase()
{
    const int row = currentRow(true);
    if (row < 0)
        return;
    const CaseListRow c = *m_model->row(row);
    if (c.isLocked) {
        inform(QStringLiteral("该病案已被封存!"));
        return;
    }
    CaseAdminStore store(m_db);
    switch (store.ForceSeal(c.caseSN)) {
    case CaseAdminStore::Result::Done: break;
    case CaseAdminStore::Result::AlreadySealed: inform(QStringLiteral("该病案已被封存!")); break;
    case CaseAdminStore::Result::Missing: inform(QStringLiteral("该病案已不存在!")); break;
    default: fail(QStringLiteral("封存病案失败!"), store.lastError()); break;
    }
    reloadAt(row);
}

void CaseAdminPage::UnsealCase()
{
    const int row = currentRow(true);
    if (row < 0)
        return;
    const CaseListRow c = *m_model->row(row);
    if (!c.isLocked) {
        inform(QStringLiteral("该病案并未被封存!"));
        return;
    }
    if (!Prompter::instance().question(QStringLiteral("该病案正被封存,的确要强制解除封存吗?"), kCaption))
        return;
    CaseAdminStore store(m_db);
    switch (store.ForceUnseal(c.caseSN)) {
    case CaseAdminStore::Result::Done: break;
    case CaseAdminStore::Result::NotSealed: inform(QStringLiteral("该病案并未被封存!")); break;
    case CaseAdminStore::Result::Missing: inform(QStringLiteral("该病案已不存在!")); break;
    default: fail(QStringLiteral("解除封存失败!"), store.lastError()); break;
    }
    reloadAt(row);
}

void CaseAdminPage::DeleteCase()
{
    const int row = currentRow(true);
    if (row < 0)
        return;
    const CaseListRow c = *m_model->row(row);
    const QString sealed = QStringLiteral("当前病案已被封存,你不能删除一个正被封存的病案!");
    if (c.isLocked) {
        inform(sealed);
        return;
    }
    if (!Prompter::instance().question(QStringLiteral("待删除的病人是: ") + c.patientName.trimmed()
                                           + QStringLiteral("\n\n删除后该病人的数据将从数据库中永久删除,的确要删吗?"),
                                       kCaption))
        return;
    CaseAdminStore store(m_db);
    switch (store.DeleteCase(c.caseSN)) {
    case CaseAdminStore::Result::Done:
        reloadAt(row);
        m_Label_CaseCount->setText(QStringLiteral("共%1个病案").arg(m_model->total()));
        return;
    case CaseAdminStore::Result::Sealed: inform(sealed); break;
    case CaseAdminStore::Result::Missing: inform(QStringLiteral("该病案已不存在!")); break;
    default: fail(QStringLiteral("删除病案失败!"), store.lastError()); break;
    }
    reloadAt(row);
}

void CaseAdminPage::ArchiveCase()
{
    const int row = currentRow(true);
    if (row < 0)
        return;
    const CaseListRow c = *m_model->row(row);
    QString file = Prompter::instance().saveFileName(
        QStringLiteral("病案归档文件"),
        QStringLiteral("病案%1-%2.pdf").arg(c.caseSN).arg(c.patientName.trimmed()), QStringLiteral("PDF文件 (*.pdf)"));
    if (file.isEmpty())
        return;
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    QString why;
    if (!WriteCaseArchive(c.caseSN, file, &why)) {
        fail(QStringLiteral("病案归档打印失败!"), why);
        return;
    }
    inform(QStringLiteral("病案已归档打印到文件 %1").arg(file));
}
