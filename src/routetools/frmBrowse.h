#pragma once
// "Select Route details": the route filter dialog of the route template check. It is
// shown modal and answers only through its result (`ui::ShowModalFor<frmBrowse>()`): OK
// hands back the filter block (the filter template with the chosen location, era and
// terrains); Cancel, or its frame's close box, hands back no answer.
// Each showing starts with Europe, Modern and no terrain ticked.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "routetools/RouteTrackTools.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

class frmBrowse : public QWidget {
  Q_OBJECT

 public:
  frmBrowse();

  // What the dialog hands back (BrowseFilterBlock): the block, once OK has made it.
  struct Result {
    bool accepted = false;
    std::string filterBlock;
  };
  std::shared_ptr<const Result> HandBack() const { return result_; }

  std::array<QRadioButton*, 6> Option1{};  // Africa .. South America
  std::array<QRadioButton*, 3> Option2{};  // Heritage, Historic, Modern
  std::array<QCheckBox*, 4> Check1{};      // Countryside, Mountains, Plains, Urban
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  routetrack::BrowseChoice Choice() const;
  void OKButton_Click();
  void CancelButton_Click();

 private:
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
