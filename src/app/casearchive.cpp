/*
 * Builds one case's archive PDF: a contents section followed by one part per record, each starting
 * on a fresh page. Write reads the case and every related table first and fails, naming the first
 * table that could not be read, before anything is drawn. It then wraps each record in a Part
 * whose render draws it. renderAll draws the contents and every part through one PrintJob whose
 * page-break callback stamps the footer. It runs twice: first into a scratch PDF to learn each
 * part's first page and the page total, then into the real file with those numbers in the contents
 * and the footers.
 */
#include "app/casearchive.h"

#include "aids/medicalnoteprint.h"
#include "aids/medicalnotestore.h"
#include "case/caseobject.h"
#include "case/casestore.h"
#include "case/diagnosisstore.h"
#include "core/chargestore.h"
#include "core/corestore.h"
#include "core/database.h"
#include "core/jpegcodec.h"
#include "core/numfmt.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/shareddefs.h"
#include "core/textutil.h"
#include "core/usersecurity.h"
#include "pages/examstore.h"
#include "pages/framecasebcjl.h"
#include "pages/framecaseblsy.h"
#include "pages/framecasefzjc.h"
#include "pages/framecasejkjc.h"
#include "pages/monitoringstore.h"
#include "pages/progressnotestore.h"
#include "recipe/recipeprintdlg.h"
#include "recipe/recipestore.h"
#include "recipe/recipetext.h"
#include "ui/printgrid.h"
#include "ui/printjob.h"
#include "ward/patientfeequerydlg.h"

#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace CaseArchive {

namespace {

// One part of the archive: its line in the contents and what draws it,
// starting on a fresh page; false when it cannot be set on the page.
struct Part {
    // Shown in the contents, and in the error message when the part cannot be set on the page.
    QString title;
    // Called right after the page break; returning false aborts the whole archive.
    std::function<bool(PrintJob &)> render;
};

QString day(const QDateTime &when)
{
    // An invalid date prints as an empty cell.
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// A heading centred at the top of the print area, in the title font; the
// height it took.
int drawHeading(PrintJob &job, const QString &text)
{
    QPainter &p = job.painter();
    const QRect area = job.printArea();
    QFont font = PrintJob::titleFont();
    font.setBold(true);
    p.setFont(font);
    p.setPen(PrintJob::titleColor());
    // Leading is included so that the returned height spaces the next line as body text would.
    const int height = p.fontMetrics().height() + p.fontMetrics().leading();
    p.drawText(QRect(area.left(), area.top(), area.width(), height), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               text);
    // Restores the body font and colour, so callers can draw body text straight after the heading.
    p.setFont(PrintJob::bodyFont());
    p.setPen(PrintJob::bodyColor());
    return height;
}

int bodyLine(PrintJob &job)
{
    // Measured against the print device, whose resolution sets the line height in its own units.
    const QFontMetrics fm(PrintJob::bodyFont(), job.device());
    return fm.height() + fm.leading();
}

// The diagnoses of the case as a ruled table under a heading.
bool renderDiagnoses(PrintJob &job, const QList<DiagnosisStore::DiagnosisRow> &rows)
{
    const QRect area = job.printArea();
    // One empty body line separates the heading from the table.
    const int top = area.top() + drawHeading(job, QStringLiteral("历次诊断")) + bodyLine(job);
    // A case without diagnoses still gets its page, with a single placeholder line, and counts as
    // fitting.
    if (rows.isEmpty()) {
        job.painter().drawText(QRect(area.left(), top, area.width(), bodyLine(job)), Qt::AlignLeft | Qt::TextSingleLine,
                               QStringLiteral("(无诊断记录)"));
        return true;
    }
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("√诊断结论"), QStringLiteral("√诊断日期"),
                                     QStringLiteral("√ICD-10编码"), QStringLiteral("√备注说明")});
    for (const DiagnosisStore::DiagnosisRow &r : rows)
        model.appendRow({new QStandardItem(r.name.trimmed()), new QStandardItem(day(r.date)),
                         new QStandardItem(r.icd10.trimmed()), new QStandardItem(r.memo.trimmed())});
    QTableView grid;
    grid.setModel(&model);
    // The grid is never shown; it only carries the model and the column widths handed to
    // PrintGrid.
    grid.resize(860, 400);
    const int widths[] = {260, 110, 110, 220};
    for (int c = 0; c < 4; ++c)
        grid.setColumnWidth(c, widths[c]);
    // A negative result from PrintGrid is the case that does not fit; the rectangle runs from
    // below the heading to the bottom of the print area.
    return PrintGrid(&grid, &job, true, QRect(area.left(), top, area.width(), area.bottom() - top)) >= 0;
}

