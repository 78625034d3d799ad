#include "recipe/xyseldlg.h"

#include <QToolButton>

namespace {

LibrarySelDlg::Setup setup()
{
    LibrarySelDlg::Setup s;
    s.objectName = QStringLiteral("Tm_XYSelDlg");
    s.caption = QStringLiteral("西药选择窗口");
    s.listCaption = QStringLiteral("西药列表:");
    s.gridName = QStringLiteral("m_DBGrid_XY");
    s.editName = QStringLiteral("m_Edit_PinYin");
    s.table = LibraryStore::kDrugs;
    s.orderColumn = "PinYin";
    using F = LibraryModel::Format;
    s.columns = {{QStringLiteral("DrugName"), QStringLiteral("名称"), F::Text},
                 {QStringLiteral("Latin"), QStringLiteral("拉丁名"), F::Text},
                 {QStringLiteral("GG"), QStringLiteral("规格"), F::Text},
                 {QStringLiteral("DW"), QStringLiteral("单位"), F::Text},
                 {QStringLiteral("UnitPrice"), QStringLiteral("单价"), F::Price},
                 {QStringLiteral("Usuage"), QStringLiteral("参考说明"), F::Text}};
    s.widths = {150, 150, 100, 50, 60};
    s.kinds = {{QStringLiteral("按拼音编码选择药物"), QStringLiteral("拼音选择"), QStringLiteral("PinYin"), false},
               {QStringLiteral("按五笔编码选择药物"), QStringLiteral("五笔选择"), QStringLiteral("WuBi"), false},
               {QStringLiteral("按汉字名称选择药物"), QStringLiteral("药名选择"), QStringLiteral("DrugName"), false}};
    s.upperCase = true;
    return s;
}

} // namespace

Tm_XYSelDlg::Tm_XYSelDlg(QWidget *owner, const QString &prompt, const QSqlDatabase &db)
    : LibrarySelDlg(setup(), prompt, db, owner)
{
    m_Edit_PinYin = m_Edit_Search;
    m_DBGrid_XY = m_Grid;
    m_Label_SelType->setText(QStringLiteral("拼音选择:"));
}
