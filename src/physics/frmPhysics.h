#pragma once
// "Display Physics": the window the asset editor's two physics commands open on one
// blueprint. It takes its inputs as a request when it is created
// (`ui::ShowModeless<frmPhysics>(request)`) and keeps them, so another command's
// CurrentFile never changes which blueprint it saves; while it is open, a second physics
// command hands nothing over.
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
  // What the opener hands over (the physics hand-over values PhysicsStockName,
  // PhysicsBlueprintPath, PhysicsBlueprintXml, PhysicsXmlStem and SteamPhysics).
  struct Request {
    std::string stockName;      // the grid row's name
    std::string blueprintPath;  // the blueprint the window saves over
    std::string blueprintXml;   // its text as converted
    std::string xmlStem;        // the work file's stem, up to and including its "."
    bool steam = false;         // steam locomotive physics
  };
  explicit frmPhysics(const Request& request);

  QLabel* Label1 = nullptr;  // the kind of physics shown
  QLabel* Label2 = nullptr;  // the blueprint's path
  QPushButton* Command4 = nullptr;  // Save Changes
  QPushButton* Command1 = nullptr;  // Exit

  void Form_Load();
  // Saves the held text over the held blueprint; true when the blueprint was replaced.
  bool Command4_Click();
  void Command1_Click();

  // What the window was handed when it was created.
  const Request& Handed() const { return request_; }
  const std::string& BlueprintPath() const { return request_.blueprintPath; }
  const std::string& BlueprintXml() const { return request_.blueprintXml; }
  bool Steam() const { return request_.steam; }

 private:
  const Request request_;
};