// The contents: the patient, then one line per part with its first page.
void renderContents(PrintJob &job, const TCaseObject &patient, const QList<Part> &parts, const QList<int> &firstPages,
                    int linesPerPage)
{
    QPainter &p = job.painter();
    const QRect area = job.printArea();
    // L is one body line. The steps below the heading, L, L, 2L and 2L, add up to the 6L that
    // contentsCapacity reserves above the first entry.
    const int L = bodyLine(job);
    int y = area.top() + drawHeading(job, Settings::text(Setting::UnitName, Settings::kClinicUnitName)
                                              + QStringLiteral("住院病案归档"));
    y += L;
    p.drawText(QRect(area.left(), y, area.width(), L), Qt::AlignLeft | Qt::TextSingleLine,
               QStringLiteral("病案号:%1    姓名:%2    性别:%3    年龄:%4")
                   .arg(patient.CaseNumber)
                   .arg(patient.PatientName.trimmed(), patient.PatientSex.trimmed(), patient.AgeDisplay.trimmed()));
    y += L;
    p.drawText(QRect(area.left(), y, area.width(), L), Qt::AlignLeft | Qt::TextSingleLine,
               QStringLiteral("归档日期:%1").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    y += 2 * L;
    p.drawText(QRect(area.left(), y, area.width(), L), Qt::AlignHCenter | Qt::TextSingleLine, QStringLiteral("目  录"));
    y += 2 * L;
    int onPage = 0;
    for (int i = 0; i < parts.size(); ++i) {
        // Later contents pages start at the top with no heading but take only as many lines as the
        // first page, which contentsCapacity measured under the heading.
        if (onPage == linesPerPage) {
            job.newPage();
            y = area.top();
            onPage = 0;
        }
        // value(i) gives 0 while no page numbers are known, as in the measuring pass; the number's
        // width changes between passes but the line count does not.
        const QString number = QString::number(firstPages.value(i));
        const int numberWidth = p.fontMetrics().horizontalAdvance(number);
        const int dotWidth = qMax(1, p.fontMetrics().horizontalAdvance(QLatin1Char('.')));
        // A title wider than three quarters of the line is cut with an ellipsis, so the page
        // number always has room.
        const QString title = p.fontMetrics().elidedText(parts.at(i).title, Qt::ElideRight, area.width() * 3 / 4);
        const int titleWidth = p.fontMetrics().horizontalAdvance(title);
        // Dots fill the gap with two dot widths to spare: width 1000, title 300, number 20 and dot
        // 10 give (1000-300-20-20)/10 = 66 dots; qMax keeps the count from going negative.
        const int dots = qMax(0, (area.width() - titleWidth - numberWidth - 2 * dotWidth) / dotWidth);
        p.drawText(QRect(area.left(), y, area.width(), L), Qt::AlignLeft | Qt::TextSingleLine,
                   title + QLatin1Char(' ') + QString(dots, QLatin1Char('.')));
        // Drawn in the same rectangle but right-aligned, so the numbers line up at the right edge
        // after the dots.
        p.drawText(QRect(area.left(), y, area.width(), L), Qt::AlignRight | Qt::TextSingleLine, number);
        y += L;
        ++onPage;
    }
}

// Lines of contents that fit a page under the heading.
int contentsCapacity(PrintJob &job)
{
    const QRect area = job.printArea();
    // qMax keeps the division below from dividing by zero.
    const int L = qMax(1, bodyLine(job));
    QFont font = PrintJob::titleFont();
    font.setBold(true);
    const QFontMetrics title(font, job.device());
    // The print area less the bold title line and the six body lines above the entries: height
    // 2000, title 100 and L 50 give (2000-100-300)/50 = 32. Never below 1, so each contents page
    // takes at least one entry.
    const int first = (area.height() - title.height() - title.leading() - 6 * L) / L;
    return qMax(1, first);
}

// The page number at the foot of the page, in the bottom margin when it takes
// a line, otherwise on the last line of the page.
void drawFooter(PrintJob &job, int page, int total)
{
    QPainter &p = job.painter();
    // save and restore keep the caller's painter state, since the footer is drawn at page breaks
    // in the middle of a part.
    p.save();
    p.setFont(PrintJob::bodyFont());
    p.setPen(PrintJob::bodyColor());
    const QRect area = job.printArea();
    const int L = p.fontMetrics().height();
    const int pageBottom = job.pageSize().height();
    const int room = pageBottom - area.bottom() - 1;
    // The footer is centred in the bottom margin when it fits there: page height 3000, area bottom
    // 2799 and L 60 give room 200 and y = 2800 + 70 = 2870. With less room it sits on the page's
    // last line instead.
    const int y = room >= L ? area.bottom() + 1 + (room - L) / 2 : pageBottom - L;
    // A total of 0 marks the measuring pass, which prints only the page number.
    const QString text = total > 0 ? QStringLiteral("第 %1 页  共 %2 页").arg(page).arg(total)
                                   : QStringLiteral("第 %1 页").arg(page);
    p.drawText(QRect(area.left(), y, area.width(), L), Qt::AlignHCenter | Qt::TextSingleLine, text);
    p.restore();
}

// Draws the whole archive on `printer`; the first page of every part in
// `firstPages`, the number of pages in `pages`. `total` 0 numbers the pages
// without their count (the measuring pass).
bool renderAll(QPrinter &printer, const TCaseObject &patient, const QList<Part> &parts, QList<int> *firstPages,
               int total, int *pages, QString *error)
{
    // The page-break callback needs the job it belongs to, so it reaches it through this pointer,
    // set right after construction.
    PrintJob *current = nullptr;
    int page = 1;
    // Each page break stamps the footer on the page being left and then advances page; the last
    // page has no break and gets its footer after the last part.
    PrintJob job(&printer, [&]() {
        drawFooter(*current, page, total);
        if (!printer.newPage())
            return false;
        ++page;
        return true;
    });
    current = &job;
    // An empty print area fails before the job begins.
    if (job.printArea().isEmpty()) {
        *error = kNoPrintAreaMessage;
        return false;
    }
    printer.setDocName(kJobTitle);
    if (!job.begin(kJobTitle)) {
        *error = QStringLiteral("无法写入文件“%1”").arg(printer.outputFileName());
        return false;
    }
    // Copied because firstPages is cleared and refilled below while the contents still need the
    // numbers from the previous pass.
    const QList<int> shown = *firstPages;
    renderContents(job, patient, parts, shown, contentsCapacity(job));
    firstPages->clear();
    for (const Part &part : parts) {
        // Each part starts on a fresh page after the contents, so page then holds that part's
        // first page number.
        job.newPage();
        firstPages->append(page);
        if (!part.render(job)) {
            // The job is ended on failure too, before the message names the part that did not fit.
            job.end();
            *error = QStringLiteral("“%1”在纸张的打印区域中排不下,请检查页边距和字体大小").arg(part.title);
            return false;
        }
    }
    drawFooter(job, page, total);
    *pages = page;
    if (!job.end()) {
        *error = QStringLiteral("无法写入文件“%1”").arg(printer.outputFileName());
        return false;
    }
    return true;
}

} // namespace

