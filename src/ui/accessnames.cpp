#include "ui/accessnames.h"

#include "core/textutil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace AccessNames {

namespace {

const char kNamesNothing[] = "zyblNamesNothing";
const char kActsAsLabel[] = "zyblActsAsLabel";
// Set on a field whose name came from a label, so that a later Apply() may
// follow a label whose text changed, while a screen's own name stays.
const char kNamedFromLabel[] = "zyblNamedFromLabel";

// Enter or Space on a link caption follows its (first) link. A label only
// follows a link it has selected, which Tab into the label does not do.
class LinkKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (!label || event->type() != QEvent::KeyPress || label->hasSelectedText())
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            return false;
        static const QRegularExpression href(QStringLiteral("<a\\s[^>]*href=\"([^\"]*)\""));
        const QRegularExpressionMatch link = href.match(label->text());
        if (!link.hasMatch())
            return false;
        emit label->linkActivated(link.captured(1));
        return true;
    }
};

// A caption that is a link (it opens a picker, asks for a time) is reached by
// Tab and followed with Enter or Space, as a button is.
void reachLinkByKeyboard(QLabel *label)
{
    const Qt::TextInteractionFlags flags = label->textInteractionFlags();
    if (!label->text().contains(QLatin1String("<a ")) || !(flags & Qt::LinksAccessibleByMouse)
        || (flags & Qt::LinksAccessibleByKeyboard))
        return;
    label->setTextInteractionFlags(flags | Qt::LinksAccessibleByKeyboard);
    static QPointer<LinkKeys> keys;
    if (!keys)
        keys = new LinkKeys(qApp);
    label->installEventFilter(keys);
}

bool isCaption(const QWidget *w)
{
    return w && (qobject_cast<const QLabel *>(w) || w->property(kActsAsLabel).toBool());
}

// A control a label can stand for: one that takes input and has no caption of its own.
bool isField(const QWidget *w)
{
    if (!w || isCaption(w) || qobject_cast<const QGroupBox *>(w))
        return false;
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text().isEmpty();
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QSlider *>(w) || (w->focusPolicy() & Qt::TabFocus);
}

QWidget *firstFieldIn(QLayoutItem *item);

// A field inside a plain container (a panel holding an edit and its button).
QWidget *firstFieldInside(QWidget *container)
{
    if (isField(container))
        return container;
    if (qobject_cast<QGroupBox *>(container) || isCaption(container))
        return nullptr;
    if (container->layout())
        return firstFieldIn(container->layout());
    return nullptr;
}

// The field an item stands for: the widget itself, or the first widget of a
// nested layout when that one is a field (an edit followed by its "..." button).
QWidget *firstFieldIn(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    if (QWidget *w = item->widget())
        return firstFieldInside(w);
    if (QLayout *layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *inner = layout->itemAt(i);
            if (inner->spacerItem())
                continue;
            return firstFieldIn(inner);
        }
    }
    return nullptr;
}

// Fields below a label: lists, grids and text boxes, or any field in a column of fields.
QWidget *fieldBelow(QLayoutItem *item)
{
    return firstFieldIn(item);
}

QLayout *layoutHolding(QLayout *layout, QObject *child)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == child || item->layout() == child)
            return layout;
        if (QLayout *found = layoutHolding(item->layout(), child))
            return found;
    }
    return nullptr;
}

// The layout that holds `child` (a widget or a layout) directly.
QLayout *layoutOf(QObject *child)
{
    QWidget *parent = nullptr;
    if (child->isWidgetType())
        parent = static_cast<QWidget *>(child)->parentWidget();
    else if (auto *layout = qobject_cast<QLayout *>(child))
        parent = layout->parentWidget();
    return parent ? layoutHolding(parent->layout(), child) : nullptr;
}

bool isVertical(const QBoxLayout *box)
{
    return box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
}

// The next item after `index` in a box, spacings skipped.
QLayoutItem *nextInBox(QBoxLayout *box, int index)
{
    for (int i = index + 1; i < box->count(); ++i) {
        QLayoutItem *item = box->itemAt(i);
        if (!item->spacerItem())
            return item;
    }
    return nullptr;
}

