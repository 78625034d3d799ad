/*
 * Sets the application's style, font, font substitutions, Qt's Chinese texts and the label pairing
 * once at start, and checks on Linux whether any display is configured before windows are shown.
 */
#include "app/appsetup.h"

#include "ui/accessnames.h"
#include "ui/printjob.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>

void SetUpApplication(QApplication &app)
{
    QApplication::setApplicationDisplayName(QStringLiteral("青岚舟住院病历系统"));
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    InstallFontSubstitutions();
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    app.setFont(font);
    // Parented to the application, so it lives as long as the application; if the file does not
    // load, the standard texts stay untranslated.
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    // Every window pairs its labels with their fields when shown: names for
    // screen readers, Alt letters that reach the field.
    AccessNames::InstallForApplication();
}

bool HasDisplay(const char *program)
{
#if defined(Q_OS_LINUX)
    // Any of the three counts, including QT_QPA_PLATFORM set to a platform that needs no screen,
    // such as offscreen.
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    std::fprintf(stderr, "%s: no display (DISPLAY is not set); run it under a virtual one: xvfb-run -a %s\n", program,
                 program);
    return false;
#else
    // Outside Linux a display is always assumed.
    Q_UNUSED(program);
    return true;
#endif
}
