#include "recipe/zyseldlg.h"

#include <QToolButton>

namespace {

LibrarySelDlg::Setup setup()
{
    LibrarySelDlg::Setup s;
    s.objectName = QStringLiteral("Tm_ZYSelDlg");
    s.caption = QStringLiteral("中药选择窗口");
    s.listCaption = QStringLiteral("中药列表:");
    s.gridName = QStringLiteral("m_DBGrid_ZY");
    s.editName = QStringLiteral("m_Edit_PinYin");
    s.table = LibraryStore::kHerbs;
    s.orderColumn = "PY";
    using F = LibraryModel::Format;
    s.columns = {{QStringLiteral("MC"), QStringLiteral("药物名称"), F::Text},
                 {QStringLiteral("GG"), QStringLiteral("规格"), F::Text},
                 {QStringLiteral("DW"), QStringLiteral("单位"), F::Text},
                 {QStringLiteral("DJ"), QStringLiteral("单价"), F::Price},
                 {QStringLiteral("TypeName"), QStringLiteral("所属类别"), F::Text},
                 {QStringLiteral("CKSM"), QStringLiteral("参考说明"), F::Text}};
    s.widths = {110, 70, 50, 60, 90};
    s.kinds = {{QStringLiteral("按拼音编码选择药物"), QStringLiteral("拼音选择"), QStringLiteral("PY"), false},
               {QStringLiteral("按五笔编码选择药物"), QStringLiteral("五笔选择"), QStringLiteral("WuBi"), false},
               {QStringLiteral("按汉字名称选择药物"), QStringLiteral("药名选择"), QStringLiteral("MC"), false}};
    s.maxLength = 10;
    s.upperCase = true;
    return s;
}

} // namespace

Tm_ZYSelDlg::Tm_ZYSelDlg(QWidget *owner, const QString &prompt, const QSqlDatabase &db)
    : LibrarySelDlg(setup(), prompt, db, owner)
{
    m_Edit_PinYin = m_Edit_Search;
    m_DBGrid_ZY = m_Grid;
    m_Label_SelType->setText(QStringLiteral("拼音选择:"));
}
