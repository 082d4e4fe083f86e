#pragma once
// "Display Physics": the window the asset editor's two physics commands open on one
// blueprint. It takes the hand-over (PhysicsBlueprintPath, PhysicsBlueprintXml,
// PhysicsXmlStem, SteamPhysics) when it loads and keeps its own copy, so a later
// hand-over or another command's CurrentFile never changes which blueprint it saves.
//
// For now it shows the blueprint it holds and saves that text back ("Save Changes"):
// the text is written to <stem>xml, converted to <stem>bin, and the verified result
// replaces the handed-over blueprint, which keeps a numbered backup. The list of values
// and the curve graphs are not built yet.
#include <QWidget>
#include <string>

class QLabel;
class QPushButton;

class frmPhysics : public QWidget {
  Q_OBJECT

 public:
  frmPhysics();

  QLabel* Label1 = nullptr;  // the kind of physics shown
  QLabel* Label2 = nullptr;  // the blueprint's path
  QPushButton* Command4 = nullptr;  // Save Changes
  QPushButton* Command1 = nullptr;  // Exit

  void Form_Load();
  // Saves the held text over the held blueprint; true when the blueprint was replaced.
  bool Command4_Click();
  void Command1_Click();

  // What the window loaded (its own copies of the hand-over).
  const std::string& BlueprintPath() const { return blueprintPath_; }
  const std::string& BlueprintXml() const { return blueprintXml_; }
  bool Steam() const { return steam_; }

 private:
  std::string blueprintPath_;
  std::string blueprintXml_;
  std::string xmlStem_;
  bool steam_ = false;
};
