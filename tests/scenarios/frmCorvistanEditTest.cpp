// The scenario editor's vehicle and consist buttons: Flip Selected, Delete Item,
// Duplicate Item, Rename Consist, the start trigger distance of an AI consist, the start
// speeds, numbers, loads, start times, service classes, Delete Consist, Save as Named
// Consist and the loose-consist files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/SharedState.h"
#include "foundation/UltraBox.h"
#include "foundation/myfile.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "scenarios/EditorWindows.h"
#include "scenarios/ScenarioEditorShared.h"
#include "scenarios/SavedConsists.h"
#include "scenarios/ScenariosDemo.h"
#include "scenarios/StockSwap.h"
#include "scenarios/VehicleEdits.h"
#include "scenarios/XmlElements.h"
#include "scenarios/dlgTips.h"
#include <QComboBox>
#include "scenarios/frmCorvistan.h"
#include "support/NameCases.h"
#include "support/TempFolders.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

namespace {

using demo::EditorConsist;

// Fixture for the scenario editor's buttons. Open builds one scenario with four consists. The
// tests choose a consist and a vehicle line with Select, press a button with Press, and read the
// result from the scenario text with Values or from the window with Lines.
class EditorEdits : public ::testing::Test {
 protected:
  // As a member it is built before the constructor body sets the paths, and destroyed after the
  // destructor body has closed the windows, so it outlasts the editor.
  TempFolders folders_;

  EditorEdits() {
    // StartClean runs before the shared path and language are set, so those are what the editor
    // finds when it opens.
    editortest::StartClean();
    SimulatorPath = folders_.Simulator();
    LanguageName = "English";
    LoadTestLanguage({{155, "Scenario Editor"}});
    std::filesystem::create_directories(folders_.SimulatorNative() / "Assets/Kuju/RailSimulator/Weather");
  }
  ~EditorEdits() override { editortest::CloseEditorWindows(); }

  // The driven consist (four wagons numbered 41 to 44), an AI consist with a trigger
  // distance, an AI consist without one, and a loose consist.
  frmCorvistan* Open() {
    // Derives the path from the name, W1 giving RV\W1.xml, so a test can tell a vehicle by either.
    auto v = [](const std::string& name, const std::string& number) {
      return demo::EditorStock("P", "Q", "RV\\" + name + ".xml", name, number);
    };
    // They are numbered 0 to 3 in the order handed to EditorScenarioXml below. That is also their
    // row in List1 and the index the tests pass.
    EditorConsist driven, ai, old, loose;
    driven.names = {"Coal train"};
    driven.player = true;
    driven.vehicles = {v("W1", "41"), v("W2", "42"), v("W3", "43"), v("W4", "44")};
    // Makes W4 the wagon that the load buttons refuse as not loadable.
    driven.vehicles[3].emptyLoad = true;
    // In metres per second: the question for the driven consist shows 13 as 29 mph. It differs
    // from startSpeed 5, so a test can tell which of the two is read.
    driven.vehicles[0].speed = "13";
    driven.startSpeed = "5";
    ai.names = {"Ore train", "Train de minerai"};
    // The square of the distance: 10000 stands for 100 metres.
    ai.startTriggerSquared = "10000";
    ai.startSpeed = "20";
    ai.vehicles = {v("Ore", "O1")};
    old.names = {"Old train"};
    old.vehicles = {v("Old", "X1")};
    loose.loose = true;
    loose.vehicles = {v("Loose", "L1")};
    demo::EditorProperties properties;
    // The display name equals the AI consist's name, while the description just contains it. The
    // rename test needs both: the first has to change and the second has to stay.
    properties.displayName = {"Ore train"};
    properties.description = "Ore train to the port";
    frmCorvistan* w = frmCorvistan::Open({.propertiesText = demo::EditorScenarioProperties(properties),
                                          .scenarioXml = demo::EditorScenarioXml({driven, ai, old, loose})});
    Settle();
    return w;
  }

