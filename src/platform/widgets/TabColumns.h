#pragma once
// A list box whose entries read "<first><TAB><second>" (a name and its folder) shows them
// in two columns: the second starts at a column stop, and a first part wider than its
// column is cut short with "..." rather than running into the second (the whole entry is
// the row's tip). The first column's heading is made as wide as the column, so a heading
// placed right after it, with no spacing, stands over the second column.
class QHBoxLayout;
class QLabel;
class QListWidget;

namespace ui {

// The stop of a list whose second column starts `dialogUnits` in (a dialog unit is a
// quarter of the list font's average character width).
int ColumnStop(const QListWidget* list, int dialogUnits);

// Where a row's text starts inside the list, from its left edge (frame and margin).
int ListTextStart(const QListWidget* list);

// Shows `list`'s entries in two columns, the second at `stop` pixels from where the rows'
// text starts; `firstHeading` becomes `stop` wide.
void ShowTabColumns(QListWidget* list, QLabel* firstHeading, int stop);

// Headings over a list whose rows pad their first part with spaces to `column`
// characters: `headings` starts where the rows' text starts and puts no space between
// its labels, and `firstHeading` is as wide as the padded part, so the heading added
// after it stands over the second part.
void HeadingsOverPaddedColumn(QHBoxLayout* headings, const QListWidget* list, QLabel* firstHeading, int column);

}  // namespace ui
