/*
 * Builds the print settings page and keeps its preview in step with the controls. The constructor
 * lays out font and colour boxes, four margin boxes, five heading check boxes, a paper-size line
 * and a fixed 420×420 preview panel, then calls readSettings, which loads every control from
 * Settings and calls PlacePreview, BuildPreview and ShowPaperSize. Only then are signals
 * connected: clicks and colour changes rebuild the preview text, margin changes move the text box
 * inside the panel, and the page button opens the print dialog through runPrintDialog. Colours
 * travel as plain integers held as combo item data and turned into QColor by ColorFromWindows.
 */
#include "maintenance/printsetuppage.h"

#include "core/settings.h"
#include "ui/printjob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

struct NamedColor {
    const char *name;
    // Low byte red, high byte blue; FillColorBox stores this number as each entry's item data, so
    // it is also what SelectColor searches for and SelectedColor returns.
    int windows; // 0x00BBGGRR
};
// The standard sixteen, then the extended four.
const NamedColor kColors[] = {
    {"黑色", 0x000000},   {"褐红色", 0x000080}, {"绿色", 0x008000},   {"橄榄色", 0x008080},
    {"深蓝色", 0x800000}, {"紫色", 0x800080},   {"蓝绿色", 0x808000}, {"灰色", 0x808080},
    {"银色", 0xC0C0C0},   {"红色", 0x0000FF},   {"酸橙色", 0x00FF00}, {"黄色", 0x00FFFF},
    {"蓝色", 0xFF0000},   {"紫红色", 0xFF00FF}, {"浅绿色", 0xFFFF00}, {"白色", 0xFFFFFF},
    {"美元绿", 0xC0DCC0}, {"天蓝色", 0xF0CAA6}, {"乳白色", 0xF0FBFF}, {"中灰色", 0xA4A0A0},
};

// A 16×12 pixmap in the colour with a one-pixel black outline on its edge pixels, so light colours
// such as white still stand out in the list.
QIcon swatch(int windows)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorFromWindows(windows));
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

QSpinBox *spin(QWidget *parent, const char *name, int low, int high, const char *hint)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setToolTip(QString::fromUtf8(hint));
    return box;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QString html(QString text)
{
    // Spaces become &nbsp; because HTML collapses runs of white space; without this the indents of
    // the drug lines and the gap before the heading would vanish.
    return text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

} // namespace

void PrintSetupPage::FillColorBox(QComboBox *box)
{
    // Cleared first, so a second call leaves exactly the twenty named entries and drops any custom
    // one.
    box->clear();
    for (const NamedColor &c : kColors)
        box->addItem(swatch(c.windows), QString::fromUtf8(c.name), c.windows);
}