  static void Select(frmCorvistan* w, long consist, int line) {
    for (long r = 0; r < w->List1->Rows(); ++r) w->List1->SetIsSelected(r, r == consist);
    // The handler lists the vehicles of the chosen consist, so it has to run before a line in VSG2
    // can be selected.
    w->List1_Click();
    if (line > 0) w->VSG2->SetSelected(line, true);
  }
  static std::vector<std::string> Lines(frmCorvistan* w) {
    std::vector<std::string> lines;
    for (int i = 1; i <= w->VSG2->ListCount(); ++i) {
      // ItemText gives the text of the selected line, so the lines are selected one after the
      // other. The selection has moved when this returns, and a test picks its line again before
      // the next button.
      w->VSG2->SetSelected(i, true);
      lines.push_back(w->VSG2->ItemText());
    }
    return lines;
  }
  // Reads one element from each vehicle of a consist until FindVehicleBlock finds no more, so the
  // size of the result is the number of vehicles. A vehicle without the element gives an empty
  // text and keeps its place.
  static std::vector<std::string> Values(long consist, const std::string& tag) {
    std::vector<std::string> values;
    for (long k = 0;; ++k) {
      const scenarios::VehicleBlock b = scenarios::FindVehicleBlock(CorvistanState().scenario.xml, consist, k);
      if (!b.Found()) break;
      // The search stays between the vehicle's start and end; otherwise a missing element would be
      // taken from a later vehicle.
      values.push_back(scenarios::ValueOf(CorvistanState().scenario.xml, scenarios::FindElement(CorvistanState().scenario.xml, tag, b.start, b.end)));
    }
    return values;
  }
  static void Press(QPushButton* command, const std::string& message) {
    ui::Script script;
    // An empty message means that no prompt is expected.
    if (!message.empty()) script.Answer(ui::vbOK, message);
    command->click();
  }
};

// Shown after an edit of the scenario text in memory, so the tests look at CorvistanState() and
// not at a file on disk.
const char* const kLater = "Your Scenario information will be updated once you save changes.";

TEST_F(EditorEdits, AScenarioTextHandedOverByMoveBecomesTheDocumentWithoutACopy) {
  EditorConsist driven;
  driven.names = {"Coal train"};
  driven.player = true;
  driven.vehicles = {demo::EditorStock("P", "Q", "RV\\W1.xml", "W1", "41")};
  demo::EditorProperties properties;
  properties.displayName = {"Coal train"};
  frmCorvistan::Request request{.propertiesText = demo::EditorScenarioProperties(properties),
                                .scenarioXml = demo::EditorScenarioXml({driven})};
  // The address is noted before the move. A moved std::string of this length hands over its heap
  // buffer, so an equal address afterwards shows that no copy was made. A very short text would
  // lie inside the string object and prove nothing.
  const char* const buffer = request.scenarioXml.data();
  const size_t size = request.scenarioXml.size();
  // After the move the contents of request are no longer known, which is why the size was noted
  // above too.
  ASSERT_NE(frmCorvistan::Open(std::move(request)), nullptr);
  Settle();
  EXPECT_EQ(CorvistanState().scenario.xml.data(), buffer);
  EXPECT_EQ(CorvistanState().scenario.xml.size(), size);
}

TEST_F(EditorEdits, FlipDeleteAndDuplicateChangeTheVehicleTheLineStandsFor) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  Select(w, 0, 2);
  Press(w->Command21, kLater);
  EXPECT_EQ(Values(0, "Flipped"), (std::vector<std::string>{"0", "1", "0", "0"}));
  EXPECT_EQ(ui::OpenWindow<dlgTips>()->Label4->text().toStdString(), "Orientation = Reversed");
  // The line is still selected after the first press, so the second turns the same vehicle back.
  Press(w->Command21, kLater);
  EXPECT_EQ(Values(0, "Flipped"), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(ui::OpenWindow<dlgTips>()->Label4->text().toStdString(), "Orientation = Forward");
  EXPECT_TRUE(CorvistanState().ScenarioChanged);

  // Duplicate the second of four: a copy numbered 44 behind it; then the last one.
  Select(w, 0, 2);
  Press(w->Command11, kLater);
  // The copy of 42 comes directly behind it and is numbered 45, three higher; in the same way the
  // copy of 44 further down gets 47.
  EXPECT_EQ(Values(0, "UniqueNumber"), (std::vector<std::string>{"41", "42", "45", "43", "44"}));
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"W1", "W2", "W2", "W3", "W4"}));
  // The label counts the vehicles: four and the copy.
  EXPECT_EQ(w->Label14->text().toStdString(), "5");
  Select(w, 0, 5);
  Press(w->Command11, kLater);
  EXPECT_EQ(Values(0, "UniqueNumber"), (std::vector<std::string>{"41", "42", "45", "43", "44", "47"}));
  EXPECT_EQ(Values(1, "UniqueNumber"), std::vector<std::string>{"O1"}) << "inside the same consist";

  // Delete item 1: the rest move up and still stand for their vehicles.
  Select(w, 0, 1);
  Press(w->Command9, kLater);
  EXPECT_EQ(Values(0, "UniqueNumber"), (std::vector<std::string>{"42", "45", "43", "44", "47"}));
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"W2", "W2", "W3", "W4", "W4"}));
  w->VSG2->SetSelected(3, true);
  Press(w->Command9, kLater);
  EXPECT_EQ(Values(0, "UniqueNumber"), (std::vector<std::string>{"42", "45", "44", "47"}));
  Select(w, 0, 0);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"W2", "W2", "W4", "W4"})) << "the consist listed again follows";
  Select(w, 0, 0);
  Press(w->Command9, "You have not selected an item to delete?");
  Press(w->Command11, "You have not selected an item to duplicate?");
}

