#pragma once
// "Change Mass/Capacity": asks for the one mass and the one capacity that the mass
// correction writes into every selected blueprint. OK hands both back in its Result with
// whether each box held a value (a box left empty keeps that value of each blueprint); a box holding no number from 0 to the single-precision
// limit is refused, naming the box, and the dialog stays open. Cancel, and closing the
// dialog by its frame, give no answer.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class dlgMass : public QWidget {
  Q_OBJECT

 public:
  dlgMass();

  // The two values and which boxes held one at OK; the default (no answer) writes
  // neither.
  struct Result {
    bool massTyped = false, capacityTyped = false;
    float mass = 0, capacity = 0;
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  std::array<QLineEdit*, 2> Text1{};  // 0 mass, 1 capacity
  std::array<QLabel*, 2> Label1{};
  QLabel* Label2 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void Form_Load();
  void OKButton_Click();
  void CancelButton_Click();

  // A box's text read as its leading number (the point is the only decimal separator);
  // OK reads with it only a text it has taken as one whole number.
  static float BoxValue(const std::string& text);
  // A value as the blueprint gets it: shortest form, at most seven significant digits.
  static std::string ValueText(float value);

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
