#pragma once

#include <QImage>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Page 1 of the maintenance frame, "系统综合选项(&1)": the unit name, the case
// window's pages and buttons, the prompts, the lock period, the cover picture,
// the external picture viewer and the background sound. Read from the
// "综合选项" settings when made; written only by writeSettings (the dialog's OK).
class OptionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit OptionsPage(QWidget *parent = nullptr);

    void readSettings();
    void writeSettings() const;

    QLineEdit *m_Edit_Unit_Name;
    QCheckBox *m_CheckBox_BLSY;
    QCheckBox *m_CheckBox_BCJL;
    QCheckBox *m_CheckBox_DZCF;
    QCheckBox *m_CheckBox_JKJC;
    QCheckBox *m_CheckBox_FZJC;
    QCheckBox *m_CheckBox_SaveHintCaseClose;
    QCheckBox *m_CheckBox_HintDeleteData;
    QCheckBox *m_CheckBox_DisplayOpenButtonOnCaseDlg;
    QCheckBox *m_CheckBox_DisplaySearchButtonOnCaseDlg;
    QCheckBox *m_CheckBox_DisplayYXWSButtonOnCaseDlg;
    QCheckBox *m_CheckBox_DisplayStudyButtonOnCaseDlg;
    QSpinBox *m_SpinEdit_SystemLockMinute;
    QLineEdit *m_Edit_FlagImageFileName;
    QLabel *m_Image_Flag;
    QPushButton *m_Button_FlagImage;
    QLineEdit *m_Edit_ExternalPictureViewer;
    QPushButton *m_Button_PictureViewer;
    QLineEdit *m_Edit_BackMidiMusic;
    QPushButton *m_Button_BackMidiMusic;

    void BrowseFlagImage();
    void BrowsePictureViewer();
    void BrowseBackMusic();

    // The cover picture as loaded; null when there is none.
    QImage flagImage() const { return m_flag; }

signals:
    void unitNameChanged(const QString &name);

private:
    bool loadFlag(const QString &fileName);
    void showFlag();

    QImage m_flag;
};
