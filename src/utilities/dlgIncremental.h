#pragma once
// "Important Notice:": shown by the first Incremental Backup, it tells the user how to
// mark the Assets and Routes folders for archiving. OK closes it.
#include <QWidget>

class QLabel;
class QPushButton;

class dlgIncremental : public QWidget {
  Q_OBJECT

 public:
  dlgIncremental();
  // The notice, ten lines each ending with CR LF.
  static const char* Notice();

  QLabel* Label1 = nullptr;
  QPushButton* OKButton = nullptr;
};
