#pragma once
// The Quick Drive consist editor: one Quick Drive consist blueprint that the user picked in
// the Quick Drive checker, with its vehicles, names, era, drivable flag, consist type and
// the routes it may run on beside the installed routes. The edits go into the blueprint's
// text; Save converts it back, verifies it and puts it in place of the blueprint, keeping
// the old one as "<name>.bin.bak" (then .bak1, .bak2 …).
//
// The editor edits the text it converted itself from the blueprint (Edit converts it before
// the window opens), never a work file another window left behind.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "platform/codec/SerzTypes.h"

class FlexGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmEdQD : public QWidget {
  Q_OBJECT

 public:
  // The blueprint to edit and its text, converted for this window.
  struct Request {
    std::string path;    // the blueprint (".bin")
    std::string folder;  // its folder, ending in "\"
    std::string stem;    // its file name less its last three letters ("Coal Run.")
    std::string text;    // its XML text
    serz::Kept kept{};   // what its conversion to XML kept of it, for the save
  };
  explicit frmEdQD(const Request& request);
  frmEdQD() : frmEdQD(Request{}) {}
  ~frmEdQD() override;

  // Converts the blueprint at `path` and shows the editor modal on its text; a blueprint
  // that cannot be converted is named in a message and nothing opens.
  static void Edit(const std::string& path, const std::string& folder, const std::string& stem);

  static constexpr const char* kWorkFolder = "QuickDriveEditor";

  // ---- controls --------------------------------------------------------------------
  QLabel* Label4 = nullptr;          // the blueprint's path
  QPlainTextEdit* Text1 = nullptr;   // the vehicles' blueprint files
  QLineEdit* Text2 = nullptr;        // Loco Name
  QLineEdit* Text3 = nullptr;        // Display Name
  QLineEdit* Text4 = nullptr;        // Era - Start year
  QLineEdit* Text5 = nullptr;        // Era - End Year
  QLineEdit* Text6 = nullptr;        // Drivable Consist
  QComboBox* Combo1 = nullptr;       // Consist Type
  FlexGrid* List2 = nullptr;         // the consist's routes
  FlexGrid* List1 = nullptr;         // the installed routes
  QPushButton* Command1 = nullptr;   // Exit
  QPushButton* Command2 = nullptr;   // Remove Selected Route(s)
  QPushButton* Command3 = nullptr;   // Add Selected Route(s)
  QPushButton* Command4 = nullptr;   // Save

  void Command1_Click();  // Exit
  void Command2_Click();  // Remove Selected Route(s)
  void Command3_Click();  // Add Selected Route(s)
  void Command4_Click();  // Save

  bool ConsistChanged() const { return changed_; }
  // The blueprint's text as edited so far.
  const std::string& ConsistText() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void Form_Load();
  void ListInstalledRoutes();

  Request request_;
  std::string text_;
  bool changed_ = false;
  bool closing_ = false;  // Exit or Save decided: the close asks nothing more
};
