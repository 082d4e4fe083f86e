#pragma once
// The stock index picker ("Rolling-Stock index"): the stock index Reports\Index.csv
// beside the program in a grid, its heading row as the grid's heading, sorted on the
// provider. Opened from the main menu it is a plain view. While the scenario editor's
// "Use Index File" is in force (UseIndexPick) a click on a row picks it: the row's
// provider, product, path, name and category are handed to the open scenario editor
// (its state's IndexPick), which shows the blueprint's file under "Path of selected
// available stock"; the editor's swaps then take that row.
#include <QWidget>

class FlexGrid;
class QPushButton;

class frmIndex : public QWidget {
  Q_OBJECT

 public:
  frmIndex();

  void Form_Load();
  void VSFG1_Click();
  void Command1_Click();  // the pick

  FlexGrid* VSFG1 = nullptr;
  QPushButton* Command1 = nullptr;  // never shown: carries the pick
};
