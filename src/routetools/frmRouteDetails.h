#pragma once
// "Route Details": what a route's RouteProperties.xml says about it (its names in five
// languages, template, four season skies, weather, terrain and position). Only the
// latitude and longitude can be changed: "Update Lat/Long" writes them back with a
// backup. The window keeps the route it was loaded with until it is closed.
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class frmRouteDetails : public QWidget {
  Q_OBJECT

 public:
  // What the opener hands over: the route's display name and folder.
  struct Request {
    std::string routeName;
    std::string routePath;
  };
  // Loads the window for the route of `request`: ui::ShowModeless<frmRouteDetails>(request).
  explicit frmRouteDetails(const Request& request = {});

  // Replaces the value of the first element `tag` at or after `position` (case-sensitive)
  // and leaves position on the old index of its closing tag; on failure position 0 and
  // the text unchanged, without a report.
  static void PutDetail(std::string& text, int32_t& position, const std::string& tag,
                        const std::string& newValue);

  void Command2_Click();  // Update Lat/Long
  void Command1_Click();  // Exit

  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  std::array<QLineEdit*, 5> Text1{};
  std::array<QLineEdit*, 21> Text2{};
  std::array<QLineEdit*, 2> Text3{};
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;

  const std::string& PropertiesPath() const { return propertiesPath_; }
  const std::string& PropertiesText() const { return propertiesText_; }

 private:
  void Form_Load(const Request& request);
  // The value of the first element `tag` at or after `position` (case-sensitive);
  // position moves to its closing tag, or 0 when the tag is missing. A search from 0 or
  // a missing ">" or closing tag throws for the caller's handler.
  static void GetDetail(const std::string& text, int32_t& position, const std::string& tag,
                        std::string& value);

  std::string propertiesPath_;
  std::string propertiesText_;
  int32_t geoPositionStart_ = 0;  // where the text's <sGeoPosition> starts; 0: none found
  bool utf8_ = false;  // the file declares UTF-8: its values are shown decoded
};
