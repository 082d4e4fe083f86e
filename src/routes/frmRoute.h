#pragma once
// "Direct Route Setup": builds a new route template. From a name, the provider and
// product folders that receive it, a longitude and latitude, a location, an era, terrain
// types and six assets (four seasonal skies, a weather pattern, a terrain) it fills
// Templates\AdvRoute15.txt, converts the result and puts it into the product's
// TemplateRoutes folder, where the simulator offers it for a new route.
#include <QWidget>
#include <array>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmRoute : public QWidget {
  Q_OBJECT

 public:
  frmRoute();

  std::array<QLineEdit*, 5> Text1{};  // provider, product, longitude, latitude, template name
  std::array<QLabel*, 5> Label1{};
  QGroupBox* Frame1 = nullptr;  // Route Location
  QGroupBox* Frame2 = nullptr;  // Era
  QGroupBox* Frame3 = nullptr;  // Terrain
  std::array<QRadioButton*, 6> Option1{};  // Africa … South America
  std::array<QRadioButton*, 3> Option2{};  // Heritage, Historic, Modern
  std::array<QCheckBox*, 4> Check1{};      // Countryside, Mountains, Plains, Urban
  std::array<QLabel*, 6> Label2{};         // the asset rows: skies, weather, terrain
  std::array<QLineEdit*, 6> Text2{};       // asset provider
  std::array<QLineEdit*, 6> Text3{};       // asset product
  std::array<QLineEdit*, 6> Text4{};       // asset blueprint path (".xml")
  std::array<QPushButton*, 6> Command3{};  // "...."
  QPushButton* Command4 = nullptr;         // Build Template
  QPushButton* Command2 = nullptr;         // Abandon

  void Form_Load();
  void Command3_Click(int index);
  void Command4_Click();
  void Command2_Click();

  // The placeholders of the template and their values from the window, in the order
  // they are put in.
  std::vector<std::pair<std::string, std::string>> Placeholders() const;
};

namespace routetemplate {
// Every placeholder at every occurrence, letter case counting; at each place the first
// of `pairs` that matches wins, and a value put in is never searched again.
std::string Fill(const std::string& text, const std::vector<std::pair<std::string, std::string>>& pairs);
}  // namespace routetemplate
