#pragma once

#include "core/usersecurity.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

// "用户权限设置窗口": one check box per right of an operator's mask. The
// record's name is shown; on OK its rights hold the new mask, built from zero.
class Tm_UserRightSetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_UserRightSetDlg(CUserSecurityData &record, QWidget *parent = nullptr);

    QLabel *m_Label_Prompt;
    QList<QCheckBox *> m_CheckBoxes; // in the order of Rights::all()
    QCheckBox *m_CheckBox_SystemRight;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;

private:
    void m_CheckBox_SystemRightClick(bool checked);
    void m_BitBtn_OkClick();

    CUserSecurityData &m_record;
};
