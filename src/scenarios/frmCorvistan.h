#pragma once
// The scenario editor: one scenario of an installed route, handed over by the scenario
// browser as a request (its folder and texts) and kept as the editor's scenario document
// (its own, Document()), shown as its consists (List1, AI
// traffic in red), the vehicles of the chosen consist (VSG2, those whose blueprint is
// missing in red, gathered in a missing-file report), the scenario's details and the
// available-stock panel. Pressing a vehicle opens its tip window (dlgTips). Everything
// is changed in memory; closing with unsaved changes asks first.
//
// The window exists at most once (Open). Its values are its own and end with it; the
// available-stock search and the options are carried over by the window class
// (Carried()): the next opening finds them as this one left them.
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/ScenarioRequest.h"
#include "scenarios/StockSwap.h"
#include "scenarios/XmlElements.h"
#include "shell/EditorDocument.h"

class FlexGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QAction;
class QPushButton;
class QRadioButton;
class UltraBox;

namespace ui {
class DirListBox;
class DriveListBox;
class FileListBox;
class ZoomPicture;
}  // namespace ui

class frmCorvistan : public QWidget {
  Q_OBJECT

 public:
  using Request = ScenarioRequest;
  // The request's folder and texts become the editor's scenario document.
  explicit frmCorvistan(Request request);
  ~frmCorvistan() override;

  // Shows the editor for the scenario `request` names: loads it (the opening reads the
  // scenario) when it is not open, else only brings it forward and hands nothing over.
  static frmCorvistan* Open(Request request);

  // The scenario the editor has open, with its edits (the browser hands it on to the
  // details and the work order).
  const ScenarioDocument& Document() const { return S.scenario; }
  // The details window made the scenario of `folder` a timetabled one: the editor showing
  // that scenario takes the change into its text, which its save writes.
  static void TakeTimetabled(const std::string& folder);
  // Its values, for tests.
  frmCorvistanState& State() { return S; }
  // What the next opening takes over, as the last editor left it (for tests).
  static CorvistanCarried& Carried() { return carried_; }
  // Whether the last stock search looked in a folder whose path holds no "RailVehicles"
  // (the engine type then decides, not the folder names).
  bool WideStockSearch() const { return wideStockSearch_; }
  // The missing-file report: the heading and a line for each missing vehicle of every
  // consist chosen since it was last emptied (Show Missing File report shows and empties
  // it; a trigger-distance or start-speed edit empties it).
  const std::string& MissingReport() const { return missingReport_; }