TEST_F(EditorEdits, RenameWritesEveryLanguageAndTheWholeValuesOfTheProperties) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  Select(w, 3, 0);
  // Row 3 is the loose consist, which is refused before a name is asked.
  Press(w->Command23, "A loose consist has no service name to rename.");
  Select(w, 1, 0);
  {
    ui::Script script;
    // The blanks around the name are cut off and the ampersand is encoded before it is stored.
    script.Input("  Iron & ore  ", "Type New Name for consist Ore train");
    script.Answer(ui::vbOK, kLater);
    w->Command23->click();
  }
  // Looked up after the rename, because a name of another length moves the positions in the text.
  const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(CorvistanState().scenario.xml, 1);
  const scenarios::Element service = scenarios::FindElement(CorvistanState().scenario.xml, "ServiceName", consist.start, consist.end);
  // The consist was built with names in two languages; the new one must stand in these five, or a
  // user of another language would still see the old name.
  for (const char* language : {"English", "French", "Italian", "German", "Spanish"})
    EXPECT_EQ(scenarios::ValueOf(CorvistanState().scenario.xml,
                                 scenarios::FindElement(CorvistanState().scenario.xml, language, service.valueStart, service.valueEnd)),
              "Iron &amp; ore")
        << language;
  // The angle brackets in the searched text require the name to be the whole value of an element.
  EXPECT_NE(CorvistanState().scenario.properties.find(">Iron &amp; ore<"), std::string::npos) << "the display name";
  EXPECT_NE(CorvistanState().scenario.properties.find(">Ore train to the port<"), std::string::npos) << "not a whole value";
  EXPECT_EQ(w->List1->TextMatrix(1, 0), "Iron & ore");
  {
    ui::Script script;
    script.Input("");  // cancelled: nothing changes
    // A copy, not a reference, as it is compared with the live text after the click.
    const std::string before = CorvistanState().scenario.xml;
    w->Command23->click();
    EXPECT_EQ(CorvistanState().scenario.xml, before);
  }
}

TEST_F(EditorEdits, TheTriggerDistanceOfAnAiConsistIsShownAndStoredSquared) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  const char* const kAsk = "This option will alter the trigger distance";
  struct Case {
    const char* what;
    long consist;
    std::string refusal;
  };
  // Each refusal comes after the user has said Yes to the general question, so two prompts are
  // expected for each case.
  const Case refusals[] = {
      {"the driven consist", 0, "You have selected the Driven Consist"},
      {"a loose consist", 3, "You have selected a Loose Consist"},
      {"no element", 2, "There is no option to change the 'Start Trigger Distance'"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    // A vehicle line is selected beforehand, so the list is not empty already and the check for 0
    // lines below means something.
    Select(w, c.consist, 1);
    const std::string before = CorvistanState().scenario.xml;
    {
      ui::Script script;
      script.Answer(ui::vbYes, kAsk).Answer(ui::vbOK, c.refusal);
      w->Command27->click();
    }
    EXPECT_EQ(CorvistanState().scenario.xml, before);
    EXPECT_EQ(w->VSG2->ListCount(), 0) << "the vehicle list is emptied";
  }
  Select(w, 1, 0);
  // Metres as typed; the scenario holds the square.
  w->Text4->setText("150");
  {
    ui::Script script;
    // 100 is the root of the stored 10000.
    script.Answer(ui::vbYes, kAsk).Answer(ui::vbYes, "currently 100  metres.Use new distance?").Answer(ui::vbOK, kLater);
    w->Command27->click();
  }
  // 150 times 150 gives 22500.
  EXPECT_NE(CorvistanState().scenario.xml.find(">22500</StartTriggerDistanceFromPlayerSquared>"), std::string::npos);
  EXPECT_TRUE(CorvistanState().ScenarioChanged);
  w->Text4->setText("0");
  {
    ui::Script script;
    // The distance now shown is 150, read back from the text just changed.
    script.Answer(ui::vbYes, kAsk).Answer(ui::vbYes, "currently 150  metres").Answer(ui::vbOK, kLater);
    w->Command27->click();
  }
  // 0 is accepted as a distance and stored.
  EXPECT_NE(CorvistanState().scenario.xml.find(">0</StartTriggerDistanceFromPlayerSquared>"), std::string::npos);
}

