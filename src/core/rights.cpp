#include "core/rights.h"

namespace Rights {

const QList<Right> &all()
{
    static const QList<Right> rights = {
        {SystemAdmin, "系统管理员权限", "m_CheckBox_SystemRight"},
        {Admission, "出入院登记权限", "m_CheckBox_CRYDJ"},
        {ReadFrontPage, "查阅病历首页权限", "m_CheckBox_BLSY_Read"},
        {EditFrontPage, "编辑病历首页权限", "m_CheckBox_BLSY_Edit"},
        {ReadProgressNotes, "查阅病程记录权限", "m_CheckBox_MZJL_Read"},
        {AddProgressNotes, "增加病程记录权限", "m_CheckBox_MZJL_Append"},
        {DeleteProgressNotes, "删除病程记录权限", "m_CheckBox_MZJL_Delete"},
        {DeleteRecipe, "删除处方权限", "m_CheckBox_CFJL_Delete"},
        {WriteRecipe, "书写处方权限", "m_CheckBox_CFJL_Append"},
        {ReadRecipe, "查阅处方权限", "m_CheckBox_CFJL_Read"},
        {ReadMonitoring, "查阅监测记录权限", "m_CheckBox_JCJL_Read"},
        {AddMonitoring, "增加监测数据权限", "m_CheckBox_JCJL_Append"},
        {DeleteMonitoring, "删除监测数据权限", "m_CheckBox_JCJL_Delete"},
        {AssignBedAndStaff, "设置病人主管医师权限", "m_CheckBox_SZZGYS"},
        {Deposits, "设置住院收费权限", "m_CheckBox_ZYSF"},
        {Statistics, "病案资料统计权限", "m_CheckBox_CaseTotal"},
        {AddExamination, "增加辅助检查权限", "m_CheckBox_FZJC_Append"},
        {DeleteExamination, "删除辅助检查权限", "m_CheckBox_FZJC_Delete"},
        {ReadExamination, "查阅辅助检查权限", "m_CheckBox_FZJC_Read"},
        {FeeEntry, "住院费用记帐权限", "m_CheckBox_ZYFYJZ"},
    };
    return rights;
}

quint32 allRights()
{
    quint32 mask = 0;
    for (const Right &r : all())
        mask |= r.bit;
    return mask;
}

QList<bool> toFlags(quint32 mask)
{
    QList<bool> flags;
    for (const Right &r : all())
        flags << has(mask, r.bit);
    return flags;
}

quint32 fromFlags(const QList<bool> &flags)
{
    quint32 mask = 0;
    const QList<Right> &rights = all();
    for (qsizetype i = 0; i < rights.size() && i < flags.size(); ++i) {
        if (flags.at(i))
            mask |= rights.at(i).bit;
    }
    return mask;
}

} // namespace Rights