  // The opening: the details read from the document's properties text, then the
  // document's scenario text read in place by a worker that parses its consists and
  // vehicles (scenarios::ParseConsists under work::Run) while the window waits.
  void Form_Load();
  void List1_Click();          // a click on a consist
  void List1_RowColChange();   // the current consist moved by the keyboard
  void mnuMFR_Click();         // Files > Show Missing File report
  void Command6_Click();       // Find Available Rolling-Stock
  void Drive2_Change();        // a drive chosen for the search folder
  void Dir2_Change();          // the search folder moved: File2 follows it
  void Check2_Click();         // keep the vehicle numbers when swapping
  void chkMsg_Click();         // suppress the reminders to save
  void Combo1_Change();        // a season chosen from the list
  void Combo1_LostFocus();     // the season list left
  void List3_MouseDown();      // a press on a row of available stock: its picture, the swaps' stock
  void SuperPicCtl1_DblClick(); // shows the previews' bitmap again
  void Command24_Click();      // Pin Selected
  void Command25_Click();      // Unpin all items
  void Command26_Click();      // Select All
  void Command8_Click();       // Use Index File
  void Command10_Click();      // Swap Selected Item
  void Command7_Click();       // Swap All Identical Stock (in the selected consist)
  void Command22_Click();      // Swap in EVERY consist
  // Swap in ALL Scenarios for this route: unsaved edits are asked about first; the
  // browser's listed scenario folders are walked as a job (scenarios::SwapThroughRoute),
  // each changed scenario's two files staged and checked before either is replaced; the
  // window's Abort ends the walk between scenarios, and the editor closes at the end.
  void Command20_Click();
  void Command21_Click();      // Flip Selected
  void Command9_Click();       // Delete Item
  void Command11_Click();      // Duplicate Item
  void Command23_Click();      // Rename Consist
  void Command27_Click();      // the start trigger distance of an AI consist (Text4)
  void Command13_Click();      // Change start speed of Driven Consist
  void Command16_Click();      // Change start speed of selected AI Consist
  void cmdConsist_Click();     // Save as Named Consist (the simulator's saved consists)
  void Command28_Click();      // Save Selected Loose Consist
  void Command29_Click();      // Add Previously Saved Loose Consist
  void Command14_Click();      // Change Number (the tip's number)
  void Command15_Click(int index);  // 0 Load, 1 Unload Selected Wagon(s)
  void Command17_Click();      // Change Start Time (the tip's start time)
  void Command18_Click();      // Delete Consist
  void Command19_Click();      // Change Service Class (the tip's class)
  void VSG2_MouseDown(int index);
  // Save Changes to Scenario: the boxes checked and written into a copy of the
  // document's properties text (scenarios::PropertiesForSave; a missing element is told
  // and nothing is written), the preload list rebuilt for the stock swapped in, every
  // start time shifted on a worker when asked. Both files go back to the document's
  // folder through document_.SaveTogether: Scenario.xml written in the editor's work
  // folder and converted on a worker, with what the opening's conversion kept, to the
  // staged Scenario.bin, the properties staged as text; once both are made and checked,
  // each is put in place through converter::ReplaceWithBackupOrAsk with its backup
  // named by converter::BackupName::ReplaceExtension (Scenario.bak,
  // ScenarioProperties.bak), a failure putting back what was replaced. A save that
  // worked closes the editor.
  void Command1_Click();
  void Command2_Click();             // Close without saving changes
  void Option2_MouseDown(int index); // a press on a class option
  void Text1_GotFocus(int index);
  void Command3_Click();             // Set Weather
  void Command4_Click();             // Drive It
  void Command5_Click();             // Run RailWorks

  // The details boxes Text1(0) … Text1(11), read and written as 1252 text.
  std::string Text1Value(int index) const;
  void SetText1Value(int index, const std::string& text);

