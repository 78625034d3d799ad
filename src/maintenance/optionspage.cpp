/*
 * Builds and runs the general options page: a unit name, check boxes for case-window modules and
 * prompts, an idle-lock period, a cover picture with its preview, an external picture viewer and a
 * background sound file. The constructor creates and lays out every widget, wires the three browse
 * buttons and forwards name edits as unitNameChanged, then calls readSettings to fill the widgets
 * from Settings. The kFlagBoxes table pairs ten check boxes with their settings, so readSettings
 * and writeSettings each handle them in one loop. loadFlag and showFlag share m_flag: loadFlag
 * replaces it only on success, and showFlag draws whatever it holds.
 */
#include "maintenance/optionspage.h"

#include "core/jpegcodec.h"
#include "core/settings.h"
#include "ui/prompter.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Shared by all the page's check boxes: the caption is taken as UTF-8, the object name as Latin-1,
// and the parent takes ownership.
QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton *browseButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(QStringLiteral("浏览..."), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The flags of the check boxes, in the order of the settings they hold.
struct FlagBox {
    // A pointer to a member, not to a box: it is read through this->* at run time, so the table
    // only works once the constructor has created the boxes, as it has by the time readSettings
    // and writeSettings use it.
    QCheckBox *OptionsPage::*box;
    Setting setting;
};
// Ten entries; m_CheckBox_BLSY is not among them, so no setting is read or written for it.
const FlagBox kFlagBoxes[] = {
    {&OptionsPage::m_CheckBox_BCJL, Setting::BCJL},
    {&OptionsPage::m_CheckBox_DZCF, Setting::DZCF},
    {&OptionsPage::m_CheckBox_FZJC, Setting::FZJC},
    {&OptionsPage::m_CheckBox_JKJC, Setting::JCJL},
    {&OptionsPage::m_CheckBox_HintDeleteData, Setting::HintDeleteData},
    {&OptionsPage::m_CheckBox_SaveHintCaseClose, Setting::SaveHintCloseCase},
    {&OptionsPage::m_CheckBox_DisplayOpenButtonOnCaseDlg, Setting::DisplayOpenButtonOnCaseDlg},
    {&OptionsPage::m_CheckBox_DisplaySearchButtonOnCaseDlg, Setting::DisplaySearchButtonOnCaseDlg},
    {&OptionsPage::m_CheckBox_DisplayYXWSButtonOnCaseDlg, Setting::DisplayYXWSButtonOnCaseDlg},
    {&OptionsPage::m_CheckBox_DisplayStudyButtonOnCaseDlg, Setting::DisplayStudyButtonOnCaseDlg},
};

} // namespace

