#pragma once

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QPaintDevice;
class QWidget;

// One print job: a painter on a page device with the geometry every printout
// needs. Coordinates are device pixels of the printable area, its origin at
// the printable area's top left, as the printer's device context has it.
class PrintJob
{
public:
    // On a printer (a real one, or PDF output).
    explicit PrintJob(QPrinter *printer);
    // On any paint device (tests record on one); `newPage` moves it to the next page.
    PrintJob(QPaintDevice *device, std::function<bool()> newPage, QPoint unprintableOffset = QPoint());
    ~PrintJob();

    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    // Starts the job; the title names it in the printer's queue.
    bool begin(const QString &title);
    bool newPage();
    bool end();
    bool isActive() const;
    QString title() const { return m_title; }
    int pageCount() const { return m_pages; }

    QPainter &painter() { return m_painter; }
    QPaintDevice *device() const { return m_device; }

    int dpiX() const;
    int dpiY() const;
    QSize pageSize() const;           // printable area in pixels
    QPoint unprintableOffset() const; // from the paper's corner to the printable area

    // Margins of the "打印设置" settings in pixels. Left and top are corrected
    // for the unprintable border: an offset larger than the margin becomes the
    // coordinate, otherwise it is subtracted. Right and bottom are as converted.
    struct Margins { int left, top, right, bottom; };
    Margins margins() const;
    // What the margins leave of the page; empty when they leave nothing.
    QRect printArea() const;

    // Heading ("楷体_GB2312", MainTitleFontSize) and body ("宋体", FixedFontSize)
    // fonts and colours of the settings.
    static QFont titleFont();
    static QFont bodyFont();
    static QColor titleColor();
    static QColor bodyColor();

private:
    QPaintDevice *m_device = nullptr;
    QPrinter *m_printer = nullptr;
    std::function<bool()> m_newPage;
    QPoint m_offset;
    QPainter m_painter;
    QString m_title;
    int m_pages = 0;
};

// A colour stored the Windows way, 0x00BBGGRR, and back.
QColor ColorFromWindows(int value);
int ColorToWindows(const QColor &color);

// Said, and nothing printed, when the margins leave no room on the page.
inline const QString kNoPrintAreaMessage =
    QStringLiteral("打印页边距过大,纸张上没有可打印的区域,请在系统数据维护中减小页边距!");

// The printer, paper and orientation last chosen ("页面(&K)", the printer
// management); every later printout of this run starts from them. PDF output
// takes the paper and orientation only.
struct PrinterChoice {
    bool chosen = false;
    QString printerName;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};
PrinterChoice CurrentPrinterChoice();
void SetPrinterChoice(const QPrinter &printer);
void ApplyPrinterChoice(QPrinter &printer);

// Device pixels and whole millimetres with the device's resolution (X or Y),
// rounded half to even; 0 for a missing device or an argument <= 0.
int PixelToMMX(const QPaintDevice *device, int pixels);
int PixelToMMY(const QPaintDevice *device, int pixels);
int MMToPixelX(const QPaintDevice *device, int millimetres);
int MMToPixelY(const QPaintDevice *device, int millimetres);

// Maps the GB2312 face names the printouts use to installed CJK fonts. Once at start.
void InstallFontSubstitutions();

// Shows a print preview of what `render` draws; from it the operator prints or
// saves a PDF. `render` gets a begun job and draws every page.
void ShowPrintPreview(const QString &title, const std::function<void(PrintJob &)> &render, QWidget *parent = nullptr);

// A printer writing `fileName` as PDF on the chosen paper (A4 unless "页面" chose
// another), margins left to the job.
void PrepareForPdf(QPrinter &printer, const QString &fileName);

// Renders straight into a PDF file; false with a reason on failure.
bool PrintToPdf(const QString &fileName, const QString &title, const std::function<void(PrintJob &)> &render,
                QString *error = nullptr);
