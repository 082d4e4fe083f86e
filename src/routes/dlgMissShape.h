#pragma once
// "Substitute for a missing Asset.": confirms the route item the result grid's
// substitution replaces, names the substitute (typed, or split from a chosen blueprint
// file) and the kind of item, which picks the route's tile folder. Values pass in and
// out through the shared values Listed*, Item*, Substitute*, TileFolder,
// TrackItemChosen and SubstituteCancelled. Closing it by its frame is a Cancel.
#include <QWidget>
#include <array>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgMissShape : public QWidget {
  Q_OBJECT

 public:
  dlgMissShape();

  QLabel* Label8 = nullptr;
  QLineEdit* Text1 = nullptr;  // provider of the item to replace
  QLineEdit* Text2 = nullptr;  // its product
  QLineEdit* Text3 = nullptr;  // its blueprint path
  QLineEdit* Text4 = nullptr;  // the chosen substitute file
  QPushButton* Command1 = nullptr;  // "...." choose the substitute
  std::array<QLineEdit*, 3> Text6{};  // substitute provider, product, path
  QGroupBox* Frame1 = nullptr;
  std::array<QRadioButton*, 4> Option1{};  // scenery, loft, road, track
  QPushButton* OKButton = nullptr;
  QPushButton* Command3 = nullptr;  // Cancel

  void Form_Load();
  void Command1_Click();
  void Option1_Click(int index);
  void OKButton_Click();
  void Command3_Click();

  // Splits a substitute file's full path into provider, product and the path below the
  // product folder (its ending "bin" made "xml"); false when it has no "Assets" folder
  // followed by two more levels.
  static bool SplitAssetPath(const std::string& path, std::string& provider, std::string& product,
                             std::string& blueprintPath);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool answered_ = false;
};
