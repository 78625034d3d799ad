/*
 * Turns a stored certificate into plain text and prints it. CertificateText builds labelled items
 * from the note, with each optional item gated by its CertificateOptions switch and CR LF breaks
 * between them. The multi-line diagnosis and advice pass through indentedLines, so their later
 * lines sit under the first. RenderCertificate draws the trimmed title as a centred heading. It
 * then hands the untitled text to PrintTextPages for the area below the heading, and redraws the
 * heading on each new page.
 */
#include "aids/medicalnoteprint.h"

#include "ui/printjob.h"
#include "ui/rectprint.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace {

const QString kBreak = QStringLiteral("\r\n");

// The first line, then each further line under it behind nine blanks.
QString indentedLines(const QString &text)
{
    // Splits on CR LF, a lone CR or a lone LF, so text from any source breaks the same way: "a\nb"
    // gives "a", CR LF, nine blanks, "b", CR LF, and empty text gives a lone CR LF.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(breaks);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += QString(9, QLatin1Char(' '));
        out += lines.at(i) + kBreak;
    }
    return out;
}

} // namespace

QString CertificateText(const MedicalNoteStore::Note &note, const CertificateOptions &options, bool withTitle)
{
    QString t;
    if (withTitle)
        t += QString(6, QLatin1Char(' ')) + note.title + kBreak + kBreak;
    t += QStringLiteral("患者姓名:") + note.patientName + QStringLiteral("   性别:") + note.sex + QStringLiteral("   年龄:")
         + note.age + QStringLiteral("   出证日期:") + note.date.toString(QStringLiteral("yyyy-MM-dd"));
    if (options.wsbh)
        t += kBreak + kBreak + QStringLiteral("文书编号:") + QString::number(note.recordSN);
    if (options.gzdw)
        t += kBreak + kBreak + QStringLiteral("所在单位:") + note.gzdw;
    if (options.xzdz)
        t += kBreak + kBreak + QStringLiteral("现住地址:") + note.xzz;
    // indentedLines always ends with a break, so the prognosis label that may follow starts on its
    // own line.
    t += kBreak + kBreak + QStringLiteral("疾病诊断:") + indentedLines(note.jbzd);
    // No break after the prognosis: without the advice the next item runs on.
    if (options.yhgj)
        t += QStringLiteral("预后估计:") + note.yhgj;
    if (options.ysjy)
        t += kBreak + kBreak + QStringLiteral("医生建议:") + indentedLines(note.ysjy);
    if (options.czjg)
        t += QStringLiteral("出证机构:") + note.jgmc + QStringLiteral("   ");
    t += QStringLiteral("出证医师(签名有效):") + note.doctorName;
    if (options.gzyx)
        t += QLatin1Char('\t') + QStringLiteral("(盖章有效)");
    return t;
}

bool RenderCertificate(PrintJob &job, const MedicalNoteStore::Note &note, const CertificateOptions &options)
{
    QPainter &p = job.painter();
    const PrintJob::Margins margins = job.margins();
    const QSize page = job.pageSize();
    const int left = margins.left;
    const int right = page.width() - margins.right;
    const int bottom = page.height() - margins.bottom;
    const QString title = note.title.trimmed();

    QFont titleFont = PrintJob::titleFont();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    // Starts at the top margin, and heading() moves it to the heading's lower edge. The body
    // rectangle is taken once, from the first page's heading, which holds because every page's
    // heading uses the same font.
    int bandBottom = margins.top;
    auto heading = [&] {
        p.setFont(titleFont);
        p.setPen(PrintJob::titleColor());
        const QFontMetrics fm = p.fontMetrics();
        const int height = fm.height() + fm.leading();
        p.drawText(QRect(left, margins.top, right - left, height), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   title);
        bandBottom = margins.top + height;
        p.setFont(PrintJob::bodyFont());
        p.setPen(PrintJob::bodyColor());
    };
    heading();
    const QRect body(QPoint(left, bandBottom), QPoint(right, bottom));
    return PrintTextPages(job, body, CertificateText(note, options, false), [&] {
        job.newPage();
        heading();
    });
}
