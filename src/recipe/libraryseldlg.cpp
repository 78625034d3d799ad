#include "recipe/libraryseldlg.h"

#include "core/textutil.h"
#include "ui/accessnames.h"
#include "ui/dialogbuttons.h"
#include "ui/recordgrid.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

LibrarySelDlg::LibrarySelDlg(const Setup &setup, const QString &prompt, const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), m_setup(setup)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);

    m_Panel_Wizard = new QLabel(prompt, this);
    m_Panel_Wizard->setObjectName(QStringLiteral("m_Panel_Wizard"));
    m_Panel_Wizard->setFrameShape(QFrame::StyledPanel);
    m_Panel_Wizard->setMinimumHeight(36);
    QFont headingFont = m_Panel_Wizard->font();
    headingFont.setBold(true);
    m_Panel_Wizard->setFont(headingFont);

    m_Edit_Search = new QLineEdit(this);
    m_Edit_Search->setObjectName(setup.editName);
    if (setup.maxLength > 0)
        m_Edit_Search->setMaxLength(setup.maxLength);

    m_Label_SelType = new QToolButton(this);
    m_Label_SelType->setObjectName(QStringLiteral("m_Label_SelType"));
    m_Label_SelType->setAutoRaise(true);
    m_Label_SelType->setPopupMode(QToolButton::InstantPopup);
    m_Label_SelType->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_Label_SelType->setCursor(Qt::PointingHandCursor);
    AccessNames::ActsAsLabel(m_Label_SelType);
    m_PopupMenu_SelType = new QMenu(this);
    m_PopupMenu_SelType->setObjectName(QStringLiteral("m_PopupMenu_SelType"));
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < setup.kinds.size(); ++i) {
        QAction *action = m_PopupMenu_SelType->addAction(setup.kinds.at(i).menuText);
        action->setCheckable(true);
        action->setChecked(i == 0);
        m_group->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { chooseSearchKind(i); });
    }
    m_Label_SelType->setMenu(m_PopupMenu_SelType);

    m_model = new LibraryModel(db, setup.table, setup.orderColumn, setup.columns, this);
    m_Grid = new QTableView(this);
    m_Grid->setObjectName(setup.gridName);
    m_Grid->setModel(m_model);
    SetUpRecordGrid(m_Grid);
    for (int c = 0; c < setup.widths.size(); ++c)
        m_Grid->setColumnWidth(c, setup.widths.at(c));
    auto *listLabel = new QLabel(setup.listCaption, this);
    listLabel->setBuddy(m_Grid);

    auto *search = new QHBoxLayout;
    search->addWidget(m_Label_SelType);
    search->addWidget(m_Edit_Search, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_Panel_Wizard);
    layout->addLayout(search);
    layout->addWidget(listLabel);
    layout->addWidget(m_Grid, 1);
    layout->addLayout(MakeOkCancelRow(this, m_BitBtn_Ok, m_BitBtn_Cancel));
    m_BitBtn_Ok->setText(setup.okText);
    resize(760, 480);

    connect(m_Edit_Search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_setup.upperCase && text != text.toUpper()) {
            // Upper-case entry: what is typed shows in capitals.
            const int cursor = m_Edit_Search->cursorPosition();
            m_Edit_Search->setText(text.toUpper());
            m_Edit_Search->setCursorPosition(cursor);
            return;
        }
        research();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            m_Grid->selectRow(0);
    });
    connect(m_Grid, &QTableView::doubleClicked, this, &LibrarySelDlg::accept);
    m_Label_SelType->setText(setup.kinds.value(0).labelText);
    // At first the whole table, as the query's base text lists it.
    m_model->setSearch(QString(), QString(), false);
    m_Edit_Search->setFocus();
    // Tab follows the layout: top to bottom, left to right.
    AccessNames::OrderTabsByLayout(this);
}

void LibrarySelDlg::chooseSearchKind(int index)
{
    if (index < 0 || index >= m_setup.kinds.size())
        return;
    m_kind = index;
    m_group->actions().at(index)->setChecked(true);
    m_Label_SelType->setText(m_setup.kinds.at(index).labelText);
    AccessNames::Apply(this); // the search box is named after the kind
    research();
}

void LibrarySelDlg::research()
{
    const SearchKind &kind = m_setup.kinds.at(m_kind);
    const QString raw = m_Edit_Search->text();
    const QString text = m_setup.upperCase ? TrimRight(raw).toUpper() : raw.trimmed();
    m_model->setSearch(kind.column, text, kind.prefix);
}

void LibrarySelDlg::accept()
{
    // Nothing to take from an empty list: the dialog stays open.
    if (m_model->rowCount() == 0)
        return;
    const int row = qMax(0, m_Grid->currentIndex().row());
    const LibraryStore::Record *r = m_model->record(row);
    if (!r)
        return;
    m_chosen = *r;
    m_chosenKey = m_model->key(row);
    QDialog::accept();
}
