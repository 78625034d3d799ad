#pragma once

#include "aids/medicalnotestore.h"

#include <QString>

class PrintJob;

// What a printed certificate includes: the eight switches of the print menu,
// all on by default. The identity number switch changes nothing: the
// document is never printed.
struct CertificateOptions {
    bool xzdz = true; // present address
    bool gzdw = true; // work unit
    bool zjhm = true; // identity number
    bool yhgj = true; // prognosis
    bool ysjy = true; // doctor's advice
    bool wsbh = true; // certificate number
    bool gzyx = true; // "(盖章有效)"
    bool czjg = true; // issuing institution
};

// The certificate's text, lines ending in CR LF; the preview shows it with its
// title line, the printout without (it prints the title as a heading).
QString CertificateText(const MedicalNoteStore::Note &note, const CertificateOptions &options, bool withTitle);

// Prints the certificate page by page, the title heading every page. False
// when the page's text area cannot hold a character (the job stops there).
bool RenderCertificate(PrintJob &job, const MedicalNoteStore::Note &note, const CertificateOptions &options);

inline const QString kCertificateJobTitle = QStringLiteral("青岚病历系统-门诊观察病程记录打印");
