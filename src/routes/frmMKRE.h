#pragma once
// "Set Markers from WorldEditor": the user picks an installed route, types the
// longitude, latitude and name of each marker read off the world editor, collects them
// in a list and saves them as the route's marker list and route-marker blueprint in the
// RouteMarkers folder of the route's own product; the simulator's blueprint caches under
// Assets are then deleted so that it picks the new markers up.
#include <QWidget>
#include <string>

#include "routes/RoutesShared.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The route chosen last: its name as the route file holds it (RawName), the marker set
// name the files are named after (decoded; a save may number it), its
// RouteProperties.xml, the provider and product its blueprint names and their
// RouteMarkers folder. `Problem` says why markers cannot be saved for it (empty when
// they can).
struct frmMKREState {
  std::string RawName;
  std::string MarkerSetName;
  std::string RouteFilePath;
  std::string RawProvider;
  std::string RawProduct;
  std::string MarkerFolder;
  std::string Problem;

  bool operator==(const frmMKREState&) const = default;
};
inline void ChangeValue(frmMKREState& s) { s.RawName += "changed"; }
namespace ui {
class BusyScope;
}

class frmMKRE : public QWidget {
  Q_OBJECT

 public:
  frmMKRE();

  QListWidget* List1 = nullptr;  // routes: name, TAB, identifier
  QListWidget* List2 = nullptr;  // identifiers (not shown)
  QListWidget* List3 = nullptr;  // markers: longitude,latitude,name
  QLabel* Label1 = nullptr;      // Route Name
  QLabel* Label2 = nullptr;      // Route Folder
  QLabel* Label3 = nullptr;      // Longitude
  QLabel* Label4 = nullptr;      // Latitude
  QLabel* Label5 = nullptr;      // Name
  QLabel* Label6 = nullptr;      // the route markers are added to
  QLineEdit* Text1 = nullptr;    // longitude
  QLineEdit* Text2 = nullptr;    // latitude
  QLineEdit* Text3 = nullptr;    // name
  QPushButton* Command1 = nullptr;  // the route choice (not shown)
  QPushButton* Command3 = nullptr;  // Add to List
  QPushButton* Command4 = nullptr;  // Save Markers
  QPushButton* CancelButton = nullptr;

  void Form_Load();
  void Command1_Click();  // the route chosen in List1
  void Command3_Click();
  void Command4_Click();
  void CancelButton_Click();

 private:
  // The files of a save; why it stopped, or empty when all went through. The cache
  // delete runs as a job under `busy`.
  std::string SaveMarkers(frmMKREState& route, ui::BusyScope& busy);

  // The chosen route outlives the window: closed and opened again in the same run, the
  // window saves into the route chosen before until another is chosen (the marker list
  // itself lives only as long as the open window). So it is the class's, not the
  // window object's; the one reset empties it.
  static inline frmMKREState chosen_{};
  static inline const bool chosenInList_ = RouteBuildValues().AddState<frmMKREState>("frmMKRE::chosen_", chosen_);
};