TEST_F(EditorEdits, NumbersLoadsStartTimesClassesAndOneDeletedConsist) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  // The numbers, times and classes are typed into the boxes of this window while the buttons sit
  // on the editor, so the test needs both.
  dlgTips* tips = ui::LoadWindow<dlgTips>();
  Select(w, 0, 2);
  tips->Text2->setText("12345");
  Press(w->Command14, kLater);
  EXPECT_EQ(Values(0, "UniqueNumber"), (std::vector<std::string>{"41", "12345", "43", "44"}));

  Select(w, 0, 4);
  // W4 was built with emptyLoad, so the button names it and its value stays.
  Press(w->Command15[0], "W4 is not a loadable vehicle");
  EXPECT_EQ(Values(0, "IsPreloaded"), (std::vector<std::string>{"eTrue", "eTrue", "eTrue", "eTrue"}));
  Select(w, 0, 1);
  Press(w->Command15[1], kLater);
  // The button at index 1 writes eFalse, here to the selected W1 alone.
  EXPECT_EQ(Values(0, "IsPreloaded"), (std::vector<std::string>{"eFalse", "eTrue", "eTrue", "eTrue"}));

  // Hours and minutes become seconds: 2400 is 24 x 3600 = 86400 and 0575 is 5 x 3600 + 75 x 60 =
  // 22500, so minutes above 59 still count. Letters count as 0. 2401 lies past the end of the day
  // and 530 has three digits; both are refused.
  const struct {
    std::string typed, stored;  // stored empty: refused
  } times[] = {{"2400", "86400.0000"}, {"0575", "22500.0000"}, {"abcd", "00000.0000"}, {"2401", ""}, {"530", ""}};
  for (const auto& t : times) {
    SCOPED_TRACE(t.typed);
    Select(w, 1, 0);
    tips->Text1->setText(QString::fromStdString(t.typed));
    const std::string before = CorvistanState().scenario.xml;
    Press(w->Command17, t.stored.empty() ? "The time must be in 24hour format, e.g. 0530" : kLater);
    if (t.stored.empty()) {
      EXPECT_EQ(CorvistanState().scenario.xml, before);
      // A refused time leaves nothing to read back.
      continue;
    }
    // Located again each round, since an edit can move the positions in the text.
    const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(CorvistanState().scenario.xml, 1);
    EXPECT_EQ(scenarios::ValueOf(CorvistanState().scenario.xml, scenarios::FindElement(CorvistanState().scenario.xml, "StartTime", consist.start, consist.end)),
              t.stored);
  }

  // Made editable so that the test can put in a text of its own rather than choose an entry.
  tips->Combo1->setEditable(true);
  // A class typed by name is stored as its number, here 5, and a number is stored as typed.
  for (const auto& [typed, stored] : std::vector<std::pair<std::string, std::string>>{{"express freight", "5"}, {"7", "7"}}) {
    Select(w, 1, 0);
    tips->Combo1->setEditText(QString::fromStdString(typed));
    Press(w->Command19, kLater);
    const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(CorvistanState().scenario.xml, 1);
    EXPECT_EQ(scenarios::ValueOf(CorvistanState().scenario.xml, scenarios::FindElement(CorvistanState().scenario.xml, "ServiceClass", consist.start, consist.end)),
              stored);
  }

  Select(w, 1, 0);
  Press(w->Command18, kLater);
  // Four consists less the deleted one.
  EXPECT_EQ(w->List1->Rows(), 3);
  EXPECT_EQ(w->List1->TextMatrix(1, 0), "Old train") << "the rows follow the text";
  // Row 1 now stands for the consist that was in row 2.
  Select(w, 1, 1);
  EXPECT_EQ(Lines(w), std::vector<std::string>{"Old"});
  // A second deletion straight after the first is refused, and the rows stay.
  Press(w->Command18, "You have already deleted one consist");
  EXPECT_EQ(w->List1->Rows(), 3);
}

