#pragma once
// "Set up new Asset & Source folder trees.": asks for a provider and a product name and
// builds the developer folder set below <simulator>\Source\<provider>\<product> and
// below <simulator>\Assets\<provider>\<product>. Opened modal from Route Building Tools
// > "Set Up Developer Folders"; it closes after a completed run, and stays open after a
// No to an "already exists" question or a name no folder can have.
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class frmSetAS : public QWidget {
  Q_OBJECT

 public:
  frmSetAS();

  void Command1_Click();  // Process
  void Command2_Click();  // Cancel

  QLabel* Label1 = nullptr;
  std::array<QLabel*, 2> Label2{};
  QLineEdit* Text1 = nullptr;  // provider
  QLineEdit* Text2 = nullptr;  // product
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
};
