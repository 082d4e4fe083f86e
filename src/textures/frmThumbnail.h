#pragma once
// "Add a route-picture thumbnail to TS2018": turns a 256x128 DXT1 picture of a route,
// saved as TempDDS\<name>.dds, into a thumbnail texture and its metadata file in the
// Quick Drive PreLoad folder. The texture's XML comes from the template
// Templates\ThumbTemplate.dat (a header file of the DDS conversions) and the picture's
// pixel data; the metadata from Templates\MetaData.txt with the chosen location and era.
// Both go through the converter, and only when both were converted do they go into the
// PreLoad folder.
#include <QWidget>
#include <array>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmThumbnail : public QWidget {
  Q_OBJECT

 public:
  frmThumbnail();
  ~frmThumbnail() override;

  QLabel* Label1 = nullptr;                   // the instructions
  std::array<QLineEdit*, 2> Text1{};          // (0) the DDS picture's name, (1) the PreLoad folder
  QLineEdit* Text2 = nullptr;                 // the metadata file's name
  std::array<QRadioButton*, 6> Option1{};     // the route's location: Africa … South America
  std::array<QRadioButton*, 3> Option2{};     // the route's era: Modern, Historic, Heritage
  QPushButton* Command1 = nullptr;            // Process
  QPushButton* Command2 = nullptr;            // Cancel

  void Form_Load();
  // "Process": true when both files were written (the window then closes).
  bool Command1_Click();
  void Command2_Click();

 private:
  // The metadata text of the template with the choices and the thumbnail's asset path.
  std::string MetadataText(const std::string& templateText) const;
};