// A user selects several vehicles as in any list: a click, then Ctrl held and more
// clicks. Change Number then numbers the whole selection at once (the first gets the
// number typed, the others its beginning and three new digits), and the load commands
// change every selected wagon.
TEST_F(EditorEdits, SeveralVehiclesSelectedWithCtrlAreNumberedAndLoadedAtOnce) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  dlgTips* tips = ui::LoadWindow<dlgTips>();
  // Lists the vehicles without selecting one, so the clicks below decide the selection alone.
  Select(w, 0, 0);
  UltraBox* list = w->VSG2;
  auto clickLine = [&](int line, Qt::KeyboardModifiers mods) {
    // Aims at the middle of the line. Its height is in twips, 15 to the pixel, and lines are
    // counted from TopIndex, the topmost visible one; for that line the point lies half a line
    // height from the top.
    const QPointF at(40, (list->LineHeightTwips() * (line - list->TopIndex()) + list->LineHeightTwips() / 2) / 15.0);
    QWidget* surface = list->picMain();
    // The press lists the left button as held and the release lists none, as Qt reports them for a
    // real click.
    QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
    QMouseEvent release(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        mods);
    QApplication::sendEvent(surface, &press);
    QApplication::sendEvent(surface, &release);
  };
  auto ctrl = [&](QEvent::Type type) {
    // Ctrl is sent as a key event and also as a modifier of the clicks, so the list gets both
    // signals that a keyboard and mouse would give.
    QKeyEvent key(type, Qt::Key_Control, type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(list->picMain(), &key);
  };
  const struct {
    std::vector<int> clicked;  // the first plain, the others with Ctrl held
    std::vector<bool> selected;
  } selections[] = {
      {{1, 3, 4}, {true, false, true, true}},
      {{2, 1, 2}, {true, false, false, false}},  // a second Ctrl click takes a line out
      {{4}, {false, false, false, true}},        // a plain click starts again
  };
  for (const auto& pick : selections) {
    clickLine(pick.clicked.front(), Qt::NoModifier);
    ctrl(QEvent::KeyPress);
    for (size_t i = 1; i < pick.clicked.size(); ++i) clickLine(pick.clicked[i], Qt::ControlModifier);
    ctrl(QEvent::KeyRelease);
    std::vector<bool> selected;
    for (int k = 1; k <= list->ListCount(); ++k) selected.push_back(list->IsSelected(k));
    EXPECT_EQ(selected, pick.selected);
  }

  clickLine(1, Qt::NoModifier);
  ctrl(QEvent::KeyPress);
  clickLine(3, Qt::ControlModifier);
  clickLine(4, Qt::ControlModifier);
  ctrl(QEvent::KeyRelease);
  tips->Text2->setText("12345");
  Press(w->Command14, kLater);
  const std::vector<std::string> numbers = Values(0, "UniqueNumber");
  // The lines below index the four numbers directly.
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers[0], "12345");
  EXPECT_EQ(numbers[1], "42") << "not selected";
  for (const size_t k : {size_t{2}, size_t{3}}) {
    SCOPED_TRACE(k);
    // From 12345 the other wagons keep the beginning 12 and get new digits behind it. These are
    // not fixed, so the test checks the beginning, a length of 5 or 6 and that there is nothing
    // but digits.
    EXPECT_EQ(numbers[k].substr(0, 2), "12");
    EXPECT_GE(numbers[k].size(), 5u);
    EXPECT_LE(numbers[k].size(), 6u);
    EXPECT_EQ(numbers[k].find_first_not_of("0123456789"), std::string::npos);
  }

  clickLine(1, Qt::NoModifier);
  ctrl(QEvent::KeyPress);
  clickLine(2, Qt::ControlModifier);
  clickLine(3, Qt::ControlModifier);
  ctrl(QEvent::KeyRelease);
  // W4 is left out of this selection because it is not loadable; its value has to stay eTrue.
  Press(w->Command15[1], kLater);
  EXPECT_EQ(Values(0, "IsPreloaded"), (std::vector<std::string>{"eFalse", "eFalse", "eFalse", "eTrue"}));
}

TEST_F(EditorEdits, StartSpeedsAreAskedInMphAndWrittenIntoTheirOwnConsist) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  const char* const kDriven = "This option will alter the start speed of the Driven consist";
  const char* const kAi = "This option will alter the start speed of a selected AI consist";
  // Looks the consist up on each call, so it can be used again after an edit has moved the text.
  auto startSpeed = [](long c) {
    return scenarios::ValueOf(CorvistanState().scenario.xml,
                              scenarios::FindStartSpeed(CorvistanState().scenario.xml, scenarios::FindConsistBlock(CorvistanState().scenario.xml, c)));
  };
  const std::string opened = CorvistanState().scenario.xml;
  // With another consist selected, the button for the driven consist still has to work on the
  // driven one.
  Select(w, 2, 1);
  for (const char* answer : {"", "   "}) {
    ui::Script script;
    // 13 metres per second are 29.08 mph, shown as 29. No closing message is queued, since neither
    // answer changes the scenario.
    script.Answer(ui::vbYes, kDriven).Input(answer, "Current speed 29 mph Replace with");
    w->Command13->click();
  }
  {
    ui::Script script;
    script.Answer(ui::vbNo, kAi);
    w->Command16->click();
  }
  EXPECT_EQ(CorvistanState().scenario.xml, opened) << "Cancel, blanks and No change nothing";
  EXPECT_FALSE(CorvistanState().ScenarioChanged);
  // The command has moved the selection from row 2 to row 0 and emptied the vehicle list.
  EXPECT_TRUE(w->List1->IsSelected(0) && !w->List1->IsSelected(2)) << "the driven consist's row is selected";
  EXPECT_EQ(w->VSG2->ListCount(), 0);

  {
    ui::Script script;
    script.Answer(ui::vbYes, kDriven).Input("40", "Current speed 29 mph Replace with").Answer(ui::vbOK, kLater);
    w->Command13->click();
  }
  // 40 mph are 17.88 metres per second, stored as 17: the fraction is cut off, not rounded. The
  // value goes to the first wagon; the others have no Speed element and read as empty.
  EXPECT_EQ(Values(0, "Speed"), (std::vector<std::string>{"17", "", "", ""}));
  EXPECT_TRUE(CorvistanState().ScenarioChanged);

  Select(w, 1, 0);
  {
    ui::Script script;
    // 20 metres per second are 44.7 mph, shown as 44.
    script.Answer(ui::vbYes, kAi).Input("30", "Current speed 44mph Replace with").Answer(ui::vbOK, kLater);
    w->Command16->click();
  }
  // 30 mph are 13.4 metres per second, stored as 13.
  EXPECT_EQ(startSpeed(1), "13");
  // The driven command above wrote to the first wagon's Speed, so the start speed of the consist
  // is still the 5 it was built with.
  EXPECT_EQ(startSpeed(0), "5") << "only the selected consist";
  // Row 2 was built without a start speed and row 3 is loose, so neither has one to change.
  for (long refused : {2L, 3L}) {
    Select(w, refused, 0);
    const std::string before = CorvistanState().scenario.xml;
    ui::Script script;
    script.Answer(ui::vbYes, kAi).Answer(ui::vbOK, "This consist has no start speed to change.");
    w->Command16->click();
    EXPECT_EQ(CorvistanState().scenario.xml, before) << refused;
  }

  // Without a driven consist there is nothing to change.
  Select(w, 0, 0);
  // Row 0 is the driven consist, so this deletes it and leaves the scenario without one.
  Press(w->Command18, kLater);
  const std::string before = CorvistanState().scenario.xml;
  {
    ui::Script script;
    script.Answer(ui::vbYes, kDriven).Answer(ui::vbOK, "This scenario has no driven consist.");
    w->Command13->click();
  }
  EXPECT_EQ(CorvistanState().scenario.xml, before);
}

