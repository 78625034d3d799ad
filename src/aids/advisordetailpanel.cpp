/*
 * Builds a scrolling panel of caption labels and text controls (a growing plain-text memo or a
 * length-limited line edit per field), placed by hand at fixed offsets instead of by a layout.
 * showRecord fetches one row through LibraryStore into m_shown and fills the controls with
 * m_loading set, so the fills are not taken as edits. Typing then collects column-to-text pairs in
 * m_pending. post writes only the pending values that differ from m_shown, one column at a time
 * through KnowledgeStore. Memos resize to their text and push the controls below them, and
 * resizeEvent redoes the whole placement at the new width.
 */
#include "aids/advisordetailpanel.h"

#include "aids/knowledgestore.h"
#include "core/casedatamodule.h"
#include "core/schema.h"
#include "ui/accessnames.h"
#include "ui/shiftcontrols.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

namespace {

// Fixed pixel sizes of the hand placement: caption column width and the gap between and around
// rows.
constexpr int kLabelWidth = 96;
constexpr int kGap = 6;
constexpr int kLineHeight = 17; // per line of text, and an empty memo's height

} // namespace

AdvisorDetailPanel::AdvisorDetailPanel(const char *table, const QString &title, const QString &namePrefix,
                                       QList<Field> fields, bool editable, QWidget *parent)
    : QScrollArea(parent), m_table(table), m_fields(std::move(fields))
{
    setObjectName(namePrefix + QStringLiteral("Panel"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(title);
    m_panel = new QWidget;
    m_panel->setObjectName(namePrefix + QStringLiteral("Details"));
    m_title = new QLabel(title, m_panel);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    for (const Field &f : std::as_const(m_fields)) {
        auto *label = new QLabel(f.caption, m_panel);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        m_labels << label;
        const QString column = QString::fromLatin1(f.column);
        QWidget *control = nullptr;
        if (f.memo) {
            auto *memo = new QTextEdit(m_panel);
            memo->setAcceptRichText(false);
            memo->setTabChangesFocus(true); // Tab moves on to the next field
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setReadOnly(f.readOnly || !editable);
            memo->setObjectName(QStringLiteral("m_DBMemo_") + namePrefix + column);
            // textChanged fires for showRecord's setPlainText as well as for typing. m_loading
            // keeps those fills out of m_pending, and m_key >= 0 keeps out edits made while no row
            // is shown. grow runs in both cases, so a loaded text also sizes the memo.
            connect(memo, &QTextEdit::textChanged, this, [this, memo, column] {
                grow(memo);
                if (!m_loading && m_key >= 0)
                    m_pending.insert(column, memo->toPlainText());
            });
            control = memo;
        } else {
            auto *edit = new QLineEdit(m_panel);
            edit->setReadOnly(f.readOnly || !editable);
            // A limit of zero or less leaves the line edit at its default maximum length.
            const int limit = Schema::maxLength(QString::fromLatin1(table), column);
            if (limit > 0)
                edit->setMaxLength(limit);
            edit->setObjectName(QStringLiteral("m_DBEdit_") + namePrefix + column);
            // textEdited fires only for user edits, not for setText, so filling a record needs no
            // m_loading guard here.
            connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &text) {
                if (m_key >= 0)
                    m_pending.insert(column, text);
            });
            control = edit;
        }
        // Placed by hand, so paired here: the label's letter and the field's name.
        label->setBuddy(control);
        control->setAccessibleName(AccessNames::FromLabel(f.caption));
        m_controls.insert(column, control);
    }
    setWidget(m_panel);
    setWidgetResizable(false);
    layoutAll();
}

// Lays the document out at the memo's inner width (at least 20 pixels) and takes its height
// rounded up. An empty memo gets one line of kLineHeight, and no memo is shorter than that. The
// frame is added on both sides. For example, a frame width of 1 and a document height of 33.4 give
// 34 + 2 = 36.
int AdvisorDetailPanel::memoHeight(QWidget *widget) const
{
    auto *memo = static_cast<QTextEdit *>(widget);
    const int frame = 2 * memo->frameWidth();
    QTextDocument *doc = memo->document();
    doc->setTextWidth(qMax(20, memo->width() - frame));
    const int lines = memo->toPlainText().isEmpty() ? 1 : 0;
    const int height = lines ? kLineHeight : int(std::ceil(doc->size().height()));
    return qMax(kLineHeight, height) + frame;
}

