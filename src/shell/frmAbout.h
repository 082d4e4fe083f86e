#pragma once
// The start window: title, version and the "Do not show in future" box. At program start
// it opens the main window (at once when the box was ticked at an earlier run); from the
// Help menu it is the About box.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  // Program start: loads the start window; it either continues to the main window at
  // once or is shown and waits for OK.
  static void ShowAtStart();
  // The About box (modal); the main window is already open.
  static void ShowAsAbout();
  static frmAbout* Existing();

  ~frmAbout() override;

  void Form_Load();
  void Check1_Click();
  void cmdRW_Click();

  QLabel* lblVersion = nullptr;
  QPushButton* cmdRW = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* lblDescription = nullptr;
  QCheckBox* Check1 = nullptr;

 protected:
  // Escape is the window's OK: at program start it goes on to the main window instead of
  // closing the only window and so ending the program.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // At program start (false) or from the Help menu (true): the About box keeps the
  // settings in memory and never goes on to the main window.
  explicit frmAbout(bool fromMenu);
  void UnloadMe();
  bool fromMenu_ = false;
};