TEST_F(EditorEdits, SaveAsNamedConsistAddsTheConsistToTheSavedConsistsWithABackup) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  // The first save makes its file from the program's templates, so they are copied into the test's
  // program folder.
  std::filesystem::copy(std::filesystem::path(VELDANE_PROGRAM_DIR) / "Templates", folders_.ProgramNative() / "Templates",
                        std::filesystem::copy_options::recursive);
  const std::filesystem::path file = folders_.SimulatorNative() / "Content" / "ConsistTemplates.bin";
  // Just the folder is made; the file has to be missing for the first save.
  std::filesystem::create_directories(file.parent_path());
  const char* const kReady = "Your new ConsistTemplate.bin file is now ready for use.";
  auto saved = [&] {
    savedconsists::Contents c;
    // Decodes the binary file to XML and parses that. Names in the result stay encoded as they are
    // stored.
    EXPECT_TRUE(savedconsists::Parse(serz::Decode(TempFolders::ReadFile(file)), SimulatorPath, c));
    return c;
  };
  auto name = [&](const std::string& typed, const std::string& expect) {
    ui::Script script;
    // The name is asked in each case; a message after it is expected just when expect is given.
    script.Input(typed, "Type Name for consist Coal train");
    if (!expect.empty()) script.Answer(ui::vbOK, expect);
    w->cmdConsist->click();
  };

  Press(w->cmdConsist, "You do not appear to have selected a consist?");
  Select(w, 0, 2);
  // Gives the saved consist one reversed wagon to check below, and marks the scenario as changed,
  // which saving a named consist must not undo.
  Press(w->Command21, kLater);  // the second wagon reversed
  name("", "");
  name("   ", "");
  EXPECT_FALSE(std::filesystem::exists(file)) << "Cancel and blanks write nothing";

  // No file yet: one is made from the header, without a backup.
  name("  Coal & <ore>  ", kReady);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".bak"));
  savedconsists::Contents c = saved();
  // One row for each wagon of the driven consist.
  ASSERT_EQ(c.rows.size(), 4u);
  // The blanks around the typed name are gone as well.
  EXPECT_EQ(c.rows[0].name, "Coal &amp; &lt;ore&gt;") << "encoded once";
  EXPECT_EQ(c.rows[2].path, "RV\\W3.xml");
  std::vector<std::string> flips;
  for (const savedconsists::Row& row : c.rows) flips.push_back(row.flip);
  EXPECT_EQ(flips, (std::vector<std::string>{"0", "1", "0", "0"}));
  EXPECT_TRUE(CorvistanState().ScenarioChanged);
  EXPECT_FALSE(CorvistanState().ScenarioSaved) << "the scenario's own changes still ask on closing";

  // With backups none, 1, 2 and 3 there the old file becomes .bak4; the first consist stays.
  for (const char* bak : {".bak", ".bak1", ".bak2", ".bak3"}) TempFolders::WriteFile(file.string() + bak, "old");
  // The file as the first save left it, to be compared with the backup made by the second.
  const std::string first = TempFolders::ReadFile(file);
  Select(w, 1, 0);
  {
    ui::Script script;
    script.Input("Ore", "Type Name for consist Ore train").Answer(ui::vbOK, kReady);
    w->cmdConsist->click();
  }
  // The lower backup names are taken, so the next free one is used.
  EXPECT_EQ(TempFolders::ReadFile(file.string() + ".bak4"), first);
  c = saved();
  // The four wagons saved before and the single one of the Ore train, added behind them.
  ASSERT_EQ(c.rows.size(), 5u);
  EXPECT_EQ(c.rows[0].name, "Coal &amp; &lt;ore&gt;");
  EXPECT_EQ(c.rows[4].name, "Ore");
  EXPECT_EQ(c.rows[4].path, "RV\\Ore.xml");

  // A file without a record, or no simulator file at all, is refused and left alone.
  for (const std::string& invalid : {serz::Encode(
           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
           "d:version=\"1.0\"><Other/></cRecordSet>"), std::string("not a binary")}) {
    // The first text is a proper simulator binary whose XML has no consist record, the second is
    // no binary at all; both must lead to the same message.
    TempFolders::WriteFile(file, invalid);
    ui::Script script;
    script.Input("Ore", "Type Name for consist Ore train")
        .Answer(ui::vbOK, "This Consist Template file appears to be invalid.");
    w->cmdConsist->click();
    EXPECT_EQ(TempFolders::ReadFile(file), invalid);
    // .bak5 would be the next free name, so its absence shows that a refused file is not backed up
    // either.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".bak5"));
  }
}