void PrintSetupPage::SelectColor(QComboBox *box, int windowsColor)
{
    // Only the low 24 bits count: 0x01FF0000 is looked up as 0xFF0000.
    const int value = windowsColor & 0xFFFFFF;
    int at = box->findData(value);
    // A value in no entry, e.g. 0x123456, is appended as a custom item, at index 20 in a freshly
    // filled box; a later call with the same value finds that item instead of adding another.
    if (at < 0) {
        box->addItem(swatch(value), QStringLiteral("自定义"), value);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

int PrintSetupPage::SelectedColor(const QComboBox *box)
{
    // With no current item the data is invalid and toInt gives 0, the same value as the first
    // entry.
    return box->currentData().toInt();
}

PrintSetupPage::PrintSetupPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrintSetupPage"));
    // The default is a modal QPrintDialog editing the printer passed in; PageSetup checks that the
    // function is set before calling it.
    runPrintDialog = [](QPrinter &printer, QWidget *owner) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };

    auto *fonts = new QGroupBox(QStringLiteral("打印字体"), this);
    // Font sizes range 2 to 94 and are loaded and stored, but BuildPreview uses fixed sizes, so
    // these boxes have no signal connected.
    m_SpinEdit_Print_ContentFontSize = spin(fonts, "m_SpinEdit_Print_ContentFontSize", 2, 94, "正文字体的打印大小");
    m_ColorBox_Content = new QComboBox(fonts);
    m_ColorBox_Content->setObjectName(QStringLiteral("m_ColorBox_Content"));
    m_ColorBox_Content->setToolTip(QStringLiteral("正文字体的打印颜色"));
    m_SpinEdit_Print_MainTitleFontSize = spin(fonts, "m_SpinEdit_Print_MainTitleFontSize", 2, 94, "标题字体的打印大小");
    m_ColorBox_MainTitle = new QComboBox(fonts);
    m_ColorBox_MainTitle->setObjectName(QStringLiteral("m_ColorBox_MainTitle"));
    m_ColorBox_MainTitle->setToolTip(QStringLiteral("标题字体的打印颜色"));
    FillColorBox(m_ColorBox_Content);
    FillColorBox(m_ColorBox_MainTitle);
    auto *contentLabel = new QLabel(QStringLiteral("正文字体修饰(&W):"), fonts);
    contentLabel->setBuddy(m_SpinEdit_Print_ContentFontSize);
    auto *titleLabel = new QLabel(QStringLiteral("标题字体修饰(&Z):"), fonts);
    titleLabel->setBuddy(m_SpinEdit_Print_MainTitleFontSize);
    auto *fontLayout = new QGridLayout(fonts);
    fontLayout->addWidget(titleLabel, 0, 0);
    fontLayout->addWidget(m_SpinEdit_Print_MainTitleFontSize, 0, 1);
    fontLayout->addWidget(m_ColorBox_MainTitle, 0, 2);
    fontLayout->addWidget(contentLabel, 1, 0);
    fontLayout->addWidget(m_SpinEdit_Print_ContentFontSize, 1, 1);
    fontLayout->addWidget(m_ColorBox_Content, 1, 2);
    fontLayout->setColumnStretch(2, 1);

    auto *margins = new QGroupBox(QStringLiteral("打印页边距设置(单位:毫米)"), this);
    // Millimetres, 0 to 500; PlacePreview shows each as one pixel and bounds it so the text box
    // keeps at least 100 pixels.
    m_SpinEdit_Left = spin(margins, "m_SpinEdit_Left", 0, 500, "打印时左边距");
    m_SpinEdit_Top = spin(margins, "m_SpinEdit_Top", 0, 500, "打印时上边距");
    m_SpinEdit_Right = spin(margins, "m_SpinEdit_Right", 0, 500, "打印时右边距");
    m_SpinEdit_Bottom = spin(margins, "m_SpinEdit_Bottom", 0, 500, "打印时下边距");
    auto *marginLayout = new QGridLayout(margins);
    const struct { const char *caption; QSpinBox *box; int row, column; } marginBoxes[] = {
        {"左(&L):", m_SpinEdit_Left, 0, 0}, {"上(&T):", m_SpinEdit_Top, 0, 2},
        {"右(&R):", m_SpinEdit_Right, 1, 0}, {"下(&B):", m_SpinEdit_Bottom, 1, 2}};
    for (const auto &m : marginBoxes) {
        auto *label = new QLabel(QString::fromUtf8(m.caption), margins);
        label->setBuddy(m.box);
        marginLayout->addWidget(label, m.row, m.column);
        // Each label takes its column and its box the next one, so the pairs fill columns 0–1 and
        // 2–3.
        marginLayout->addWidget(m.box, m.row, m.column + 1);
    }

    auto *heads = new QGroupBox(QStringLiteral("处方标题打印包含可选项"), this);
    m_CheckBox_RecipeHead_PatientID = checkBox(heads, "m_CheckBox_RecipeHead_PatientID", "病案号码");
    m_CheckBox_RecipeHead_Address = checkBox(heads, "m_CheckBox_RecipeHead_Address", "联系地址");
    m_CheckBox_RecipeHead_Telephone = checkBox(heads, "m_CheckBox_RecipeHead_Telephone", "电话");
    m_CheckBox_RecipePrintYZ = checkBox(heads, "m_CheckBox_RecipePrintYZ", "处方医嘱");
    m_CheckBox_RecipePrintYF = checkBox(heads, "m_CheckBox_RecipePrintYF", "处方药费");
    auto *headLayout = new QGridLayout(heads);
    const QList<QCheckBox *> headBoxes = {m_CheckBox_RecipeHead_PatientID, m_CheckBox_RecipeHead_Address,
                                          m_CheckBox_RecipeHead_Telephone, m_CheckBox_RecipePrintYZ,
                                          m_CheckBox_RecipePrintYF};
    for (int i = 0; i < headBoxes.size(); ++i)
        headLayout->addWidget(headBoxes.at(i), i / 3, i % 3);

    m_Label_PaperSize = new QLabel(this);
    m_Label_PaperSize->setObjectName(QStringLiteral("m_Label_PaperSize"));
    m_Button_PageSetup = new QPushButton(QStringLiteral("页面(&K)"), this);
    m_Button_PageSetup->setObjectName(QStringLiteral("m_Button_PageSetup"));
    auto *paperRow = new QHBoxLayout;
    paperRow->addWidget(m_Label_PaperSize, 1);
    paperRow->addWidget(m_Button_PageSetup);

    auto *left = new QVBoxLayout;
    left->addWidget(fonts);
    left->addWidget(margins);
    left->addWidget(heads);
    left->addLayout(paperRow);
    left->addStretch(1);

    auto *exampleLabel = new QLabel(QStringLiteral("打印效果示例(E):"), this);
    m_Panel_PrintBJExample = new QFrame(this);
    m_Panel_PrintBJExample->setObjectName(QStringLiteral("m_Panel_PrintBJExample"));
    m_Panel_PrintBJExample->setFrameShape(QFrame::Box);
    // The fixed size takes effect at once, so PlacePreview can read 420×420 during the
    // constructor's readSettings, before the page is laid out or shown.
    m_Panel_PrintBJExample->setFixedSize(420, 420);
    // The panel is filled grey while the text edit inside is placed by hand, without a layout, so
    // the grey border left around it stands for the margins.
    m_Panel_PrintBJExample->setAutoFillBackground(true);
    QPalette grey = m_Panel_PrintBJExample->palette();
    grey.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE8));
    m_Panel_PrintBJExample->setPalette(grey);
    m_RichEdit_Print_Example = new QTextEdit(m_Panel_PrintBJExample);
    m_RichEdit_Print_Example->setObjectName(QStringLiteral("m_RichEdit_Print_Example"));
    m_RichEdit_Print_Example->setToolTip(QStringLiteral("显示打印效果示例"));
    m_RichEdit_Print_Example->setReadOnly(true);
    m_RichEdit_Print_Example->setFrameShape(QFrame::NoFrame);
    exampleLabel->setBuddy(m_RichEdit_Print_Example);
    auto *right = new QVBoxLayout;
    right->addWidget(exampleLabel);
    right->addWidget(m_Panel_PrintBJExample);
    right->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // Loads before the connections below; readSettings calls the three preview methods itself, so
    // nothing depends on the signals at this point.
    readSettings();
    for (QCheckBox *box : headBoxes)
        connect(box, &QCheckBox::clicked, this, &PrintSetupPage::BuildPreview);
    for (QComboBox *box : {m_ColorBox_Content, m_ColorBox_MainTitle})
        connect(box, &QComboBox::currentIndexChanged, this, &PrintSetupPage::BuildPreview);
    for (QSpinBox *box : {m_SpinEdit_Left, m_SpinEdit_Top, m_SpinEdit_Right, m_SpinEdit_Bottom})
        connect(box, &QSpinBox::valueChanged, this, &PrintSetupPage::PlacePreview);
    connect(m_Button_PageSetup, &QPushButton::clicked, this, &PrintSetupPage::PageSetup);
}

