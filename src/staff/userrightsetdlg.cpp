#include "staff/userrightsetdlg.h"

#include "core/rights.h"
#include "ui/accessnames.h"
#include "ui/dialogbuttons.h"
#include "ui/prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tm_UserRightSetDlg::Tm_UserRightSetDlg(CUserSecurityData &record, QWidget *parent) : QDialog(parent), m_record(record)
{
    setObjectName(QStringLiteral("Tm_UserRightSetDlg"));
    setWindowTitle(QStringLiteral("用户权限设置窗口"));

    m_Label_Prompt = MakePromptPanel(this, QStringLiteral("请设置< ") + record.UserName + QStringLiteral(" >的操作权限"),
                                     "m_Label_Prompt");

    auto *group = new QGroupBox(this);
    auto *grid = new QGridLayout(group);
    const QList<Rights::Right> &rights = Rights::all();
    const QList<bool> flags = Rights::toFlags(record.Rights);
    const int perColumn = (int(rights.size()) + 1) / 2;
    for (int i = 0; i < rights.size(); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(rights.at(i).caption), group);
        box->setObjectName(QString::fromLatin1(rights.at(i).boxName));
        // Set before the handler is connected: opening shows no warning.
        box->setChecked(flags.at(i));
        grid->addWidget(box, i % perColumn, i / perColumn);
        m_CheckBoxes << box;
    }
    m_CheckBox_SystemRight = m_CheckBoxes.first();
    connect(m_CheckBox_SystemRight, &QCheckBox::clicked, this, &Tm_UserRightSetDlg::m_CheckBox_SystemRightClick);

    QHBoxLayout *buttons = MakeOkCancelRow(this, m_BitBtn_Ok, m_BitBtn_Cancel, QStringLiteral("确认(&O)"),
                                           QStringLiteral("取消(&C)"), false);
    connect(m_BitBtn_Ok, &QPushButton::clicked, this, &Tm_UserRightSetDlg::m_BitBtn_OkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Label_Prompt);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

void Tm_UserRightSetDlg::m_CheckBox_SystemRightClick(bool checked)
{
    if (!checked)
        return;
    Prompter::instance().message(QStringLiteral("特别提醒:\n你赋予该医师 <系统管理权限> ,意味着其可以:\n\n"
                                                "1.任意修改系统各项重要参数!\n"
                                                "2.可以任意删除,增加,修改其它操作人员权限!\n"
                                                "3.可以删除系统病案资料!!!\n\n"
                                                "一般应该仅给系统管理员该权限."),
                                 QStringLiteral("警告"), Prompter::Icon::Warning);
}

void Tm_UserRightSetDlg::m_BitBtn_OkClick()
{
    QList<bool> flags;
    for (QCheckBox *box : std::as_const(m_CheckBoxes))
        flags << box->isChecked();
    m_record.Rights = Rights::fromFlags(flags);
    accept();
}
