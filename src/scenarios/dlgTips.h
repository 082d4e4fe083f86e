#pragma once
// The scenario editor's tip window: the details of the vehicle last pressed in the
// editor's vehicle list. The editor writes every field and shows it modeless; the
// window has no logic beyond placing itself beside the editor. The number, start time
// and service class boxes are also read back by the editor's consist edits.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

class dlgTips : public QWidget {
  Q_OBJECT

 public:
  dlgTips();

  QLineEdit* Label1 = nullptr;  // the blueprint reference (a box, so it can be copied)
  QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label7 = nullptr,
         *Label9 = nullptr;
  QLineEdit* Text1 = nullptr;   // start time
  QLineEdit* Text2 = nullptr;   // number
  QComboBox* Combo1 = nullptr;  // service class
  QLabel *Label6 = nullptr, *Label8 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;

 private:
  void Form_Load();
};
