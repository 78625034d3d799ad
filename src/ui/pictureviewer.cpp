#include "ui/pictureviewer.h"

#include "core/externalprogram.h"
#include "core/jpegcodec.h"
#include "ui/prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace PictureViewer {

QString TempFile()
{
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("zybl-XXXXXX")));
    return dir.isValid() ? dir.filePath(QStringLiteral("HVNTempFileName.JPG")) : QString();
}

bool View(const QString &viewer, const QImage &picture, const QString &nothingToView)
{
    Prompter &prompter = Prompter::instance();
    const QString caption = QStringLiteral("提示");
    const QString command = viewer.trimmed();
    if (command.isEmpty()) {
        prompter.message(QStringLiteral("系统未设置外部图片浏览软件,请进入系统数据维护窗口设置!"), caption, Prompter::Icon::Error);
        return false;
    }
    if (picture.isNull()) {
        prompter.message(nothingToView, caption, Prompter::Icon::Error);
        return false;
    }
    const QString noResources = QStringLiteral("无足够的内存或系统资源用于浏览当前图片!");
    const QString file = TempFile();
    if (!file.isEmpty())
        QFile::remove(file);
    if (file.isEmpty() || !JpegCodec::encodeFile(picture, file)) {
        prompter.message(noResources, caption, Prompter::Icon::Error);
        return false;
    }
    const QString prefix = QStringLiteral("指定外部浏览程序: ") + command + QStringLiteral("\n\n");
    switch (ExternalProgram::Start(command, file)) {
    case ExternalProgram::Outcome::Started:
        return true;
    case ExternalProgram::Outcome::NoResources:
        prompter.message(noResources, caption, Prompter::Icon::Error);
        break;
    case ExternalProgram::Outcome::NotExecutable:
        prompter.message(prefix + QStringLiteral("该外部图片浏览软件为非可执行程序!"), caption, Prompter::Icon::Error);
        break;
    case ExternalProgram::Outcome::NotFound:
        prompter.message(prefix + QStringLiteral("找不到该外部图片浏览软件!可能该软件已删除或所在文件夹已改变!"), caption,
                         Prompter::Icon::Error);
        break;
    case ExternalProgram::Outcome::PathNotFound:
        prompter.message(prefix + QStringLiteral("该外部图片浏览软件无法正常启动!可能路径不存在!"), caption,
                         Prompter::Icon::Error);
        break;
    }
    return false;
}

} // namespace PictureViewer