  FlexGrid* List1 = nullptr;   // the consists, row r = consist r
  UltraBox* VSG2 = nullptr;    // the vehicles of the selected consist
  std::array<QWidget*, 12> Text1{};   // details (1 and 2 take several lines)
  std::array<QLabel*, 12> Label1{};   // their captions (no 6 and 7)
  std::array<QLineEdit*, 3> Text3{};  // 1 author, 2 start location
  std::array<QLabel*, 3> Label3{};
  std::array<QRadioButton*, 5> Option2{};  // the scenario class
  std::array<QRadioButton*, 8> Option1{};  // the kind of stock to find
  std::array<QPushButton*, 2> Command15{};
  QLineEdit* Text2 = nullptr;  // the driven consist
  QLineEdit* Text4 = nullptr;  // a new start trigger distance in metres
  QComboBox* Combo1 = nullptr; // seasons, over Text1(8)
  QCheckBox *Check1 = nullptr, *Check2 = nullptr, *chkMsg = nullptr;
  QLabel *Label2 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr,
         *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label12 = nullptr, *Label13 = nullptr,
         *Label14 = nullptr, *Label15 = nullptr;
  QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
              *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr,
              *Command9 = nullptr, *Command10 = nullptr, *Command11 = nullptr, *Command13 = nullptr,
              *Command14 = nullptr, *Command16 = nullptr, *Command17 = nullptr, *Command18 = nullptr,
              *Command19 = nullptr, *Command20 = nullptr, *Command21 = nullptr, *Command22 = nullptr,
              *Command23 = nullptr, *Command24 = nullptr, *Command25 = nullptr, *Command26 = nullptr,
              *Command27 = nullptr, *Command28 = nullptr, *Command29 = nullptr, *cmdConsist = nullptr;
  ui::DriveListBox *Drive1 = nullptr, *Drive2 = nullptr;
  ui::DirListBox* Dir2 = nullptr;
  ui::FileListBox* File2 = nullptr;  // the files of Dir2's folder
  QListWidget* List3 = nullptr;  // the available stock
  QListWidget* List4 = nullptr;  // the stock walk's folder queue (hidden)
  ui::ZoomPicture* SuperPicCtl1 = nullptr;
  QLabel* lblSwapWalk = nullptr;     // the scenario the route's swap is working on
  QPushButton* cmdAbort = nullptr;   // stops the route's swap between scenarios
  QMenuBar* menuBar = nullptr;
  QAction* mnuMFR = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildConsistPanel();
  QWidget* BuildVehiclePanel();
  QWidget* BuildDetailsPanel();
  QWidget* BuildStockPanel();
  void ShowKeepNumbers();  // Check2's caption for its value
  void TakeSeason();       // the season list's text into the season box; the list hidden
  void SetCaptions();
  // The opening's steps after the captions and the geometry.
  void ReadDetails();
  bool ReadScenario();  // false: a Quick Drive scenario, the opening ends
  void FillConsists();
  void RefillVehicles();
  // The consist and vehicle tables read again from the scenario's text, after an edit
  // that rewrote vehicles: the lists then show what the text now holds.
  void RereadConsists();
  long SelectedConsist() const;
  // The selected consist, or -1 after telling the user none is selected.
  long ConsistChosenOrSay() const;
  bool Form_Unload();  // false: the closing is cancelled

  void ShowClassBoxes();

  // The swaps: the vehicle selected (its consist, its slot, its block and stored name),
  // the stock chosen, and what its blueprint gives; each shows its refusal and gives
  // nothing.
  struct ChosenVehicle {
    long consist = -1;
    long slot = -1;
    scenarios::VehicleBlock block;
    std::string name;  // as stored
  };
  std::optional<ChosenVehicle> ChosenVehicleToSwap();
  // The slot in consist c's table of the vehicle on line `line` (from 1) of the vehicle
  // list, which leaves out vehicles without a name; -1 when there is none.
  long SlotOfLine(long consist, long line) const;
  void ShowItemCount();
  void SavedLater();  // the reminder that the change takes effect with the save
  // Asks for a start speed in mph beside the stored one and writes it into `speed` (an
  // empty answer writes nothing).
  void AskStartSpeed(const scenarios::Element& speed, const std::string& prompt);
  std::optional<scenarios::SwapStock> ChosenStock();
  std::optional<scenarios::SwapBlueprint> ReadChosenBlueprint(const scenarios::SwapStock& stock);
  void CopyKeepNumbers();
  enum class SwapScope { Vehicle, Consist, Scenario };
  void SwapInScenario(SwapScope scope);
  // Empties the scenario texts and closes without asking again (the caller has asked).
  void CloseDiscarding();

  frmCorvistanState S;
  bool pressing_ = false;  // a mouse press on List1 is being handled
  bool asked_ = false;     // the unsaved-changes question was answered Yes
  bool weatherPrepared_ = false;  // the opening found the weather folder (its chooser lists "*.bin")
  bool wideStockSearch_ = false;  // see WideStockSearch()
  std::string missingReport_;     // see MissingReport()
  EditorDocument document_;       // puts the scenario's files back, through the editor's own work folder
  // Kept by the window class from one editor to the next: each takes it as it is made
  // and gives it back as it ends. The one reset empties it.
  static inline CorvistanCarried carried_{};
  static inline const bool carriedInList_ =
      ScenarioEditorValues().AddState<CorvistanCarried>("frmCorvistan::carried_", carried_);
};