// A consist renamed or saved as a named consist under a name of any characters: the
// scenario and the saved consists hold it encoded, the list shows it as typed.
TEST_F(EditorEdits, RenameAndSaveAsNamedConsistTakeNamesOfAnyCharacters) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  std::filesystem::copy(std::filesystem::path(VELDANE_PROGRAM_DIR) / "Templates", folders_.ProgramNative() / "Templates",
                        std::filesystem::copy_options::recursive);
  const std::filesystem::path file = folders_.SimulatorNative() / "Content" / "ConsistTemplates.bin";
  std::filesystem::create_directories(file.parent_path());
  // The stored text must hold no raw angle bracket, and decoding it once has to give back what was
  // typed.
  auto decoded = [](std::string text) {
    EXPECT_EQ(text.find_first_of("<>"), std::string::npos) << text;
    DecodeXmlText(text);
    return text;
  };
  // One window and one saved file serve for the whole loop: the same consist is renamed each
  // round, and the saved file gets a further consist.
  for (const std::string& name : namecases::Names()) {
    SCOPED_TRACE(name);
    Select(w, 1, 0);
    {
      ui::Script script;
      // The prompt ends with the consist's current name, which changes each round, so just the
      // part before it is expected.
      script.Input(name, "Type New Name for consist").Answer(ui::vbOK, kLater);
      w->Command23->click();
    }
    EXPECT_EQ(w->List1->TextMatrix(1, 0), name);
    // A reference to the live text: the positions found here hold until the next edit, and they
    // are used before it.
    const std::string& xml = CorvistanState().scenario.xml;
    const scenarios::VehicleBlock consist = scenarios::FindConsistBlock(xml, 1);
    const scenarios::Element service = scenarios::FindElement(xml, "ServiceName", consist.start, consist.end);
    EXPECT_EQ(decoded(scenarios::ValueOf(xml, scenarios::FindElement(xml, "English", service.valueStart, service.valueEnd))),
              name);
    {
      ui::Script script;
      script.Input(name + " set", "Type Name for consist").Answer(ui::vbOK, "is now ready for use");
      w->cmdConsist->click();
    }
    savedconsists::Contents c;
    ASSERT_TRUE(savedconsists::Parse(serz::Decode(TempFolders::ReadFile(file)), SimulatorPath, c));
    // The consist saved last stands at the end of the file.
    EXPECT_EQ(decoded(c.rows.back().name), name + " set");
  }
}

