#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTextEdit;

// Page 2 of the maintenance frame, "打印参数设置(&2)": fonts, sizes and colours
// of titles and body, margins, the prescription heading switches, a preview of
// a prescription in those settings inside a page inset by the margins, the
// printer's page size and "页面(&K)". Read from the "打印设置" settings when
// made; written only by writeSettings (the dialog's OK).
class PrintSetupPage : public QWidget
{
    Q_OBJECT

public:
    explicit PrintSetupPage(QWidget *parent = nullptr);

    void readSettings();
    void writeSettings() const;
    // The hospital name the preview's heading shows.
    void setUnitName(const QString &name);

    // Colour boxes: named standard and extended colours; a stored colour that
    // is none of them is added as "自定义".
    static void FillColorBox(QComboBox *box);
    static void SelectColor(QComboBox *box, int windowsColor);
    static int SelectedColor(const QComboBox *box);

    QSpinBox *m_SpinEdit_Print_ContentFontSize;
    QComboBox *m_ColorBox_Content;
    QSpinBox *m_SpinEdit_Print_MainTitleFontSize;
    QComboBox *m_ColorBox_MainTitle;
    QSpinBox *m_SpinEdit_Left;
    QSpinBox *m_SpinEdit_Top;
    QSpinBox *m_SpinEdit_Right;
    QSpinBox *m_SpinEdit_Bottom;
    QCheckBox *m_CheckBox_RecipeHead_PatientID;
    QCheckBox *m_CheckBox_RecipeHead_Address;
    QCheckBox *m_CheckBox_RecipeHead_Telephone;
    QCheckBox *m_CheckBox_RecipePrintYZ;
    QCheckBox *m_CheckBox_RecipePrintYF;
    QFrame *m_Panel_PrintBJExample;
    QTextEdit *m_RichEdit_Print_Example;
    QLabel *m_Label_PaperSize;
    QPushButton *m_Button_PageSetup;

    // The system's print dialog; true when the operator confirmed. Tests put their own in.
    std::function<bool(QPrinter &, QWidget *)> runPrintDialog;

    void BuildPreview();
    void PlacePreview();
    void ShowPaperSize();
    void PageSetup();
    // The preview's text, heading first.
    QString previewHeading() const;

private:
    QString m_unitName;
};
