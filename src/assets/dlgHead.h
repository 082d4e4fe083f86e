#pragma once
// "Head Light Templates Available": the head-light command's choice of a lamp (a
// head-light row of the light table, listed by the command in List1) and of one of the
// nine train types (List2). OK hands back the places of the chosen entries in its
// Result, each counted from 1 (0 for none); Cancel, and closing the dialog by its frame,
// answer 0 for both. The command fills the lists, then shows it modal and reads
// `HandBack()`.
#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

class dlgHead : public QWidget {
  Q_OBJECT

 public:
  dlgHead();

  struct Result {
    int16_t lightRow = 0;   // the chosen head-light row of the light table
    int16_t trainType = 0;  // the chosen train type
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  QListWidget* List1 = nullptr;  // lamps
  QListWidget* List2 = nullptr;  // train types
  QLabel* Label1 = nullptr;      // the first selected row's name
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void Form_Load();
  void OKButton_Click();
  void CancelButton_Click();

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
