#pragma once
// "Tail Light Templates Available": the tail-light command's choice of a lamp. The
// command adds one grid row per tail-light row of the light table (its name, a TAB and
// its row number). OK hands back the row number of the first selected grid row in its
// Result (0 when none is selected); Cancel, and closing the dialog by its frame, answer
// 0. The command fills the grid, then shows it modal and reads `HandBack()`.
#include <QWidget>
#include <cstdint>
#include <memory>

class FlexGrid;
class QLabel;
class QPushButton;

class dlgTail : public QWidget {
  Q_OBJECT

 public:
  dlgTail();

  struct Result {
    int16_t lightRow = 0;  // the chosen tail-light row of the light table
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  FlexGrid* List1 = nullptr;
  QLabel* Label1 = nullptr;  // the first selected row's name
  QLabel* Label2 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void Form_Load();
  void OKButton_Click();
  void CancelButton_Click();

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
