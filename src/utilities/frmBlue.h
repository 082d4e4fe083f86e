#pragma once
// "BluePrint Designer": writes a new blueprint from one of three templates beside the
// program (BluePrints\Blue_Named.xml, Blue_Series.xml, Blue_Route.xml), its placeholders
// filled from the name boxes, into the folder the opener hands over. The mode (1 named
// marker, 2 series marker, 3 route) chooses the template and the boxes shown. No menu
// opens it.
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class frmBlue : public QWidget {
  Q_OBJECT

 public:
  struct Request {
    int32_t mode = 0;             // 1, 2 or 3; another mode makes nothing
    std::string blueprintFolder;  // where the new blueprint is written
  };
  frmBlue();
  explicit frmBlue(const Request& request);
  const Request& Handed() const { return request_; }

  // The template text with its placeholders filled from the names (case-sensitive):
  // ZZZZZZ by name 0; XXXXXX by name 1, in modes 1 and 2 with ".csv" added unless it
  // ends in ".csv" already; in mode 3 YYYYYY by name 2.
  static std::string FillTemplate(std::string text, int32_t mode, const std::array<std::string, 3>& names);
  // The template file of a mode ("" for another mode).
  static const char* TemplateName(int32_t mode);

  void Command1_Click();  // Make Blueprint
  void Command2_Click();  // Exit

  std::array<QLineEdit*, 5> Text1{};
  std::array<QLabel*, 5> Label1{};
  QLabel* Label2 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;

 private:
  void Form_Load();
  Request request_;
};