OptionsPage::OptionsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OptionsPage"));
    m_Edit_Unit_Name = lineEdit(this, "m_Edit_Unit_Name");
    m_Edit_Unit_Name->setToolTip(QStringLiteral("录入你的医疗机构名称"));
    auto *unitLabel = new QLabel(QStringLiteral("医疗机构名称(&N):"), this);
    unitLabel->setBuddy(m_Edit_Unit_Name);

    auto *modules = new QGroupBox(QStringLiteral("病案窗口包含功能模块"), this);
    m_CheckBox_BLSY = checkBox(modules, "m_CheckBox_BLSY", "病历首页模块");
    // Shown checked and disabled and left out of kFlagBoxes, so the operator cannot turn it off
    // and nothing is saved for it.
    m_CheckBox_BLSY->setChecked(true);
    m_CheckBox_BLSY->setEnabled(false);
    m_CheckBox_BCJL = checkBox(modules, "m_CheckBox_BCJL", "病程记录模块");
    m_CheckBox_DZCF = checkBox(modules, "m_CheckBox_DZCF", "电子处方模块");
    m_CheckBox_JKJC = checkBox(modules, "m_CheckBox_JKJC", "健康检测模块");
    m_CheckBox_FZJC = checkBox(modules, "m_CheckBox_FZJC", "辅助检查模块");
    auto *moduleLayout = new QVBoxLayout(modules);
    for (QCheckBox *box : {m_CheckBox_BLSY, m_CheckBox_BCJL, m_CheckBox_DZCF, m_CheckBox_JKJC, m_CheckBox_FZJC})
        moduleLayout->addWidget(box);
    moduleLayout->addStretch(1);

    auto *prompts = new QGroupBox(QStringLiteral("系统提示策略"), this);
    m_CheckBox_SaveHintCaseClose = checkBox(prompts, "m_CheckBox_SaveHintCaseClose", "病案关闭前显示保存数据提示");
    m_CheckBox_HintDeleteData = checkBox(prompts, "m_CheckBox_HintDeleteData", "删除(处方,各种记录...)前提示");
    m_CheckBox_DisplayOpenButtonOnCaseDlg = checkBox(prompts, "m_CheckBox_DisplayOpenButtonOnCaseDlg", "病案窗口包含<打开>按钮");
    m_CheckBox_DisplaySearchButtonOnCaseDlg =
        checkBox(prompts, "m_CheckBox_DisplaySearchButtonOnCaseDlg", "病案窗口包含<检索>按钮");
    m_CheckBox_DisplayYXWSButtonOnCaseDlg = checkBox(prompts, "m_CheckBox_DisplayYXWSButtonOnCaseDlg", "病案窗口含<医学证明>按钮");
    m_CheckBox_DisplayStudyButtonOnCaseDlg =
        checkBox(prompts, "m_CheckBox_DisplayStudyButtonOnCaseDlg", "病案窗口含<医疗顾问>按钮");
    auto *promptLayout = new QVBoxLayout(prompts);
    for (QCheckBox *box : {m_CheckBox_SaveHintCaseClose, m_CheckBox_HintDeleteData, m_CheckBox_DisplayOpenButtonOnCaseDlg,
                           m_CheckBox_DisplaySearchButtonOnCaseDlg, m_CheckBox_DisplayYXWSButtonOnCaseDlg,
                           m_CheckBox_DisplayStudyButtonOnCaseDlg})
        promptLayout->addWidget(box);

    m_SpinEdit_SystemLockMinute = new QSpinBox(this);
    m_SpinEdit_SystemLockMinute->setObjectName(QStringLiteral("m_SpinEdit_SystemLockMinute"));
    // A stored value outside 1 to 60 is clamped by QSpinBox when readSettings sets it, e.g. 0
    // becomes 1 and 90 becomes 60, and writeSettings then stores the clamped value.
    m_SpinEdit_SystemLockMinute->setRange(1, 60);
    m_SpinEdit_SystemLockMinute->setToolTip(QStringLiteral("设置系统自动锁定时间间隔"));
    auto *lockRow = new QHBoxLayout;
    lockRow->addWidget(new QLabel(QStringLiteral("经过"), this));
    lockRow->addWidget(m_SpinEdit_SystemLockMinute);
    lockRow->addWidget(new QLabel(QStringLiteral("分钟后未执行任何操作则自动锁定系统"), this));
    lockRow->addStretch(1);

    m_Edit_FlagImageFileName = lineEdit(this, "m_Edit_FlagImageFileName");
    // Read-only, so the name only comes from readSettings or BrowseFlagImage, and both set it only
    // after the picture has loaded.
    m_Edit_FlagImageFileName->setReadOnly(true);
    m_Button_FlagImage = browseButton(this, "m_Button_FlagImage");
    m_Image_Flag = new QLabel(this);
    m_Image_Flag->setObjectName(QStringLiteral("m_Image_Flag"));
    // showFlag scales the picture into this fixed size, less a 4-pixel allowance each way.
    m_Image_Flag->setFixedSize(160, 120);
    m_Image_Flag->setFrameShape(QFrame::StyledPanel);
    m_Image_Flag->setAlignment(Qt::AlignCenter);
    m_Edit_ExternalPictureViewer = lineEdit(this, "m_Edit_ExternalPictureViewer");
    m_Button_PictureViewer = browseButton(this, "m_Button_PictureViewer");
    m_Edit_BackMidiMusic = lineEdit(this, "m_Edit_BackMidiMusic");
    m_Button_BackMidiMusic = browseButton(this, "m_Button_BackMidiMusic");

    auto *files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("封面标志图片文件:"), this), 0, 0);
    files->addWidget(m_Edit_FlagImageFileName, 0, 1);
    files->addWidget(m_Button_FlagImage, 0, 2);
    files->addWidget(m_Image_Flag, 1, 1, Qt::AlignLeft);
    files->addWidget(new QLabel(QStringLiteral("外挂图片查看程序文件(如ACDSee):"), this), 2, 0);
    files->addWidget(m_Edit_ExternalPictureViewer, 2, 1);
    files->addWidget(m_Button_PictureViewer, 2, 2);
    files->addWidget(new QLabel(QStringLiteral("背景音效文件:"), this), 3, 0);
    files->addWidget(m_Edit_BackMidiMusic, 3, 1);
    files->addWidget(m_Button_BackMidiMusic, 3, 2);
    files->setColumnStretch(1, 1);

    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(unitLabel);
    unitRow->addWidget(m_Edit_Unit_Name, 1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(modules, 1);
    groups->addWidget(prompts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(unitRow);
    layout->addLayout(groups);
    layout->addLayout(lockRow);
    layout->addLayout(files);
    layout->addStretch(1);

    connect(m_Button_FlagImage, &QPushButton::clicked, this, &OptionsPage::BrowseFlagImage);
    connect(m_Button_PictureViewer, &QPushButton::clicked, this, &OptionsPage::BrowsePictureViewer);
    connect(m_Button_BackMidiMusic, &QPushButton::clicked, this, &OptionsPage::BrowseBackMusic);
    // Signal-to-signal connection: every text change, typed or set by code, is re-emitted as
    // unitNameChanged.
    connect(m_Edit_Unit_Name, &QLineEdit::textChanged, this, &OptionsPage::unitNameChanged);
    // Runs after the connections, so loading a non-empty stored name already emits unitNameChanged
    // once.
    readSettings();
}

void OptionsPage::readSettings()
{
    m_Edit_Unit_Name->setText(Settings::text(Setting::UnitName));
    for (const FlagBox &f : kFlagBoxes)
        (this->*f.box)->setChecked(Settings::integer(f.setting) == 1);
    m_SpinEdit_SystemLockMinute->setValue(Settings::integer(Setting::SystemLockMinute));
    const QString flag = Settings::text(Setting::FlagImageFileName);
    // Any failure clears both the picture and its file name.
    if (flag.isEmpty() || !loadFlag(flag)) {
        // loadFlag leaves m_flag untouched on failure, so an earlier picture must be dropped here;
        // the cleared field means writeSettings will then store an empty file name.
        m_flag = QImage();
        m_Edit_FlagImageFileName->clear();
    } else {
        m_Edit_FlagImageFileName->setText(flag);
    }
    // Called on both branches so the label matches m_flag, blank when it is null.
    showFlag();
    m_Edit_ExternalPictureViewer->setText(Settings::text(Setting::ExternPictureViewer));
    m_Edit_BackMidiMusic->setText(Settings::text(Setting::BackMidiMusic));
}

void OptionsPage::writeSettings() const
{
    Settings::setText(Setting::UnitName, m_Edit_Unit_Name->text());
    for (const FlagBox &f : kFlagBoxes)
        Settings::setFlag(f.setting, (this->*f.box)->isChecked());
    Settings::setInteger(Setting::SystemLockMinute, m_SpinEdit_SystemLockMinute->value());
    Settings::setText(Setting::FlagImageFileName, m_Edit_FlagImageFileName->text());
    Settings::setText(Setting::ExternPictureViewer, m_Edit_ExternalPictureViewer->text());
    Settings::setText(Setting::BackMidiMusic, m_Edit_BackMidiMusic->text());
}

bool OptionsPage::loadFlag(const QString &fileName)
{
    QFile file(fileName);
    QImage image;
    // Three ways to fail, checked left to right: the file will not open, JpegCodec::decode reports
    // failure, or it yields a null image; each returns false before m_flag is touched.
    if (!file.open(QIODevice::ReadOnly) || !JpegCodec::decode(file.readAll(), &image) || image.isNull())
        return false;
    // Reached only on success, so callers can rely on m_flag keeping its old picture after a false
    // return.
    m_flag = image;
    return true;
}

void OptionsPage::showFlag()
{
    if (m_flag.isNull()) {
        m_Image_Flag->clear();
        return;
    }
    // Scales into the label less 4 pixels each way, 156×116, keeping the aspect: a 640×480 picture
    // becomes 154×116, since the height is the tighter bound. Only the displayed copy is scaled;
    // m_flag keeps the full picture.
    m_Image_Flag->setPixmap(QPixmap::fromImage(
        m_flag.scaled(m_Image_Flag->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void OptionsPage::BrowseFlagImage()
{
    const QString file = Prompter::instance().openFileName(QStringLiteral("选择软件封面的标志图片"), QString(),
                                                           QStringLiteral("JPEG格式的图片 (*.JPG *.jpg *.jpeg)"));
    // A cancelled dialog returns an empty name; that or a file that no longer exists leaves
    // picture and field as they were.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // On failure m_flag still holds the earlier picture, so neither the preview nor the field
    // changes.
    if (!loadFlag(file)) {
        Prompter::instance().message(QStringLiteral("你选择的图片格式不能识别,只支持JPG文件格式!"), QStringLiteral("提示"),
                                     Prompter::Icon::Error);
        return;
    }
    // The field is set only after the picture shows, so on this path the name and the picture
    // agree.
    showFlag();
    m_Edit_FlagImageFileName->setText(file);
}

void OptionsPage::BrowsePictureViewer()
{
#ifdef Q_OS_WIN
    const QString filter = QStringLiteral("图片查看软件 (*.exe)");
#else
    // Programs here carry no extension: any executable file will do.
    const QString filter = QStringLiteral("图片查看软件 (*)");
#endif
    const QString file = Prompter::instance().openFileName(QStringLiteral("选择外接的图片查看软件"), QString(), filter);
    // An empty name, as from a cancelled dialog, skips the check and clears the field on the next
    // line.
    if (!file.isEmpty() && !QFileInfo(file).isExecutable()) {
        Prompter::instance().message(QStringLiteral("你选择的文件不是可以运行的程序!"), QStringLiteral("提示"),
                                     Prompter::Icon::Error);
        return;
    }
    m_Edit_ExternalPictureViewer->setText(file);
}

void OptionsPage::BrowseBackMusic()
{
    // The result is not checked: a cancelled dialog returns an empty name and clears the field.
    m_Edit_BackMidiMusic->setText(Prompter::instance().openFileName(
        QStringLiteral("选择背景音效文件"), QString(),
        QStringLiteral("音效文件(MP3,WAV,MID) (*.mid *.wav *.mp3 *.MID *.WAV *.MP3)")));
}
