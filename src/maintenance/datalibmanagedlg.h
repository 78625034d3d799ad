#pragma once

#include <QDialog>

class QPushButton;
class Tm_Frame_MZCaseSetup;

// "系统数据维护窗口": hosts the maintenance frame. The libraries are written
// at once; the options pages keep theirs until "确认(&O)".
class Tm_DataLibManageDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_DataLibManageDlg(QWidget *parent = nullptr);

    Tm_Frame_MZCaseSetup *m_Frame_MZCaseSetup;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;
};
