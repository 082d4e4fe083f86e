#pragma once
// "Clear MixMap Files": blanks the terrain textures of a route. It lists the files of
// MixMapFolder; "Process" converts each selected file to XML, replaces everything from
// its first "<d:blob" on by Templates\BlankTerrain.txt, converts it back and puts it in
// place of the file, whose former version is kept as a backup.
#include <QWidget>

class QListWidget;
class QPushButton;

class frmMix : public QWidget {
  Q_OBJECT

 public:
  frmMix();

  QListWidget* File1 = nullptr;
  QPushButton* Command1 = nullptr;  // Select All
  QPushButton* Command2 = nullptr;  // Process
  QPushButton* Command3 = nullptr;  // Exit

  void Form_Load();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
};