void AdvisorDetailPanel::layoutAll()
{
    // The panel is never laid out narrower than 260 pixels, whatever the viewport's width.
    const int width = qMax(260, viewport()->width());
    int y = kGap;
    m_title->setGeometry(kGap, y, width - 2 * kGap, m_title->sizeHint().height());
    y += m_title->sizeHint().height() + kGap;
    // With the constants, controls start at 6 + 96 + 6 = 108. A 400-pixel panel gives controls 400
    // - 108 - 6 = 286 pixels.
    const int controlLeft = kGap + kLabelWidth + kGap;
    const int controlWidth = width - controlLeft - kGap;
    for (int i = 0; i < m_fields.size(); ++i) {
        QWidget *control = m_controls.value(QString::fromLatin1(m_fields.at(i).column));
        m_labels.at(i)->setGeometry(kGap, y + 3, kLabelWidth, m_labels.at(i)->sizeHint().height());
        control->setGeometry(controlLeft, y, controlWidth, control->sizeHint().height());
        // Memos take their height from their text, not from sizeHint, so y below them moves by the
        // text's height.
        if (m_fields.at(i).memo)
            control->resize(controlWidth, memoHeight(control));
        y += control->height() + kGap;
    }
    // The running y becomes the panel height. Because the widget is not resizable, this size is
    // what the scroll area scrolls over.
    m_panel->resize(width, y);
}

void AdvisorDetailPanel::grow(QWidget *memo)
{
    // A memo not yet placed has no width to lay its text out at. layoutAll sizes it once it has
    // one.
    if (memo->width() <= 0)
        return;
    const int height = memoHeight(memo);
    // delta may be negative: a memo that shrinks pulls the controls below it up and shrinks the
    // panel by the same amount.
    const int delta = height - memo->height();
    if (delta == 0)
        return;
    memo->resize(memo->width(), height);
    // Everything below moves with it; the panel grows inside its scroll box.
    ShiftControlsBelow(m_panel, memo, delta);
    m_panel->resize(m_panel->width(), m_panel->height() + delta);
}

void AdvisorDetailPanel::resizeEvent(QResizeEvent *event)
{
    // The base class handles the viewport first, then every control is placed again for the new
    // width.
    QScrollArea::resizeEvent(event);
    layoutAll();
}

// Chooses the setter by control type. A control of any other type is left unchanged.
void AdvisorDetailPanel::setText(QWidget *control, const QString &text)
{
    if (auto *memo = qobject_cast<QTextEdit *>(control))
        memo->setPlainText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
}

void AdvisorDetailPanel::showRecord(int key)
{
    // Pending edits are dropped and m_key is cleared before anything is fetched or filled, so no
    // signal raised meanwhile can record an edit against a row.
    m_pending.clear();
    m_key = -1;
    m_shown.clear();
    // A row that cannot be fetched is shown as no row: empty, disabled controls and a key of -1.
    if (key >= 0 && !LibraryStore(Tm_CaseDataModule::currentMainDb()).fetch(m_table, key, &m_shown))
        key = -1;
    m_loading = true;
    for (const Field &f : std::as_const(m_fields)) {
        QWidget *control = m_controls.value(QString::fromLatin1(f.column));
        setText(control, key < 0 ? QString() : m_shown.value(QString::fromLatin1(f.column)).toString());
        control->setEnabled(key >= 0);
    }
    m_loading = false;
    // The key is set only after every control is filled.
    m_key = key;
    verticalScrollBar()->setValue(0);
}

bool AdvisorDetailPanel::post(QString *error)
{
    // With no row or nothing pending, nothing is written and the result is success.
    if (m_key < 0 || m_pending.isEmpty()) {
        m_pending.clear();
        return true;
    }
    KnowledgeStore store(Tm_CaseDataModule::currentMainDb());
    bool ok = true;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        // A value equal to the text shown is skipped, so typing a change and then undoing it
        // writes nothing.
        if (it.value() == m_shown.value(it.key()).toString())
            continue;
        const QByteArray column = it.key().toLatin1();
        // A failing column leaves its message in error (the last failure wins), stays out of
        // m_shown, and does not stop the other columns. m_pending is cleared afterwards in every
        // case, so failed edits are not tried again.
        if (!store.SetValue(m_table, m_key, column.constData(), it.value())) {
            if (error)
                *error = store.lastError();
            ok = false;
            continue;
        }
        m_shown.insert(it.key(), it.value());
    }
    m_pending.clear();
    return ok;
}