QWidget *fieldInForm(QFormLayout *form, QWidget *label)
{
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(label, &row, &role);
    if (row < 0)
        return nullptr;
    if (role == QFormLayout::LabelRole)
        return firstFieldIn(form->itemAt(row, QFormLayout::FieldRole));
    if (role == QFormLayout::SpanningRole && row + 1 < form->rowCount())
        return fieldBelow(form->itemAt(row + 1, QFormLayout::SpanningRole));
    return nullptr;
}

QWidget *fieldInGrid(QGridLayout *grid, QWidget *label)
{
    const int index = grid->indexOf(label);
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    for (int c = column + columnSpan; c < grid->columnCount(); ++c) {
        QLayoutItem *item = grid->itemAtPosition(row, c);
        if (!item || item->spacerItem())
            continue;
        if (isCaption(item->widget()))
            break; // the next caption: this label has nothing right of it
        if (QWidget *field = firstFieldIn(item))
            return field;
        break;
    }
    if (row + rowSpan < grid->rowCount()) {
        QLayoutItem *below = grid->itemAtPosition(row + rowSpan, column);
        // Only what starts under the label, not the tail of a wider cell.
        if (below) {
            int r, c, rs, cs;
            grid->getItemPosition(grid->indexOf(below), &r, &c, &rs, &cs);
            if (c == column)
                return fieldBelow(below);
        }
    }
    return nullptr;
}

QWidget *fieldInBox(QBoxLayout *box, QObject *child)
{
    int index = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemAt(i)->widget() == child || box->itemAt(i)->layout() == child)
            index = i;
    if (index < 0)
        return nullptr;
    QLayoutItem *next = nextInBox(box, index);
    if (!isVertical(box)) {
        if (next && !isCaption(next->widget()))
            if (QWidget *field = firstFieldIn(next))
                return field;
        // A label that opens a row of buttons over a list: the list below the row.
        bool first = true;
        for (int i = 0; i < index; ++i)
            first = first && box->itemAt(i)->spacerItem();
        if (first)
            if (auto *outer = qobject_cast<QBoxLayout *>(layoutOf(box)); outer && isVertical(outer))
                return fieldInBox(outer, box);
        return nullptr;
    }
    return next ? fieldBelow(next) : nullptr;
}

} // namespace

QString FromLabel(const QString &text)
{
    QString name = WithoutMnemonic(Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text)
                       .simplified();
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A)))
        name = name.chopped(1).trimmed();
    return name;
}

namespace {

QWidget *fieldBeside(QWidget *label)
{
    QLayout *layout = layoutOf(label);
    if (auto *form = qobject_cast<QFormLayout *>(layout))
        return fieldInForm(form, label);
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        return fieldInGrid(grid, label);
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        return fieldInBox(box, label);
    return nullptr;
}

QString captionText(const QWidget *caption)
{
    if (auto *label = qobject_cast<const QLabel *>(caption))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(caption))
        return button->text();
    return caption->accessibleName();
}

void nameField(QWidget *field, const QString &name)
{
    if (name.isEmpty())
        return;
    if (field->accessibleName().isEmpty() || field->property(kNamedFromLabel).toBool()) {
        field->setAccessibleName(name);
        field->setProperty(kNamedFromLabel, true);
    }
}

} // namespace

QWidget *FieldOf(QLabel *label)
{
    if (!label || label->property(kNamesNothing).toBool())
        return nullptr;
    if (label->buddy())
        return label->buddy();
    return fieldBeside(label);
}

void Apply(QWidget *window)
{
    if (!window)
        return;
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->window() != window)
            continue; // a window of its own gets its turn when it is shown
        reachLinkByKeyboard(label);
        QWidget *field = FieldOf(label);
        if (!field)
            continue;
        if (!label->buddy() && field->focusPolicy() != Qt::NoFocus)
            label->setBuddy(field);
        nameField(field, FromLabel(label->text()));
    }
    for (QWidget *caption : window->findChildren<QWidget *>()) {
        if (caption->window() != window || !caption->property(kActsAsLabel).toBool())
            continue;
        if (QWidget *field = fieldBeside(caption))
            nameField(field, FromLabel(captionText(caption)));
    }
}

void NamesNothing(QLabel *label)
{
    label->setProperty(kNamesNothing, true);
}

