#pragma once

#include <QList>
#include <QString>

class QLabel;
class QWidget;

// Names for screen readers and mnemonics for labels, guessed from the layouts:
// most screens put a label beside (or above) its field without telling Qt that
// they belong together. Apply() pairs them: the label gets the field as its
// buddy (so its "&X" reaches the field) unless it has one, and the field gets
// the label's text as its accessible name unless it has one. A screen that
// names a control itself, or sets a label's buddy itself, is never overruled.
// A label that is a link becomes reachable by Tab (Enter follows it).
namespace AccessNames {

// A label's text as a name: without its mnemonic ("(&S)" or "&"), markup and
// a trailing colon. "查找(&S):" gives "查找".
QString FromLabel(const QString &text);

// The field a label stands for in its layout: the one right of it, else the
// one below it; nullptr when there is none (or the label was told to name none).
QWidget *FieldOf(QLabel *label);

// Pairs every label of `window` with its field, as described above.
void Apply(QWidget *window);

// Applies to every window when it is shown, application-wide; once at start.
void InstallForApplication();

// Tells Apply() that `label` names no field (a caption or a value shown beside one).
void NamesNothing(QLabel *label);

// Makes a control that looks like a label (a caption button that opens a
// menu) name the field beside it as a label would; it keeps its own focus.
void ActsAsLabel(QWidget *caption);
// Whether `w` was made a caption by ActsAsLabel() (Enter moving on from field
// to field skips such captions; Tab stops there).
bool IsActingAsLabel(const QWidget *w);

// The controls of `window` (shown, enabled, taking focus by Tab) in the order
// its layouts read: boxes in order, grids and forms row by row, the shown tab
// of a tab widget after its tab bar, a splitter's panes in order.
QList<QWidget *> LayoutOrder(QWidget *window);

// Sets the Tab order of `window`'s controls (hidden and disabled ones too,
// every page of a tab widget) to the layouts' order, for a screen whose
// controls were made in another order than they are laid out; at the end of
// its constructor.
void OrderTabsByLayout(QWidget *window);

} // namespace AccessNames
