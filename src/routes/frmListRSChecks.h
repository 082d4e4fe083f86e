#pragma once
// The routes folder's commands on the result grid, one set for each grid window (a child
// object of it), attached by RoutesLaunchers.cpp as every grid window loads:
//   Command3   keep only the missing stock
//   Command6   substitute an item in the route's tiles
//   Command8   remove the selected scenery items from the route's tiles
//   Command10  check the selected stock for missing files
//   Command11  rebuild the route's preload list
//   Command23  empty the selected loft items in the route's tiles
// The tile edits work on the route selected in the route window.
//
// Command10 and the tile edits run under RunCheckCommand: a busy guard that lets only the
// progress panel's Cancel through, the grid's buttons off and CheckCommandRunning() true,
// so a close of the grid meanwhile is the command's Cancel. The file work of these and of
// Command3 is a job (work::RunJob), the rows read on the window's thread first:
//   Command3   tests each row's file from the last row up; the window removes a row
//              whose file is there and colours a missing one as each answer comes.
//   Command10  checks each selected row (stockcheck::CheckBlueprint, handed the job's
//              conversion) in TempFiles\StockCheck, emptied first; the window shows the
//              progress and takes the report lines in row order, and Cancel ends the
//              check before the next row, the report saying how far it came.
//   Command6/8/23  list and edit each route folder's tiles (tileedit::EditTile, with
//              TileSteps) in TempFiles\TileEdits, started with workfolder::FreshAtOnce;
//              Cancel is the guard's Abort, seen before the next tile. A failed tile ends
//              the run and the window names it once the job has ended; the tiles before
//              it keep their changes.
// A converter program, which shows its wait window, and the question of a file with no
// free backup name run on the window's thread through the job's Ask. Command11 writes
// the rebuilt RouteProperties.xml in TempFiles\RouteProperties and puts it in place
// through converter::ReplaceWithBackupOrAsk.
#include <QObject>
#include <functional>

class frmListRS;

class RouteListChecks : public QObject {
  Q_OBJECT

 public:
  explicit RouteListChecks(frmListRS& window);

  // Makes the window's set and connects and enables its buttons.
  static void Attach(frmListRS& window);
  // The window's set (nullptr when none was attached).
  static RouteListChecks* Of(frmListRS& window);

  void Command3_Click();   // keep only the missing stock
  void Command6_Click();   // substitute an item in the route's tiles
  void Command8_Click();   // remove the selected scenery items from the route's tiles
  void Command10_Click();  // check the selected stock for missing files
  void Command11_Click();  // rebuild the route's preload list
  void Command23_Click();  // empty the selected loft items in the route's tiles

 private:
  // Runs a long command under the busy guard (the grid's CheckCommandRunning() is true
  // meanwhile); false when one runs already.
  bool RunCheckCommand(const std::function<void()>& body);
  void RemoveItems(bool scenery);

  frmListRS& w_;
};