void ActsAsLabel(QWidget *caption)
{
    caption->setProperty(kActsAsLabel, true);
}

bool IsActingAsLabel(const QWidget *w)
{
    return w && w->property(kActsAsLabel).toBool();
}

namespace {

class ShowFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip)
                Apply(w);
        }
        return false;
    }
};

} // namespace

namespace {

// `all`: every control whether shown or not, every page of a tab widget or
// stack (to set an order); else what the keyboard can reach now.
struct Walk {
    bool all;
    QList<QWidget *> out;
};

bool takesTab(const QWidget *w, bool all)
{
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    return all || (w->isVisible() && w->isEnabled());
}

void collectLayout(QLayout *layout, Walk &walk);

void collectWidget(QWidget *w, Walk &walk)
{
    if (!w || (!walk.all && !w->isVisible()))
        return;
    if (takesTab(w, walk.all))
        walk.out << w;
    // A control's insides are its own (the edit of a combo box, a view's viewport).
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w)
        || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTabBar *>(w))
        return;
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        // The tab widget hands its focus to the tab bar.
        collectWidget(tabs->tabBar(), walk);
        for (int i = 0; i < tabs->count(); ++i)
            if (walk.all || i == tabs->currentIndex())
                collectWidget(tabs->widget(i), walk);
        return;
    }
    if (auto *stack = qobject_cast<QStackedWidget *>(w)) {
        for (int i = 0; i < stack->count(); ++i)
            if (walk.all || i == stack->currentIndex())
                collectWidget(stack->widget(i), walk);
        return;
    }
    if (auto *split = qobject_cast<QSplitter *>(w)) {
        for (int i = 0; i < split->count(); ++i)
            collectWidget(split->widget(i), walk);
        return;
    }
    if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
        collectWidget(scroll->widget(), walk);
        return;
    }
    if (w->layout()) {
        collectLayout(w->layout(), walk);
        // Children placed by hand, outside the layout, come after it.
        for (QObject *child : w->children())
            if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow()
                && !layoutHolding(w->layout(), child))
                collectWidget(static_cast<QWidget *>(child), walk);
        return;
    }
    for (QObject *child : w->children())
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            collectWidget(static_cast<QWidget *>(child), walk);
}

void collectItem(QLayoutItem *item, Walk &walk)
{
    if (!item)
        return;
    if (QWidget *w = item->widget())
        collectWidget(w, walk);
    else if (QLayout *inner = item->layout())
        collectLayout(inner, walk);
}

void collectLayout(QLayout *layout, Walk &walk)
{
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row)
            for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                collectItem(form->itemAt(row, role), walk);
        return;
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        QList<std::pair<std::pair<int, int>, QLayoutItem *>> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            cells.append({{row, column}, grid->itemAt(i)});
        }
        std::stable_sort(cells.begin(), cells.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &cell : cells)
            collectItem(cell.second, walk);
        return;
    }
    const bool reversed = [layout] {
        auto *box = qobject_cast<QBoxLayout *>(layout);
        return box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop);
    }();
    for (int i = 0; i < layout->count(); ++i)
        collectItem(layout->itemAt(reversed ? layout->count() - 1 - i : i), walk);
}

} // namespace

namespace {

QList<QWidget *> walkLayouts(QWidget *window, bool all)
{
    Walk walk{all, {}};
    if (window)
        collectWidget(window, walk);
    walk.out.removeAll(window);
    return walk.out;
}

} // namespace

QList<QWidget *> LayoutOrder(QWidget *window)
{
    return walkLayouts(window, false);
}

void OrderTabsByLayout(QWidget *window)
{
    // A tab widget hands its focus to its tab bar; left in the chain where
    // it was made, it would send Tab back to the tab bar from there.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
        if (tabs->focusProxy() == tabs->tabBar())
            tabs->setFocusPolicy(Qt::NoFocus);
    for (QLabel *label : window->findChildren<QLabel *>())
        reachLinkByKeyboard(label);
    const QList<QWidget *> order = walkLayouts(window, true);
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void InstallForApplication()
{
    static QPointer<ShowFilter> filter;
    if (filter || !qApp)
        return;
    filter = new ShowFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace AccessNames