void PrintSetupPage::readSettings()
{
    m_SpinEdit_Print_ContentFontSize->setValue(Settings::integer(Setting::FixedFontSize));
    // The colours are selected before the preview is built, since BuildPreview reads them back
    // from the boxes.
    SelectColor(m_ColorBox_Content, Settings::integer(Setting::FixedFontColor));
    m_SpinEdit_Print_MainTitleFontSize->setValue(Settings::integer(Setting::MainTitleFontSize));
    SelectColor(m_ColorBox_MainTitle, Settings::integer(Setting::MainTitleFontColor));
    m_SpinEdit_Top->setValue(Settings::integer(Setting::Top));
    m_SpinEdit_Left->setValue(Settings::integer(Setting::Left));
    m_SpinEdit_Bottom->setValue(Settings::integer(Setting::Bottom));
    m_SpinEdit_Right->setValue(Settings::integer(Setting::Right));
    m_CheckBox_RecipeHead_PatientID->setChecked(Settings::integer(Setting::RecipeHead_PatientID) == 1);
    m_CheckBox_RecipeHead_Address->setChecked(Settings::integer(Setting::RecipeHead_Address) == 1);
    m_CheckBox_RecipeHead_Telephone->setChecked(Settings::integer(Setting::RecipeHead_Telephone) == 1);
    m_CheckBox_RecipePrintYZ->setChecked(Settings::integer(Setting::RecipePrintYZ) == 1);
    m_CheckBox_RecipePrintYF->setChecked(Settings::integer(Setting::RecipePrintYF) == 1);
    // The heading's unit name comes from the same UnitName setting the options page writes;
    // setUnitName replaces it later without touching Settings.
    m_unitName = Settings::text(Setting::UnitName);
    // Runs after every control is set, because all three read the widgets rather than Settings.
    PlacePreview();
    BuildPreview();
    ShowPaperSize();
}

