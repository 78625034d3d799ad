#pragma once

class QAbstractItemModel;
class QTableView;

// The "√"/"×" marks in column titles that choose what a grid prints: a click
// on a title that begins with "√" puts "×" in its place and greys the title;
// a click on any other title puts "√" in place of its first character and
// makes it black again. PrintGrid prints only the "√" columns.
// The model must keep header data it is given (QStandardItemModel does).
void ToggleColumnMark(QAbstractItemModel *model, int column);
// Connects the clicks on the grid's titles to ToggleColumnMark.
void EnableColumnMarks(QTableView *grid, QAbstractItemModel *model);
