#pragma once
// The route list tab of the main window: the routes as the route index file
// Reports\RouteIndex.csv lists them, in a grid the user sorts by clicking a column
// header; a file of the selected route's folder opened in the editor with the opener of
// its kind; the list printed through the print preview.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

class FlexGrid;
class QPushButton;

struct RouteListControls {
  FlexGrid* VSFG1 = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* Command8 = nullptr;   // Open Selected Folder
  QPushButton* Command9 = nullptr;   // Load List
  QPushButton* Command10 = nullptr;  // Print List
};

// What the tab calls in the main window.
struct RouteListActions {
  std::function<void()> showEditorPage;  // switches the tab control to the editor page
  // The openers, each given the chosen file, which it opens without a dialog of its own.
  std::function<void(const std::string& path)> openSimulatorFile;  // Open TS 2019 File (the converter opener)
  std::function<void(const std::string& path)> openXmlFile;        // Open .xml/.proxyxml file
  std::function<void(const std::string& path)> openTexture;        // the texture opener
  // Whether the window that makes the route index (AP Content Editor) is built.
  std::function<bool()> indexMakerBuilt;
};

class RouteListTab : public QObject {
 public:
  RouteListTab(const RouteListControls& controls, RouteListActions actions);

  // The route list page shown: the grid emptied and loaded again.
  void ShowRoutePage();
  void Command9_Click();   // Load List
  void Command8_Click();   // Open Selected Folder
  void Command10_Click();  // Print List

  // The opener a chosen file's extension (".bin", dot included) calls; empty for none.
  enum class Opener { None, SimulatorFile, XmlFile, Texture };
  static Opener OpenerFor(const std::string& extension);

  // The note over the empty grid that tells why it is empty (no route index yet, or an
  // index that lists no route) and how the list is made; hidden while routes are listed.
  // Open Selected Folder and Print List are usable only while routes are listed.
  QLabel* EmptyNote() const { return emptyNote_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HeaderClicked(int column);
  // Why the list is empty, for the note and for Open Selected Folder; empty when it is not.
  std::string EmptyReason() const;
  void UpdateEmptyNote();

  RouteListControls c_;
  RouteListActions actions_;
  bool headerSort_ = false;
  int sortedColumn_ = -1;
  bool sortedDescending_ = false;
  QPointer<QLabel> emptyNote_;
};
