#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// The "确定(&O)" (default) and "取消(&C)" pair at a dialog's bottom right,
// named m_BitBtn_Ok and m_BitBtn_Cancel; cancel rejects, and OK accepts
// unless `okAccepts` is false (the dialog then checks before it accepts).
QHBoxLayout *MakeOkCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel,
                             const QString &okCaption = QStringLiteral("确定(&O)"),
                             const QString &cancelCaption = QStringLiteral("取消(&C)"), bool okAccepts = true);

// The white title panel on top of a picker that shows the caller's prompt.
QLabel *MakePromptPanel(QWidget *parent, const QString &prompt, const char *objectName);
