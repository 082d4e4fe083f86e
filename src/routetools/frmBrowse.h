#pragma once
// "Select Route details": the route filter dialog of the route template check. It is
// shown modal and answers only through BrowseFilterBlock (OK: the filter template with
// the chosen location, era and terrains) and DialogCancelled (Cancel, or its frame's
// close box). Each showing starts with Europe, Modern and no terrain ticked.
#include <QWidget>
#include <array>

#include "routetools/RouteTrackTools.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

class frmBrowse : public QWidget {
  Q_OBJECT

 public:
  frmBrowse();

  std::array<QRadioButton*, 6> Option1{};  // Africa .. South America
  std::array<QRadioButton*, 3> Option2{};  // Heritage, Historic, Modern
  std::array<QCheckBox*, 4> Check1{};      // Countryside, Mountains, Plains, Urban
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  routetrack::BrowseChoice Choice() const;
  void OKButton_Click();
  void CancelButton_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool answered_ = false;
};
