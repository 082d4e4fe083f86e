#pragma once
// "Change Mass/Capacity": asks for the one mass and the one capacity that the mass
// correction writes into every selected blueprint. OK hands both back in MassValue and
// CapacityValue; Cancel, and closing the dialog by its frame, set MassCancelled.
#include <QWidget>
#include <array>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class dlgMass : public QWidget {
  Q_OBJECT

 public:
  dlgMass();

  std::array<QLineEdit*, 2> Text1{};  // 0 mass, 1 capacity
  std::array<QLabel*, 2> Label1{};
  QLabel* Label2 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void Form_Load();
  void OKButton_Click();
  void CancelButton_Click();

  // A box's text read as its leading number (the point is the only decimal separator).
  static float BoxValue(const std::string& text);
  // A value as the blueprint gets it: shortest form, at most seven significant digits.
  static std::string ValueText(float value);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool answered_ = false;
};
