#pragma once
// "Clear MixMap Files": blanks the terrain textures of a route. It lists the files of
// the MixMap folder its opener hands it; "Process" converts each selected file to XML, replaces everything from
// its first "<d:blob" on by Templates\BlankTerrain.txt, converts it back and puts it in
// place of the file, whose former version is kept as a backup.
//
// "Process" works the selected files in the list's order as one job (scanjob::Run under
// a busy guard, work files in TempFiles\Mix). With the built-in codec each file is
// decoded, cut, blanked and encoded ahead on the pool, then in its turn staged
// (converter::StageBinary) and put in place with its backup
// (converter::ReplaceWithBackupOrAsk) on the job's thread; the question of a file with
// no free backup name is asked on the window's thread. A converter program blanks each
// file through its work files on the window's thread, as it shows its wait window. A
// close of the window ends the run at the file it waits for. One closing message
// (FailedFiles) names every file left as it was, with why, those not reached included;
// success is told only when none was.
#include <QWidget>
#include <string>

class QListWidget;
class QPushButton;

class frmMix : public QWidget {
  Q_OBJECT

 public:
  // What the opener hands over: the route's MixMap folder (MixMapFolder).
  struct Request {
    std::string mixMapFolder;
  };
  // Shown modal: ui::ShowModal<frmMix>(request).
  explicit frmMix(const Request& request = {});

  QListWidget* File1 = nullptr;
  QPushButton* Command1 = nullptr;  // Select All
  QPushButton* Command2 = nullptr;  // Process
  QPushButton* Command3 = nullptr;  // Exit

  void Form_Load();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

  // What the window was handed when it was created.
  const Request& Handed() const { return request_; }

 private:
  const Request request_;
};
