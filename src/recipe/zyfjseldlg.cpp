#include "recipe/zyfjseldlg.h"

#include "core/casedatamodule.h"

#include <QApplication>
#include <QToolButton>

namespace {

LibrarySelDlg::Setup setup()
{
    LibrarySelDlg::Setup s;
    s.objectName = QStringLiteral("Tm_ZYFJSelDlg");
    s.caption = QStringLiteral("方剂选择窗口");
    s.listCaption = QStringLiteral("选择基本方剂(&F):");
    s.gridName = QStringLiteral("m_DBGrid_FJ");
    s.editName = QStringLiteral("m_Edit_SearchContent");
    s.okText = QStringLiteral("确认(&O)");
    s.table = LibraryStore::kFormulas;
    s.orderColumn = "PY";
    using F = LibraryModel::Format;
    s.columns = {{QStringLiteral("MC"), QStringLiteral("名称"), F::Text},
                 {QStringLiteral("GY"), QStringLiteral("功用主治"), F::Text},
                 {QStringLiteral("XYSYZ"), QStringLiteral("西医适应症"), F::Text}};
    s.widths = {110, 300};
    s.kinds = {{QStringLiteral("按拼音检索(&P)"), QStringLiteral("按拼音检索(&I):"), QStringLiteral("PY"), true},
               {QStringLiteral("按功用检索(&G)"), QStringLiteral("按功用检索(&I):"), QStringLiteral("GY"), false},
               {QStringLiteral("按西医适应症检索(&X)"), QStringLiteral("按西医适应症检索(&I):"), QStringLiteral("XYSYZ"), false},
               {QStringLiteral("按五笔检索(&W)"), QStringLiteral("按五笔检索(&I):"), QStringLiteral("WuBi"), false}};
    s.maxLength = 10;
    s.upperCase = false;
    return s;
}

} // namespace

Tm_ZYFJSelDlg::Tm_ZYFJSelDlg(QWidget *owner, const QString &prompt, const QSqlDatabase &db)
    : LibrarySelDlg(setup(), prompt, db, owner)
{
    m_Edit_SearchContent = m_Edit_Search;
    m_DBGrid_FJ = m_Grid;
}

QString Tm_ZYFJSelDlg::formulaName() const
{
    return chosen().value(QStringLiteral("MC")).toString().trimmed();
}

int RunSelectFormula(const QString &prompt, int &formulaSN, QString &formulaName)
{
    formulaSN = -1;
    formulaName.clear();
    Tm_ZYFJSelDlg dialog(QApplication::activeWindow(), prompt, Tm_CaseDataModule::currentMainDb());
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    formulaSN = dialog.formulaSN();
    formulaName = dialog.formulaName();
    return 1;
}