bool Write(const QSqlDatabase &db, int caseSN, const QString &fileName, const QString &operatorName, QString *error,
           Result *result)
{
    // Holds the reason of a failed read or render, reported through fail.
    QString why;
    // Every failure returns through fail; error may be null, in which case only false reports it.
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString number = QString::number(caseSN);
    TCaseObject patient;
    CaseStore cases(db);
    // The case is read by its number as text; a case that cannot be read stops the archive at
    // once, with the store's reason after a colon when it gave one.
    if (!cases.ReadCase(number, patient, &why))
        return fail(QStringLiteral("病案%1无法读取%2").arg(number, why.isEmpty() ? QString() : QStringLiteral(":") + why));
    // Set from the number asked for; the contents page prints it.
    patient.CaseNumber = caseSN;

    // Everything is read before the first page, so that a table that cannot be
    // read stops the archive instead of leaving a part out unnoticed.
    bool ok = true;
    // Keeps the first failure only; later reads still run but cannot replace the table named in
    // why.
    auto check = [&](bool read, const QString &what) {
        if (!read && ok) {
            ok = false;
            why = what;
        }
    };
    bool read = false;
    const QList<DiagnosisStore::DiagnosisRow> diagnoses = DiagnosisStore(db).ListDiagnoses(caseSN, &read);
    check(read, QStringLiteral("历次诊断"));
    const QList<ProgressNoteStore::Note> notes = ProgressNoteStore(db).ListNotes(caseSN, &read);
    check(read, QStringLiteral("病程记录"));
    RecipeStore recipeStore(db);
    QList<RecipeStore::Recipe> recipes = recipeStore.recipesOfCase(caseSN, &read);
    check(read, QStringLiteral("处方"));
    // Oldest first; recipes of the same date keep the order of their record numbers.
    std::stable_sort(recipes.begin(), recipes.end(), [](const RecipeStore::Recipe &a, const RecipeStore::Recipe &b) {
        return a.date != b.date ? a.date < b.date : a.recordSN < b.recordSN;
    });
    QHash<int, QList<RecipeStore::Item>> items;
    for (const RecipeStore::Recipe &r : std::as_const(recipes)) {
        // Items are fetched per recipe and keyed by its record number for the recipe parts below.
        items.insert(r.recordSN, recipeStore.itemsInTableOrder(r.recordSN, &read));
        check(read, QStringLiteral("处方%1的药品").arg(r.recordSN));
    }
    QList<QPair<int, QList<Tm_FrameCaseJKJC::Row>>> charts;
    // One chart per monitoring kind; a kind without readings gets no part.
    for (int kind = 0; kind < int(Tm_FrameCaseJKJC::KindCount); ++kind) {
        const QList<MonitoringStore::Reading> readings =
            MonitoringStore(db).ListReadings(caseSN, Tm_FrameCaseJKJC::Kinds()[size_t(kind)].itemType, &read);
        check(read, WithoutMnemonic(Tm_FrameCaseJKJC::Kinds()[size_t(kind)].caption));
        if (readings.isEmpty())
            continue;
        QList<Tm_FrameCaseJKJC::Row> rows;
        for (const MonitoringStore::Reading &r : readings)
            rows.append(Tm_FrameCaseJKJC::MakeRow(kind, r, true));
        // The store gives the newest first; the chart of the stay reads forward.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Tm_FrameCaseJKJC::Row &a, const Tm_FrameCaseJKJC::Row &b) { return a.time < b.time; });
        charts.append({kind, rows});
    }
    ExamStore exams(db);
    QList<ExamStore::Sheet> sheets = exams.ListSheets(caseSN, &read);
    check(read, QStringLiteral("检验单"));
    // The list gives the sheets, and each entry is then read again in full, in place, by its
    // record number.
    for (ExamStore::Sheet &sheet : sheets)
        check(exams.SheetBySN(sheet.recordSN, &sheet), QStringLiteral("检验单%1").arg(sheet.recordSN));
    MedicalNoteStore certificateStore(db);
    QList<MedicalNoteStore::Note> certificates;
    const QList<int> certificateNumbers = certificateStore.RecordsOfCase(caseSN, &read);
    check(read, QStringLiteral("医疗证明"));
    for (int sn : certificateNumbers) {
        MedicalNoteStore::Note note;
        // Each failed fetch is recorded by check, and since ok then turns false, the archive stops
        // before any note is drawn.
        check(certificateStore.Fetch(sn, &note), QStringLiteral("医疗证明%1").arg(sn));
        certificates.append(note);
    }
    ChargeStore charges(db);
    ChargeStore::Patient account;
    // Without a charge account the statement is not read and no fee part is added; a missing
    // account is not a failure.
    const bool hasAccount = charges.patient(caseSN, &account);
    const QList<ChargeStore::StatementLine> lines = hasAccount ? charges.statement(caseSN, &read) : QList<ChargeStore::StatementLine>();
    if (hasAccount)
        check(read, QStringLiteral("费用清单"));
    if (!ok)
        return fail(QStringLiteral("病案%1的%2无法读取").arg(number, why));

    // The front page draws from its page, filled as the case window fills it.
    CUserSecurityData reader;
    reader.Rights = Rights::ReadFrontPage;
    Tm_FrameCaseBLSY frontPage;
    frontPage.AttachCase(patient, reader);
    QImage photograph, first, second;
    // The picture loads are not checked, so a picture that fails to load does not stop the
    // archive.
    cases.LoadPatientPicture(number, &photograph);
    cases.LoadReferencePicture(number, 0, &first);
    cases.LoadReferencePicture(number, 1, &second);
    frontPage.ShowPictures(photograph, first, second);

    // The order of appending is the order of the contents and of the pages: front page, diagnoses,
    // notes, recipes, charts, sheets, certificates, fees.
    QList<Part> parts;
    parts.append({QStringLiteral("病案首页"), [&](PrintJob &job) {
                      frontPage.RenderPage(job);
                      return true;
                  }});
    parts.append({QStringLiteral("历次诊断"), [&](PrintJob &job) { return renderDiagnoses(job, diagnoses); }});
    // These lambdas hold references into notes, charts, sheets and certificates, which live until
    // Write returns, after both passes have run.
    for (const ProgressNoteStore::Note &note : notes)
        parts.append({QStringLiteral("病程记录 %1 %2").arg(note.dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                                                         note.title.trimmed()),
                      [&note](PrintJob &job) {
                          return Tm_FrameCaseBCJL::RenderNote(job, Tm_FrameCaseBCJL::NoteText(note));
                      }});
    const RecipePatient recipePatient = RecipePatient::fromCase(patient);
    const RecipeTextOptions recipeOptions = RecipeTextOptions::fromSettings();
    for (const RecipeStore::Recipe &recipe : std::as_const(recipes))
        parts.append({QStringLiteral("处方 %1 %2").arg(recipe.recordSN).arg(day(recipe.date)), [&, recipe](PrintJob &job) {
                          Tm_RecipePrintDlg::Printout printout;
                          printout.recipes = {recipe};
                          printout.items.insert(recipe.recordSN, items.value(recipe.recordSN));
                          printout.patient = recipePatient;
                          printout.options = recipeOptions;
                          printout.mergeDoctor = recipe.doctorName;
                          printout.mergeDate = recipe.date.date();
                          return Tm_RecipePrintDlg::RenderPrintout(job, RecipeHeading(recipeOptions),
                                                                   Tm_RecipePrintDlg::PrintText(printout));
                      }});
    for (const auto &chart : std::as_const(charts))
        parts.append({QStringLiteral("监测分析图 %1").arg(WithoutMnemonic(Tm_FrameCaseJKJC::Kinds()[size_t(chart.first)].caption)),
                      [&chart](PrintJob &job) {
                          Tm_FrameCaseJKJC::RenderChart(job, chart.first, chart.second);
                          return true;
                      }});
    for (const ExamStore::Sheet &sheet : std::as_const(sheets))
        parts.append({QStringLiteral("检验单 %1 %2").arg(sheet.noteID.trimmed(), day(sheet.dateTime)),
                      [&patient, &sheet](PrintJob &job) {
                          // A sheet with empty stored content is drawn without a picture.
                          QImage picture;
                          if (!sheet.content.isEmpty())
                              JpegCodec::decode(sheet.content, &picture);
                          Tm_FrameCaseFZJC::RenderSheet(job,
                                                        {patient.PatientName, patient.PatientSex, patient.AgeDisplay,
                                                         sheet.noteID, sheet.dateTime, sheet.result},
                                                        picture);
                          return true;
                      }});
    for (const MedicalNoteStore::Note &note : std::as_const(certificates))
        parts.append({QStringLiteral("医疗证明 %1 %2").arg(note.title.trimmed(), note.date.toString(QStringLiteral("yyyy-MM-dd"))),
                      [&note](PrintJob &job) { return RenderCertificate(job, note, CertificateOptions()); }});

    // The fee statement, drawn from a grid as the statement screen prints it.
    QStandardItemModel feeModel(0, 6);
    QTableView feeGrid;
    FeeBillParticulars bill;
    if (!lines.isEmpty()) {
        feeModel.setHorizontalHeaderLabels({QStringLiteral("√费用类别"), QStringLiteral("√费用名称"), QStringLiteral("√单价"),
                                            QStringLiteral("√用量"), QStringLiteral("√单位"), QStringLiteral("√小计")});
        FillFeeStatementModel(&feeModel, lines);
        feeGrid.setModel(&feeModel);
        feeGrid.resize(860, 400);
        feeGrid.setColumnWidth(0, 110);
        feeGrid.setColumnWidth(1, 160);
        bill.unitName = Settings::text(Setting::UnitName);
        bill.name = account.name;
        bill.sex = account.sex;
        bill.age = account.birthday.isValid() ? TCaseObject::AgeText(account.birthday, QDateTime::currentDateTime()) : QString();
        bill.address = account.address;
        bill.payFeeType = PayFeeTypeName(account.payFeeType);
        bill.section = CoreStore(db).sectionName(account.sectionSN);
        bill.inHospitalDate = account.inHospitalDate.date();
        bill.total = FeeStatementTotal(lines);
        // Amounts are rounded half to even to two places, so 2.125 prints as 2.12.
        bill.paid = QString::number(NumFmt::RoundHalfEven(account.payFeeTotal, 2), 'f', 2);
        bill.balance = QString::number(NumFmt::RoundHalfEven(account.balance(), 2), 'f', 2);
        bill.printDate = QDate::currentDate();
        bill.operatorName = operatorName;
        parts.append({QStringLiteral("费用清单"), [&](PrintJob &job) {
                          RenderFeeBill(job, bill, &feeGrid);
                          return true;
                      }});
    }

    // First measured into a scratch file, so that the contents can name the
    // pages; the contents take as many pages in both passes.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("无法建立临时文件夹"));
    QList<int> firstPages;
    int pages = 0;
    {
        // The same resolution as the real printer, so both passes break the pages alike.
        QPrinter measure(QPrinter::HighResolution);
        PrepareForPdf(measure, scratch.filePath(QStringLiteral("measure.pdf")));
        // firstPages starts empty, so this pass prints zeros in the contents and footers without a
        // total.
        if (!renderAll(measure, patient, parts, &firstPages, 0, &pages, &why))
            return fail(why);
    }
    QPrinter printer(QPrinter::HighResolution);
    PrepareForPdf(printer, fileName);
    // The second pass shows the measured first pages and refills numbered with the pages it
    // actually used, which go to the result.
    QList<int> numbered = firstPages;
    int written = 0;
    if (!renderAll(printer, patient, parts, &numbered, pages, &written, &why))
        return fail(why);
    if (result) {
        result->contents.clear();
        // With one contents page, the front page's entry is its title with page 2.
        for (int i = 0; i < parts.size(); ++i)
            result->contents.append({parts.at(i).title, numbered.value(i)});
        result->pages = written;
    }
    return true;
}

} // namespace CaseArchive