void PrintSetupPage::writeSettings() const
{
    Settings::setInteger(Setting::FixedFontSize, m_SpinEdit_Print_ContentFontSize->value());
    // Stores the item data, so a custom colour added by SelectColor is written back unchanged.
    Settings::setInteger(Setting::FixedFontColor, SelectedColor(m_ColorBox_Content));
    Settings::setInteger(Setting::MainTitleFontSize, m_SpinEdit_Print_MainTitleFontSize->value());
    Settings::setInteger(Setting::MainTitleFontColor, SelectedColor(m_ColorBox_MainTitle));
    Settings::setInteger(Setting::Top, m_SpinEdit_Top->value());
    Settings::setInteger(Setting::Left, m_SpinEdit_Left->value());
    Settings::setInteger(Setting::Right, m_SpinEdit_Right->value());
    Settings::setInteger(Setting::Bottom, m_SpinEdit_Bottom->value());
    Settings::setFlag(Setting::RecipeHead_PatientID, m_CheckBox_RecipeHead_PatientID->isChecked());
    Settings::setFlag(Setting::RecipeHead_Address, m_CheckBox_RecipeHead_Address->isChecked());
    Settings::setFlag(Setting::RecipeHead_Telephone, m_CheckBox_RecipeHead_Telephone->isChecked());
    Settings::setFlag(Setting::RecipePrintYZ, m_CheckBox_RecipePrintYZ->isChecked());
    Settings::setFlag(Setting::RecipePrintYF, m_CheckBox_RecipePrintYF->isChecked());
}

void PrintSetupPage::setUnitName(const QString &name)
{
    m_unitName = name;
    // Rebuilds at once so the heading follows each change.
    BuildPreview();
}

QString PrintSetupPage::previewHeading() const
{
    // An empty unit name leaves just the suffix.
    return m_unitName + QStringLiteral("处方单");
}

