#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The advisor's starter knowledge built into the program: Western diseases,
// Chinese-medicine diseases and their syndrome patterns, each pattern naming
// its formula from the starter formulary. UTF-8 CSV in data/, one header row.
namespace KnowledgeFiles {

// "xy-diseases.csv": MC,PY,BYBJ,LCBX,ZDBZ,ZLFA,CKSM
// "zy-diseases.csv": Name,PinYin,Reason,Memo
// "zy-patterns.csv": Disease,Name,ZH,FX,ZF,FJ  (Disease and FJ by name)
QByteArray embedded(const QString &file);

// A Chinese-medicine disease's Reason blob holds its text as GB18030 bytes.
QByteArray reasonBytes(const QString &text);
QString reasonText(const QByteArray &bytes);

// Fills the empty knowledge tables from the built-in files; the caller holds
// the write transaction. Western diseases load when their table is empty,
// Chinese-medicine diseases with their patterns when both of theirs are.
// An empty pinyin is made from the name; a formula that the formulary does
// not hold leaves the pattern unlinked ("未设置") and is listed in `skipped`.
bool loadStarter(const QSqlDatabase &db, QString *error, QStringList *skipped, bool *loaded);

} // namespace KnowledgeFiles