TEST_F(EditorEdits, ALooseConsistSavedFromOneScenarioIsAddedToAnother) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  const std::filesystem::path folder = folders_.ProgramNative() / "SavedFiles";
  // The scripted file dialog is given the path in the program's internal form, while the checks on
  // disk use the native one.
  const std::string saved = paths::ToInternal(folder / "Wagon.txt");
  const char* const kAsk = "Note: A saved Loose Consist can only be inserted into";
  {
    ui::Script script;
    // No loose consist has been saved yet, so after Yes the command ends with this message and no
    // file dialog appears.
    script.Answer(ui::vbYes, kAsk).Answer(ui::vbOK, "You have no Saved Files to insert?");
    w->Command29->click();
  }
  Select(w, 0, 0);
  Press(w->Command28, "You do not appear to have selected a Loose Consist?");
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << "made all the same";
  Select(w, 3, 0);
  {
    ui::Script script;
    script.File("");  // cancelled
    w->Command28->click();
    // The same script is filled again after the cancelled click; this time the command goes
    // through to its message.
    script.File(saved).Answer(ui::vbOK, "Your Loose Consist has been saved. .");
    w->Command28->click();
  }
  const scenarios::VehicleBlock loose = scenarios::FindConsistBlock(CorvistanState().scenario.xml, 3);
  // The file is the consist's piece of the scenario text, byte for byte from start to end, with
  // nothing added.
  EXPECT_EQ(TempFolders::ReadFile(folder / "Wagon.txt"), CorvistanState().scenario.xml.substr(loose.start, loose.end - loose.start));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "the cancel wrote nothing";

  // Another scenario: two consists.
  CorvistanState().ScenarioChanged = false;
  // The changed mark has just been cleared, so closing has no unsaved edits to ask about.
  CloseForGood(w);
  EditorConsist a, b;
  a.names = {"Local"};
  a.vehicles = {demo::EditorStock("P", "Q", "RV\\A.xml", "A", "1")};
  b.names = {"Express"};
  b.vehicles = {demo::EditorStock("P", "Q", "RV\\B.xml", "B", "2")};
  // This scenario has no loose consist, so one that appears in its list later must come from the
  // file.
  w = frmCorvistan::Open(
      {.propertiesText = demo::EditorScenarioProperties({}), .scenarioXml = demo::EditorScenarioXml({a, b})});
  Settle();
  ASSERT_NE(w, nullptr);
  const std::string before = CorvistanState().scenario.xml;
  {
    ui::Script script;
    script.Answer(ui::vbNo, kAsk);
    w->Command29->click();
    // The No above ended the command at once; this Yes gets as far as the file dialog, which is
    // then cancelled.
    script.Answer(ui::vbYes, kAsk).File("");
    w->Command29->click();
  }
  // A text without XML, a complete scenario and a consist that breaks off: none of them is exactly
  // one whole consist.
  for (const std::string& wrong : {std::string("plain text"), before, std::string("<cConsist d:id=\"1\"><Name>")}) {
    TempFolders::WriteFile(folder / "Wrong.txt", wrong);
    ui::Script script;
    script.Answer(ui::vbYes, kAsk).File(paths::ToInternal(folder / "Wrong.txt")).Answer(ui::vbOK, "does not hold one saved consist");
    w->Command29->click();
  }
  EXPECT_EQ(CorvistanState().scenario.xml, before) << "No, Cancel and files that are not one consist change nothing";
  EXPECT_FALSE(CorvistanState().ScenarioChanged);
  {
    ui::Script script;
    script.Answer(ui::vbYes, kAsk).File(saved).Answer(ui::vbOK, "Your Loose Consist has been inserted, now save the scenario.");
    w->Command29->click();
  }
  EXPECT_TRUE(CorvistanState().ScenarioChanged);
  // The inserted consist goes between the two, not to the end, so Express moves from row 1 to row
  // 2.
  const std::vector<std::string> rows = {w->List1->TextMatrix(0, 0), w->List1->TextMatrix(1, 0), w->List1->TextMatrix(2, 0)};
  EXPECT_EQ(rows, (std::vector<std::string>{"Local", "Loose Consist", "Express"}));
  Select(w, 1, 0);
  EXPECT_EQ(Lines(w), std::vector<std::string>{"Loose"}) << "the row stands for the inserted consist";
  // Express has a new row number, and that row must still lead to its own vehicle, numbered 2.
  Select(w, 2, 1);
  EXPECT_EQ(Values(2, "UniqueNumber"), std::vector<std::string>{"2"});
  EXPECT_EQ(Lines(w), std::vector<std::string>{"B"});
}

TEST_F(EditorEdits, AStartSpeedThatIsNoNumberOfMphIsRefusedAndChangesNothing) {
  frmCorvistan* w = Open();
  ASSERT_NE(w, nullptr);
  const char* const kDriven = "This option will alter the start speed of the Driven consist";
  const char* const kAi = "This option will alter the start speed of a selected AI consist";
  struct Case {
    const char* typed;
    const char* refusal;
  };
  // abc and 30 mph are refused as no number, the second because the text as a whole has to be one.
  // -5 and 1e41 are read as numbers but lie outside the range, so their message names the limits.
  const Case cases[] = {
      {"abc", "The box \"start speed (mph)\" holds \"abc\", which is not a number."},
      {"-5", "The box \"start speed (mph)\" holds -5: it takes a number from 0 to"},
      {"1e41", "The box \"start speed (mph)\" holds 1e41: it takes a number from 0 to"},
      {"30 mph", "holds \"30 mph\", which is not a number."},
  };
  const std::string opened = CorvistanState().scenario.xml;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Both start speed buttons have to check the typed text alike.
    for (bool driven : {true, false}) {
      // Row 1 is the AI consist that has a start speed, so the AI button gets as far as asking;
      // the other button finds the driven consist by itself.
      Select(w, 1, 0);
      ui::Script script;
      script.Answer(ui::vbYes, driven ? kDriven : kAi)
          .Input(c.typed, "Current speed")
          .Answer(ui::vbOK, c.refusal);
      (driven ? w->Command13 : w->Command16)->click();
      // Shows that the refusal was really told, not just that nothing changed.
      EXPECT_EQ(script.Remaining(), 0u);
      EXPECT_EQ(CorvistanState().scenario.xml, opened);
    }
  }
  // A refused speed must not mark the scenario as changed either.
  EXPECT_FALSE(CorvistanState().ScenarioChanged);
}

}  // namespace