void PrintSetupPage::BuildPreview()
{
    QStringList lines;
    QString patient = QStringLiteral("姓名:张明 性别:男 年龄:45岁");
    if (m_CheckBox_RecipeHead_PatientID->isChecked())
        patient += QStringLiteral(" 病案号:2195");
    if (m_CheckBox_RecipeHead_Address->isChecked())
        patient += QStringLiteral(" 地址:澄岭市北街70#");
    if (m_CheckBox_RecipeHead_Telephone->isChecked())
        patient += QStringLiteral(" 电话:23456789");
    lines << patient << QStringLiteral("  Vit C 0.2 ×18#") << QStringLiteral("    Sig:0.2 Tid");
    QString doctor = QStringLiteral("医师:李华 日期:2026-12-12");
    if (m_CheckBox_RecipePrintYF->isChecked())
        doctor += QStringLiteral(" 药费:0.8元");
    lines << doctor;
    // The empty string becomes a blank paragraph that separates the advice from the doctor line.
    if (m_CheckBox_RecipePrintYZ->isChecked())
        lines << QString() << QStringLiteral("请按照以下医嘱服用:") << QStringLiteral("饭前服用,1日3次,1次2片");

    // QColor::name gives the #rrggbb form the style attribute needs.
    const QColor body = ColorFromWindows(SelectedColor(m_ColorBox_Content));
    const QColor title = ColorFromWindows(SelectedColor(m_ColorBox_MainTitle));
    QString text = QStringLiteral("<div style=\"font-family:'宋体'; font-size:12pt; color:%1\">").arg(body.name());
    text += QStringLiteral("<p style=\"margin:0\">%1<span style=\"font-family:'楷体_GB2312'; font-size:14pt; "
                           "text-decoration:underline; color:%2\">%3</span></p>")
                .arg(html(QStringLiteral("      ")), title.name(), html(previewHeading()));
    for (const QString &line : std::as_const(lines))
        text += QStringLiteral("<p style=\"margin:0\">%1</p>").arg(line.isEmpty() ? QStringLiteral("&nbsp;") : html(line));
    text += QStringLiteral("</div>");
    m_RichEdit_Print_Example->setHtml(text);
}

void PrintSetupPage::PlacePreview()
{
    // One screen pixel per millimetre; 100 pixels of the box stay whatever the margins.
    const QSize panel = m_Panel_PrintBJExample->size();
    // Worked through for the 420-pixel panel: left 30 and right 40 give x 30, width 350; left 500
    // and right 0 give x 320, width 100; left 300 and right 300 give x 300, width max(100, −180) =
    // 100, within the 120 left. Left and top are capped at the size minus 100, and the final qMin
    // keeps the box inside the panel.
    const int left = qMin(m_SpinEdit_Left->value(), panel.width() - 100);
    const int top = qMin(m_SpinEdit_Top->value(), panel.height() - 100);
    const int width = qMax(100, panel.width() - left - m_SpinEdit_Right->value());
    const int height = qMax(100, panel.height() - top - m_SpinEdit_Bottom->value());
    m_RichEdit_Print_Example->setGeometry(left, top, qMin(width, panel.width() - left), qMin(height, panel.height() - top));
}

void PrintSetupPage::ShowPaperSize()
{
    const PrinterChoice choice = CurrentPrinterChoice();
    // A chosen printer with a name is looked up; otherwise the system default is used. A name that
    // matches no installed printer yields a null QPrinterInfo.
    QPrinterInfo info = choice.chosen && !choice.printerName.isEmpty() ? QPrinterInfo::printerInfo(choice.printerName)
                                                                       : QPrinterInfo::defaultPrinter();
    // Only without a stored choice does a missing printer end here; with a choice whose printer
    // cannot be found, the code goes on with an unnamed QPrinter and ApplyPrinterChoice.
    if (info.isNull() && !choice.chosen) {
        m_Label_PaperSize->setText(QStringLiteral("无默认打印机"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
    // Runs after setPrinterName, so the stored choice is applied on top of the printer just named.
    ApplyPrinterChoice(printer);
    // The full page rectangle in device pixels at the printer's own resolution, which PixelToMMX
    // and PixelToMMY turn into millimetres for the label.
    const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
    m_Label_PaperSize->setText(QStringLiteral("当前页面宽×高: %1 × %2(毫米)")
                                   .arg(PixelToMMX(&printer, full.width()))
                                   .arg(PixelToMMY(&printer, full.height())));
}

void PrintSetupPage::PageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    // Primes the printer with the stored choice so the dialog opens on it.
    ApplyPrinterChoice(printer);
    // Stored only when the dialog was accepted; a cancel or an unset runPrintDialog keeps the old
    // choice.
    if (runPrintDialog && runPrintDialog(printer, this))
        SetPrinterChoice(printer);
    // Refreshed either way, so the label shows whichever choice is now stored.
    ShowPaperSize();
}
