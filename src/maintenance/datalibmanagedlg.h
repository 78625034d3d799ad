#pragma once

#include <QDialog>

class CaseAdminPage;
class OptionsPage;
class PrintSetupPage;
class QPushButton;
class Tm_Frame_MZCaseSetup;

// "系统数据维护窗口": hosts the maintenance frame. The case administration and
// the libraries are written at once; the options pages keep theirs until
// "确认(&O)", which writes the print settings and then the general options.
// "取消(&C)" writes nothing.
class Tm_DataLibManageDlg : public QDialog
{
    Q_OBJECT

public:
    explicit Tm_DataLibManageDlg(QWidget *parent = nullptr);

    void accept() override;

    Tm_Frame_MZCaseSetup *m_Frame_MZCaseSetup;
    OptionsPage *m_optionsPage;
    PrintSetupPage *m_printPage;
    CaseAdminPage *m_casePage;
    QPushButton *m_BitBtn_Ok;
    QPushButton *m_BitBtn_Cancel;
};
