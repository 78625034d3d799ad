#include "ui/dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QHBoxLayout *MakeOkCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel, const QString &okCaption,
                             const QString &cancelCaption, bool okAccepts)
{
    ok = new QPushButton(okCaption, dialog);
    ok->setObjectName(QStringLiteral("m_BitBtn_Ok"));
    ok->setDefault(true);
    cancel = new QPushButton(cancelCaption, dialog);
    cancel->setObjectName(QStringLiteral("m_BitBtn_Cancel"));
    if (okAccepts)
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QLabel *MakePromptPanel(QWidget *parent, const QString &prompt, const char *objectName)
{
    auto *panel = new QLabel(prompt, parent);
    panel->setObjectName(QString::fromLatin1(objectName));
    panel->setStyleSheet(QStringLiteral("background: #ffffff; padding: 10px; font-weight: bold;"));
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}
