#pragma once
// "Find in Multiple Files" (Multi-file Search & Replace): the user picks simulator files
// of one folder, shows any one of them as XML, finds and replaces text in the shown XML,
// replaces a text in every selected file (each changed file converted back, backed up
// and replaced; a file without a match is left alone), or saves the selected files as
// XML copies in TempXML beside the program. Opened modal from Search > "Find in
// Multiple Files".
//
// Searches ignore letter case and match inside words. Find starts at the text's start,
// Find Next after the selected match; Replace replaces the first match from the caret;
// Replace All replaces every match once, left to right, never searching the text it
// has put in.
#include <QWidget>
#include <string>
#include <vector>

#include "platform/widgets/DirListBox.h"
#include "platform/widgets/TextBox.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmFolder5 : public QWidget {
  Q_OBJECT

 public:
  frmFolder5();

  void Drive1_Change();
  void Dir1_Change();
  // A click on an entry of the folder list: opens it, as a double click does.
  void Dir1_Click(const std::string& clickedPath);
  void Text1_Change();
  void Command1_Click();  // Clear All
  void Command2_Click();  // Find Next
  void Command3_Click();  // Select All
  void Command4_Click();  // Find
  void Command5_Click();  // Replace
  void Command6_Click();  // Replace All
  void Command7_Click();  // Display
  // The two batches read the selected rows first (SelectedRows) and work the files as a
  // job (work::RunJob) under a busy guard; the window has no Stop, so its close (the
  // guard's Abort) ends a batch after the file in hand. A converter program runs each
  // file's conversion on the window's thread, in its turn, as it shows its wait window.
  // Replace in all selected files: with the built-in codec each file is decoded, searched
  // and replaced (ReplaceEveryMatchIn), encoded in memory and its new binary staged beside
  // it (converter::StageBeside) ahead on the pool, several files at once; in its turn a
  // changed file's staged binary is put in place with its backup (converter::PutStaged;
  // the folder listed once for the backup names, BackupsTaken; the question of a file with
  // no free backup name on the window's thread). A close is looked at before each file
  // is put in place: once it is asked for no other file is, and what was staged for the
  // files whose turn never comes goes. A converter program works through the window's
  // work folder, emptied first. The box shows the file handled last. A file that cannot
  // be converted back (or whose new file cannot be written) ends the batch, the files
  // after it untouched and named in its message: what was staged for them goes. One
  // closing message names the files left unchanged. A replacement that cannot stand in
  // XML (ReplacementRefusal) is refused before the first file.
  void Command8_Click();
  // Save Selected as XML: TempXML beside the program emptied, each file decoded ahead on
  // the pool with the built-in codec and its XML written there too (converter::WriteXmlIn),
  // but for files whose XML names are alike in any letter case: theirs are written in the
  // list's turn, so that of two files of one stem the later stays. One closing message
  // names the files not saved, in the list's order.
  void Command9_Click();
  void OKButton_Click();  // Close

  // Replaces every match of `search` in the shown text once, left to right, never
  // searching inserted text; the number replaced. The caret ends after the last one.
  int ReplaceEveryMatch(const std::string& search, const std::string& replacement);
  // The same in a text shown in `encoding` (a file of a batch, off the window's thread);
  // `end` receives where the last search began, where the caret then stands.
  static int ReplaceEveryMatchIn(std::string& text, TextBox::Encoding encoding, const std::string& search,
                                 const std::string& replacement, int* end = nullptr);
  // Why the typed replacement `typed` can stand nowhere in a simulator file's XML, and
  // what to type instead: an "&" that begins no reference the converter reads ("&amp;",
  // "&lt;", "&gt;", "&quot;", "&apos;", "&#…;") is written "&amp;", a "<" that can begin
  // no markup "&lt;". Empty when it can stand (markup typed on purpose is left to the
  // converter, which names what it refuses).
  static std::string ReplacementRefusal(const std::string& typed);
  // The last search of the shown text: where it began, and the offset of its match (-1:
  // none; a replacement of every match ends with a search that finds none).
  struct Searched {
    int start = 0;
    int found = 0;
  };
  const Searched& LastSearch() const { return lastSearch_; }

  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ui::FileListBox* File1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPlainTextEdit* Text2 = nullptr;
  QPlainTextEdit* Text3 = nullptr;
  TextBox* RichTextBox1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command6 = nullptr;
  QPushButton* Command7 = nullptr;
  QPushButton* Command8 = nullptr;
  QPushButton* Command9 = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  // The search and replacement boxes' texts in the shown text's encoding.
  std::string SearchBytes() const;
  std::string ReplacementBytes() const;
  // Selects the first match at or after `start`; its index, or -1.
  int FindFrom(int start);
  // The rows of the file list's selected files, in the list's order.
  std::vector<int> SelectedRows() const;
  // The file list's full path of entry `index`.
  std::string FullPath(int index) const;
  // The folder of the last click and its part from "RailWorks" on, named when a later
  // click finds its folder gone.
  std::string clickedFolder_, clickedPart_;
  Searched lastSearch_;
};
