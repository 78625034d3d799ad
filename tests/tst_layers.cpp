// The layers of src/: every #include "folder/file.h" points to the same folder
// or to one below it in the order written here, and core stays free of widgets.
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Each folder of src/ and the folders it may include, bottom to top. The
// subsystems sit side by side: none of them includes another; a screen of one
// reaches a screen of another through a launcher that the shell installs.
QMap<QString, QStringList> layerOrder()
{
    const QStringList base = {QStringLiteral("core"), QStringLiteral("ui"), QStringLiteral("case")};
    const QStringList subsystems = {QStringLiteral("pages"), QStringLiteral("recipe"),
                                    QStringLiteral("ward"),  QStringLiteral("staff"),
                                    QStringLiteral("reports"), QStringLiteral("aids"),
                                    QStringLiteral("maintenance")};
    QMap<QString, QStringList> order;
    order.insert(QStringLiteral("core"), {});
    order.insert(QStringLiteral("ui"), {QStringLiteral("core")});
    order.insert(QStringLiteral("case"), {QStringLiteral("core"), QStringLiteral("ui")});
    for (const QString &s : subsystems)
        order.insert(s, base);
    order.insert(QStringLiteral("app"), base + subsystems);
    return order;
}

// Qt modules with widgets or devices; core is for the database and the data rules only.
const QStringList kWidgetModules = {QStringLiteral("QtWidgets"), QStringLiteral("QtPrintSupport"),
                                    QStringLiteral("QtMultimedia"), QStringLiteral("QtCharts")};

QSet<QString> widgetHeaders()
{
    QSet<QString> names;
    const QString root = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    for (const QString &module : kWidgetModules) {
        names.insert(module);
        QDirIterator it(root + QLatin1Char('/') + module, QDir::Files);
        while (it.hasNext())
            names.insert(QFileInfo(it.next()).fileName());
    }
    return names;
}

// "path:line: text" for every include that breaks the order, and for every
// widget header that core includes.
QStringList findViolations(const QString &srcRoot, const QSet<QString> &widgets)
{
    static const QRegularExpression quoted(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    static const QRegularExpression angled(QStringLiteral(R"(^\s*#\s*include\s*<([^>]+)>)"));
    const QMap<QString, QStringList> order = layerOrder();
    const QDir root(srcRoot);
    QStringList found;
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        if (!relative.contains(QLatin1Char('/')))
            continue;
        if (!order.contains(folder)) {
            found << QStringLiteral("%1: folder '%2' has no place in the layer order").arg(relative, folder);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << QStringLiteral("%1: cannot be read").arg(relative);
            continue;
        }
        QTextStream in(&file);
        int lineNumber = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QString where = QStringLiteral("%1:%2").arg(relative).arg(lineNumber);
            const QRegularExpressionMatch q = quoted.match(line);
            if (q.hasMatch()) {
                const QString target = q.captured(1);
                if (!target.contains(QLatin1Char('/')))
                    continue; // beside the including file
                const QString targetFolder = target.section(QLatin1Char('/'), 0, 0);
                if (targetFolder != folder && !order.value(folder).contains(targetFolder))
                    found << QStringLiteral("%1: includes \"%2\", but %3 may include only %4")
                                 .arg(where, target, folder,
                                      order.value(folder).isEmpty() ? QStringLiteral("itself")
                                                                    : order.value(folder).join(QStringLiteral(", ")));
                continue;
            }
            const QRegularExpressionMatch a = angled.match(line);
            if (folder == QLatin1String("core") && a.hasMatch()) {
                const QString header = a.captured(1);
                if (widgets.contains(header.section(QLatin1Char('/'), 0, 0)) || widgets.contains(header))
                    found << QStringLiteral("%1: core includes the widget header <%2>").arg(where, header);
            }
        }
    }
    found.sort();
    return found;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    // The checker itself, on a small tree with one fault of each kind.
    void findsEveryKindOfFault()
    {
        QTemporaryDir dir;
        const QString src = dir.path();
        writeFile(src + "/core/a.h", "#pragma once\n#include \"core/b.h\"\n#include <QString>\n");
        writeFile(src + "/core/b.cpp", "#include \"core/b.h\"\n\n#include \"case/x.h\"\n#include <QWidget>\n");
        writeFile(src + "/ui/w.cpp", "#include \"core/a.h\"\n#include <QWidget>\n#include \"w.moc\"\n");
        writeFile(src + "/pages/p.cpp", "#include \"case/x.h\"\n  #  include \"recipe/r.h\"\n");
        writeFile(src + "/app/m.cpp", "#include \"pages/p.h\"\n#include \"recipe/r.h\"\n");
        writeFile(src + "/odd/o.cpp", "#include \"core/a.h\"\n");

        const QStringList found = findViolations(src, {QStringLiteral("QWidget")});
        const QStringList expected = {
            QStringLiteral("core/b.cpp:3: includes \"case/x.h\", but core may include only itself"),
            QStringLiteral("core/b.cpp:4: core includes the widget header <QWidget>"),
            QStringLiteral("odd/o.cpp: folder 'odd' has no place in the layer order"),
            QStringLiteral("pages/p.cpp:2: includes \"recipe/r.h\", but pages may include only core, ui, case"),
        };
        QCOMPARE(found, expected);
    }

    void sourceTreePointsDown()
    {
        const QSet<QString> widgets = widgetHeaders();
        QVERIFY2(widgets.contains(QStringLiteral("QWidget")), "the QtWidgets headers were not found");
        const QStringList found = findViolations(QStringLiteral(ZYBL_SOURCE_DIR), widgets);
        // One line each: QTest cuts a long failure message short.
        for (const QString &line : found)
            qWarning().noquote() << line;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 includes point the wrong way").arg(found.size())));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
