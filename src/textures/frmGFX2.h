#pragma once
// The picture viewer "PicView": one picture at a time (a simulator texture, a DDS, PNG,
// TGA or JPEG file), chosen in its file list, its path box or File > Open, shown with
// zoom, pan and a quick bar. Every picture is converted into the bitmap at
// TempBitmapPath; Greyscale, Flip and Rotate 90 degrees act on the picture shown and add
// up, each rewriting that bitmap; Print and Save As (JPEG, PNG or TGA) take the picture
// as shown. The file a picture came from is never written.
//
// The viewer keeps the picture it shows: another window's preview written to the same
// bitmap meanwhile never becomes the viewer's picture. Only before its first conversion
// does it take whatever the bitmap holds. Decoding and the bitmap's writes run on a
// worker while the window stays painted.
//
// An opener writes a path into the path box (ShowPath) and shows the window; writing a
// different path shows that picture at once, the same path converts nothing.
#include <QImage>
#include <QMainWindow>
#include <string>

#include "platform/Pictures.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace ui {
class DirListBox;
class DriveListBox;
class FileListBox;
class ZoomPicture;
}  // namespace ui

class frmGFX2 : public QMainWindow {
  Q_OBJECT

 public:
  frmGFX2();

  // ---- controls --------------------------------------------------------------------
  ui::ZoomPicture* SuperPicCtl1 = nullptr;
  ui::DriveListBox* Drive1 = nullptr;
  ui::DirListBox* Dir1 = nullptr;
  ui::FileListBox* File1 = nullptr;
  QLineEdit* Text1 = nullptr;  // the file list's patterns, separated by ";"
  QLineEdit* Text2 = nullptr;  // the folder list's folder
  QLineEdit* Text3 = nullptr;  // the path of the picture to show
  QLineEdit* txtZoomLevel = nullptr;
  QPushButton* cmdIn = nullptr;
  QPushButton* cmdOut = nullptr;
  QCheckBox* chkPanMode = nullptr;
  QCheckBox* chkUseQuickBar = nullptr;
  QPushButton* Command1 = nullptr;  // Clear Screen
  QPushButton* Command2 = nullptr;  // Exit
  QPushButton* Command3 = nullptr;  // the texture conversion
  QListWidget* lstEvents = nullptr;
  QMenu* mnuFile = nullptr;
  QAction* mnuFileOpen = nullptr;
  QAction* mnuSA = nullptr;
  QAction* mnuFilePrint = nullptr;
  QAction* mnuFileExit = nullptr;
  QMenu* mnuImage = nullptr;
  QAction* grey = nullptr;
  QAction* flip = nullptr;
  QAction* rot = nullptr;
  // Command3's caption, shown on several lines inside the button.
  QLabel* Command3Caption = nullptr;

  // The path of the picture last chosen through the path box or the file list (File >
  // Open leaves it): the texture conversion works on it.
  std::string CurrentPicturePath;

  // ---- the opener's way in -----------------------------------------------------------
  // Writes `path` (internal form) into the path box, shown natively; a path different
  // from the one there shows that picture.
  void ShowPath(const std::string& path);

  // ---- what the viewer shows ---------------------------------------------------------
  // The picture as it stands after the operations (null when none or not readable) and
  // what its conversion told of it.
  const QImage& Picture() const { return picture_; }
  const pictures::ImageInfo& PictureInfo() const { return info_; }
  // "PicView - " and the picture's caption text (pictures::CaptionText).
  static std::string CaptionFor(const pictures::ImageInfo& info);
  // The bitmap every picture passes through: TempBitmapPath (the program folder's
  // Temp.bmp until the main window or this window's load sets it).
  static std::string BitmapPath();

  // ---- handlers --------------------------------------------------------------------------
  void Form_Load();
  void Drive1_Change();
  void Dir1_Change();
  void Text1_Change();
  void File1_Click();
  void Text3_Change();
  void mnuFileOpen_Click();
  // The reload routine: logs the double click and shows the viewer's picture.
  void SuperPicCtl1_DblClick();
  void grey_Click();
  void flip_Click();
  void rot_Click();
  void mnuFilePrint_Click();
  void mnuSA_Click();
  void cmdIn_Click();
  void cmdOut_Click();
  void SuperPicCtl1_ZoomChanged(int zoom);
  void chkPanMode_Click();
  void chkUseQuickBar_Click();
  void Command1_Click();
  void mnuFileExit_Click();
  // The texture conversion: the texture last chosen becomes a DDS file in TempDDS (with
  // its header file), which the window then shows.
  void Command3_Click();
  // Adds a line to the event log, then trims it.
  void AddEvent(const std::string& line);
  // At most ten lines, the oldest removed first; the newest is selected.
  void TrimEventLog();

 private:
  void BuildControls();
  void BuildMenus();
  void ConnectPictureEvents();
  // Converts `source` into the bitmap: the viewer's picture becomes it, or nothing when
  // it cannot be read (the bitmap is gone then). False then.
  bool ConvertPicture(const std::string& source);
  // The picture an operation, Print or Save As takes: the viewer's own, or before its
  // first conversion whatever the bitmap holds.
  QImage CurrentPicture();
  void ApplyOperation(QImage (*operation)(const QImage&));

  QImage picture_;
  pictures::ImageInfo info_;
  bool ownsPicture_ = false;  // a conversion or an operation made the picture
};
