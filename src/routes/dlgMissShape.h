#pragma once
// "Substitute for a missing Asset.": confirms the route item the result grid's
// substitution replaces, names the substitute (typed, or split from a chosen blueprint
// file) and the kind of item, which picks the route's tile folder. The selected grid
// row's item comes in its Request; OK hands the item, the substitute and the tile folder
// back in its Result. Cancel, and closing it by its frame, answer nothing (not accepted).
// Shown modal: `ui::ShowModalFor<dlgMissShape>(request)`.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgMissShape : public QWidget {
  Q_OBJECT

 public:
  // The item of the selected grid row; kind: 1 scenery, 2 loft, 3 road, 4 track, 0 not
  // known (scenery is chosen).
  struct Request {
    std::string provider, product, blueprintId;
    int kind = 0;
  };
  struct Result {
    bool accepted = false;  // OK ended the dialog
    std::string itemProvider, itemProduct, itemBlueprintId;                    // as the boxes hold them
    std::string substituteProvider, substituteProduct, substituteBlueprintId;  // the path ending ".xml"
    std::string tileFolder;  // below the route: "\Scenery", "\Networks\Loft Tiles" …
    bool trackItem = false;  // the track kind was chosen: nothing this program substitutes
  };
  dlgMissShape();
  explicit dlgMissShape(Request request);
  std::shared_ptr<const Result> HandBack() const { return result_; }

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
  void OKButton_Click();
  void Command3_Click();

  // Splits a substitute file's full path into provider, product and the path below the
  // product folder (its ending "bin" made "xml"); false when it has no "Assets" folder
  // followed by two more levels.
  static bool SplitAssetPath(const std::string& path, std::string& provider, std::string& product,
                             std::string& blueprintPath);

 private:
  const Request request_;
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
