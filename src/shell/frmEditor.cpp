// The main window: its controls and layout, the start-up and the shutdown.
#include "shell/frmEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/PeopleFiles.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Fonts.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/RunWorkFolders.h"
#include "platform/WorkFolder.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/TabPages.h"
#include "platform/widgets/TextBox.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "foundation/RegAPI.h"
#include "shell/Preferences.h"
#include "shell/RouteIndexFile.h"
#include "shell/ShellShared.h"
#include "shell/frmAbout.h"

namespace {

frmEditor*& Instance() {
  static frmEditor* window = nullptr;
  return window;
}

const char* const kModule = "frmEditor";

// The one message of a start-up with a converter program chosen that finds converter
// files missing in the simulator folder: which, and what they are for.
std::string MissingConverterFilesText(const std::vector<std::string>& missing) {
  std::string text = "The converter program (" + std::string(converter::KindName(converter::CurrentKind())) +
                     ") converts simulator files with the simulator's serz.exe, which needs zlibwapi.dll and "
                     "stlport_vc10.5.2.dll beside it. Not found in the simulator folder " +
                     paths::DisplayText(SimulatorPath) + ":\r\n";
  for (const std::string& name : missing) text += "\r\n" + name;
  text += "\r\n\r\nConversions fail until they are there; choose the simulator folder again once they are.";
  return text;
}

using cp1252::Q;

bool FolderPresent(const std::string& path) {
  std::string p = path;
  return FolderExists(p);
}

// Runs one start-up step: the failures the start-up passes over (62, 75, 9) are dropped,
// every other failure is reported and the next step runs.
void LoadStep(const std::function<void()>& step) {
  RunStep(kModule, step, {errnum::kInputPastEnd, errnum::kPathFileAccess, errnum::kSubscriptOutOfRange});
}

// The windows' own font (controls are sized for it).
QFont WindowFont() { return ui::fonts::Window(); }
QFont ButtonFont() { return ui::fonts::Caption(); }
QFont EditorFont() { return ui::fonts::Text(9.75); }

// A 16-bit twip value as the preferences store it (out-of-range values are clamped).
int16_t Clamp16(double twips) {
  const double rounded = std::nearbyint(twips);
  return static_cast<int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

// The simulator's installation folder from the registry, as text (empty when missing).
std::string SimulatorFolderFromRegistry() {
  const RegistryValue value =
      ReadRegistryValue(registry::HKEY_LOCAL_MACHINE, kSimulatorInstallKey, kSimulatorInstallValue);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
  return {};
}

}  // namespace

// ---- the one instance ---------------------------------------------------------------------

frmEditor& frmEditor::Get() {
  if (!Instance()) Instance() = new frmEditor();
  return *Instance();
}

frmEditor* frmEditor::Existing() { return Instance(); }

void frmEditor::Unload() {
  delete Instance();
  Instance() = nullptr;
}

frmEditor::frmEditor() : QMainWindow(nullptr) {
  setObjectName("frmEditor");
  setWindowTitle("Veldane Editor");
  setFont(WindowFont());
  BuildControls();
  BuildMenus();
  BuildXmlTools();  // frmEditorXmlTools.cpp
  // The design client area is 15765 by 10695 twips below the menu bar.
  resize(ui::TwipsToPixels(15765), ui::TwipsToPixels(10695) + menuBar()->sizeHint().height());
}

frmEditor::~frmEditor() {
  if (Instance() == this) Instance() = nullptr;
  SetCaptionTarget(nullptr);
}

// ---- controls -----------------------------------------------------------------------------

void frmEditor::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName("client");
  setCentralWidget(client);

  // Each control is made, named and placed at its (left, top, width, height) in twips.
  auto made = [this](QWidget* w, const char* n, const TwipRect& at) {
    w->setObjectName(n);
    Place(w, at.left, at.top, at.width, at.height);
  };
  auto label = [&](QWidget* parent, const char* n, const char* caption, const TwipRect& at) {
    auto* l = new QLabel(caption, parent);
    made(l, n, at);
    return l;
  };
  auto button = [&](QWidget* parent, const char* n, const char* caption, bool arial, const TwipRect& at) {
    auto* b = new QPushButton(caption, parent);
    made(b, n, at);
    if (arial) b->setFont(ButtonFont());
    return b;
  };
  auto frame = [&](QWidget* parent, const char* n, const char* caption, const TwipRect& at) {
    auto* g = new QGroupBox(caption, parent);
    made(g, n, at);
    return g;
  };
  auto line = [&](QWidget* parent, const char* n, const TwipRect& at) {
    auto* t = new QLineEdit(parent);
    made(t, n, at);
    return t;
  };
  auto rich = [&](QWidget* parent, const char* n, const TwipRect& at) {
    auto* r = new TextBox(parent);
    made(r, n, at);
    r->setFont(EditorFont());
    r->viewport()->installEventFilter(this);
    return r;
  };
  auto bold = [](QWidget* w) {
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
  };
  auto background = [](QWidget* w, const QColor& colour) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
  };

  SSTab1 = new TabPages(client);
  made(SSTab1, "SSTab1", {600, 480, 14595, 9450});
  QWidget* page0 = SSTab1->AddPage("Veldane Editor");
  QWidget* page1 = SSTab1->AddPage("XML Editor (For viewing file only)");
  QWidget* page2 = SSTab1->AddPage("List of Route Names and Folders");

  // Page 0: the editor.
  Frame1 = frame(page0, "Frame1", "Veldane Editor", {240, 480, 13815, 8175});
  Label1 = label(Frame1, "Label1", "File Name:", {120, 360, 855, 375});
  Text1 = line(Frame1, "Text1", {1080, 360, 9255, 375});
  Command1 = button(Frame1, "Command1", "Highlight XML", true, {10320, 360, 1455, 375});
  Command5 = button(Frame1, "Command5", "Change Font", true, {11760, 360, 1455, 375});
  // The second row starts 45 twips lower than its design (720), which overlaps the
  // first row by 15 twips.
  Label4 = label(Frame1, "Label4", "File Name 2", {120, 765, 855, 255});
  Label4->hide();
  Text3 = line(Frame1, "Text3", {1080, 765, 9255, 375});
  Text3->hide();
  Command6 = button(Frame1, "Command6", "Clear screen", false, {10320, 765, 1455, 375});
  Command7 = button(Frame1, "Command7", "Show Image", true, {11760, 765, 1455, 375});
  Command7->hide();
  RichTextBox1 = rich(Frame1, "RichTextBox1", {240, 1200, 12975, 3375});
  RTB2 = rich(Frame1, "RTB2", {240, 4560, 12975, 3135});
  RTB2->hide();

  // Page 1: the XML tree.
  Frame2 = frame(page1, "Frame2", "XML Editor", {120, 600, 13575, 9135});
  Frame2->hide();
  Label3 = label(Frame2, "Label3", "File Name:", {480, 600, 855, 375});
  Label2 = label(Frame2, "Label2", "", {1800, 600, 11415, 375});
  background(Label2, Label2->palette().color(QPalette::HighlightedText));
  trevwContents = new QTreeView(Frame2);
  made(trevwContents, "trevwContents", {360, 1320, 8895, 6375});
  trevwContents->setHeaderHidden(true);
  auto grey = [&](QGroupBox* g) {
    background(g, QColor(224, 224, 224));
    bold(g);
  };
  fraAttribs = frame(Frame2, "fraAttribs", "Attributes", {9480, 1320, 3735, 3855});
  grey(fraAttribs);
  fraAttribs->hide();
  lblNames = label(fraAttribs, "lblNames", "Name:", {120, 360, 975, 255});
  lstAttributes = new QListWidget(fraAttribs);
  made(lstAttributes, "lstAttributes", {120, 720, 3135, 1620});
  lblValue = label(fraAttribs, "lblValue", "Value:", {120, 3000, 615, 255});
  txtAttributeValue = line(fraAttribs, "txtAttributeValue", {120, 3360, 3135, 285});
  Frame3 = frame(Frame2, "Frame3", "Search", {9480, 5160, 3735, 2535});
  bold(Frame3);
  Frame3->hide();
  Text2 = line(Frame3, "Text2", {120, 240, 3375, 375});
  Command2 = button(Frame3, "Command2", "Find", false, {120, 720, 615, 375});
  Command3 = button(Frame3, "Command3", "Find All", false, {840, 720, 855, 375});
  Command4 = button(Frame3, "Command4", "Find in Text", false, {1800, 720, 1215, 375});
  fraChars = frame(Frame2, "fraChars", "Characters", {360, 7800, 12975, 1095});
  grey(fraChars);
  lblText = label(fraChars, "lblText", "Text:", {120, 240, 585, 255});  // design 615 overlaps the box
  txtCharacters = new QPlainTextEdit(fraChars);  // several lines, vertical scroll bar
  made(txtCharacters, "txtCharacters", {720, 240, 11775, 615});
  txtCharacters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  // The captions of the path boxes need more than their design width (855) in this
  // platform's font: the column takes the width its longest caption needs.
  {
    int needed = 855;
    for (QLabel* l : {Label1, Label3, Label4}) needed = std::max(needed, ui::PixelsToTwips(l->sizeHint().width()) + 30);
    for (QLabel* l : {Label1, Label3, Label4}) SetWidth(l, needed);
  }

  // Page 2: the route list.
  Frame5 = frame(page2, "Frame5", "", {120, 600, 14295, 9735});
  VSFG1 = new FlexGrid(Frame5);
  made(VSFG1, "VSFG1", {480, 840, 9375, 8775});
  VSFG1->setFont(ui::fonts::Text());
  Label5 = label(Frame5, "Label5", "Sort on either column by clicking column header.", {1680, 360, 4935, 375});
  Label5->setFont(ui::fonts::Caption(9.75, true));
  Command9 = button(Frame5, "Command9", "Load List", false, {10320, 3000, 1575, 450});
  Command9->hide();
  Command8 = button(Frame5, "Command8", "Open Selected Folder", false, {10320, 3480, 1575, 570});
  Command10 = button(Frame5, "Command10", "Print List", false, {10320, 4125, 1575, 450});
  Label6 = label(Frame5, "Label6", "", {10320, 4650, 1575, 240});
  background(Label6, Qt::white);
  // The design width cuts "Open Selected Folder" in this platform's button font: the
  // column of buttons takes the width its longest caption needs.
  {
    int needed = 1575;
    for (QPushButton* b : {Command9, Command8, Command10})
      needed = std::max(needed, ui::PixelsToTwips(b->sizeHint().width()) + 60);
    for (QWidget* w : std::initializer_list<QWidget*>{Command9, Command8, Command10, Label6}) SetWidth(w, needed);
  }

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  setStatusBar(StatusBar1);

  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  ConnectEditorDocument();
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  // "Show Image" belongs to the texture tools: their launcher row of this name.
  connect(Command7, &QPushButton::clicked, this, [this] { Launch("Command7"); });
}

// ---- twips geometry -----------------------------------------------------------------------

frmEditor::TwipRect frmEditor::Twips(const QWidget* control) const { return layout_.Get(control); }

void frmEditor::Place(QWidget* control, double left, double top, double width, double height) {
  layout_.Place(control, left, top, width, height);
}

void frmEditor::SetLeft(QWidget* c, double v) { layout_.SetLeft(c, v); }
void frmEditor::SetTop(QWidget* c, double v) { layout_.SetTop(c, v); }
// A control refuses a negative size (error 380, "Invalid property value").
void frmEditor::SetWidth(QWidget* c, double v) { layout_.SetWidth(c, v); }
void frmEditor::SetHeight(QWidget* c, double v) { layout_.SetHeight(c, v); }

// ---- layout -------------------------------------------------------------------------------

void frmEditor::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void frmEditor::Form_Resize() {
  const ProcedureScope procedure("Form_Resize");
  // Single-precision twips, as the layout rules compute them.
  const double W = static_cast<float>(ui::PixelsToTwips(width()));
  const double H = static_cast<float>(ui::PixelsToTwips(height()));
  auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };

  std::vector<std::function<void()>> rules = {
      [&] { SetTop(SSTab1, 250); },
      [&] { SetLeft(SSTab1, 120); },
      [&] { SetWidth(SSTab1, W - 400); },
      [&] { SetHeight(SSTab1, H - 1400); },
      [&] { SetTop(Frame1, Top(SSTab1) + 500); },
      [&] { SetLeft(Frame1, Left(SSTab1) + 360); },
      [&] { SetWidth(Frame1, Width(SSTab1) - 800); },
      [&] { SetHeight(Frame1, Height(SSTab1) - 1500); },
      [&] { SetTop(Frame2, Top(Frame1)); },
      [&] { SetLeft(Frame2, Left(Frame1)); },
      [&] { SetWidth(Frame2, Width(Frame1)); },
      [&] { SetHeight(Frame2, Height(Frame1)); },
      [&] { SetTop(RichTextBox1, Top(Frame1) + 600); },
      [&] { SetLeft(RichTextBox1, Left(Frame1) + 260); },
      [&] { SetWidth(RichTextBox1, Width(Frame1) - 1200); },
      [&] { SetHeight(RichTextBox1, Height(Frame1) - 2000); },
      [&] { SetLeft(Label1, Left(RichTextBox1)); },
      [&] { SetLeft(Text1, Left(Label1) + Width(Label1) + 50); },
      [&] {
        SetWidth(Text1, Width(RichTextBox1) - (Width(Label1) + 150) -
                            (Width(Command1) + 150 + Width(Command5) + 150));
      },
      [&] { SetTop(Label3, Top(Label1)); },
      [&] { SetLeft(Label3, Left(RichTextBox1)); },
      [&] { SetTop(Label2, Top(Label3)); },
      [&] { SetWidth(Label2, Width(RichTextBox1) - (Width(Label3) + 50)); },
      [&] { SetTop(Command1, Top(Text1)); },
      [&] { SetLeft(Command1, Left(Text1) + Width(Text1) + 150); },
      [&] { SetTop(Command5, Top(Text1)); },
      [&] { SetLeft(Command5, Left(Command1) + Width(Command1) + 50); },
      [&] { SetTop(Command6, Top(Text3)); },
      [&] { SetLeft(Command6, Left(Command1)); },
      [&] { SetTop(Command7, Top(Text3)); },
      [&] { SetLeft(Command7, Left(Command5)); },
      [&] { SetWidth(trevwContents, f(Width(Frame2) * 0.7)); },
      [&] { SetTop(trevwContents, Top(Frame2) + Height(Label2) + 30); },
      [&] { SetLeft(trevwContents, Left(Frame2) + 100); },
      [&] { SetHeight(trevwContents, Height(Frame2) - 2500); },
      [&] { SetTop(fraAttribs, Top(trevwContents)); },
      [&] { SetLeft(fraAttribs, Left(trevwContents) + Width(trevwContents) + 50); },
      [&] { SetHeight(fraAttribs, f(Height(trevwContents) * 0.6)); },
      [&] { SetWidth(fraAttribs, Width(Frame2) - Width(trevwContents) - 1000); },
      [&] { SetTop(Frame3, Top(fraAttribs) + Height(fraAttribs) + 50); },
      [&] { SetLeft(Frame3, Left(fraAttribs)); },
      [&] { SetHeight(Frame3, Height(trevwContents) - Height(fraAttribs) - 50); },
      [&] { SetWidth(Frame3, Width(fraAttribs)); },
      [&] { SetWidth(lstAttributes, Width(fraAttribs) - 1000); },
      [&] { SetWidth(txtAttributeValue, Width(fraAttribs) - 250); },
      [&] { SetTop(fraChars, Top(trevwContents) + Height(trevwContents) + 50); },
      [&] { SetLeft(fraChars, Left(trevwContents)); },
      [&] { SetWidth(fraChars, Width(Frame2) - 1500); },
      [&] { SetHeight(fraChars, Height(Frame2) - (Height(trevwContents) + 1500)); },
      [&] { SetWidth(txtCharacters, Width(fraChars) - 1000); },
      [&] { SetWidth(Text2, Width(Frame3) - 250); },
  };
  if (SecondWindowOpen) {
    const std::vector<std::function<void()>> second = {
        [&] { Text3->setVisible(true); },
        [&] { SetLeft(Text3, Left(Text1)); },
        [&] { SetWidth(Text3, Width(Text1)); },
        [&] { Label4->setVisible(true); },
        [&] { SetTop(Label4, Top(Text3)); },
        [&] { SetLeft(Label4, Left(Label1)); },
        [&] { SetWidth(Label4, Width(Label1)); },
        [&] { SetWidth(RichTextBox1, Width(Frame1) - 1200); },
        [&] { SetHeight(RichTextBox1, f((Height(Frame1) - 2000) / 2)); },
        [&] { RTB2->setVisible(true); },
        [&] { SetWidth(RTB2, Width(RichTextBox1)); },
        [&] { SetHeight(RTB2, Height(RichTextBox1)); },
        [&] { SetTop(RTB2, Top(RichTextBox1) + Height(RichTextBox1) + 50); },
        [&] { SetLeft(RTB2, Left(RichTextBox1)); },
    };
    rules.insert(rules.end(), second.begin(), second.end());
  }
  // Beyond the classic rules, what keeps every control legible in this window's size:
  // the attribute frame's value box stays inside the frame (its design places it below
  // the frame's default height), and the route list page fits its tab page.
  const std::vector<std::function<void()>> fit = {
      [&] {
        const double valueTop = std::min(3360.0, Height(fraAttribs) - Height(txtAttributeValue) - 120);
        SetTop(txtAttributeValue, valueTop);
        SetTop(lblValue, std::min(3000.0, valueTop - Height(lblValue) - 90));
        SetHeight(lstAttributes, std::min(1620.0, Top(lblValue) - 60 - Top(lstAttributes)));
      },
      [&] { SetWidth(Frame5, std::min(14295.0, Width(SSTab1) - Left(Frame5) - 60)); },
      [&] { SetHeight(Frame5, std::min(9735.0, Height(SSTab1) - Top(Frame5) - 60)); },
      [&] { SetHeight(VSFG1, std::min(8775.0, Height(Frame5) - Top(VSFG1) - 120)); },
  };
  rules.insert(rules.end(), fit.begin(), fit.end());
  for (const auto& rule : rules) {
    try {
      rule();
    } catch (const RuntimeError& e) {
      if (e.Number() == errnum::kInvalidPropertyValue) return;  // a size the control refuses: the pass ends silently
      if (e.Number() == errnum::kPathFileAccess || e.Number() == errnum::kSubscriptOutOfRange) continue;
      ReportError(kModule, CurrentProcedureName, e.Number(), e.Description());
    }
  }
}

// ---- status bar ---------------------------------------------------------------------------

void frmEditor::SetPanelText(int panel, const std::string& text) {
  if (panel < 1 || panel > 5 || !panels_[panel - 1]) throw RuntimeError(errnum::kSubscriptOutOfRange);
  panels_[panel - 1]->setText(Q(text));
}

std::string frmEditor::PanelText(int panel) const {
  if (panel < 1 || panel > 5 || !panels_[panel - 1]) throw RuntimeError(errnum::kSubscriptOutOfRange);
  return cp1252::FromQString(panels_[panel - 1]->text());
}

// ---- captions -----------------------------------------------------------------------------

// The simulator folder is shown as a person reads paths on this system.
std::string frmEditor::MainCaption() {
  return "Veldane editor  Version " + ui::ProgramVersion() + "   Rail Works path = " + (SimulatorPath.empty() ? std::string() : paths::DisplayText(SimulatorPath));
}

void frmEditor::SetMainCaption() { setWindowTitle(Q(MainCaption())); }

void frmEditor::SetCaption(const std::string& control, const std::string& text) {
  const QString caption = Q(text);
  if (control == "frmEditor" || control == "Caption" || control == "frmEditor.Caption") {
    setWindowTitle(caption);
    return;
  }
  // Tab captions: "SSTab1(0)", "SSTab1.TabCaption(0)" and the like.
  if (control.rfind("SSTab1", 0) == 0 && control.size() > 6) {
    const auto open = control.find('(');
    if (open != std::string::npos) {
      SSTab1->SetTabCaption(std::atoi(control.c_str() + open + 1), caption);
      return;
    }
  }
  if (QAction* a = Entry(control)) {
    a->setText(caption);
    return;
  }
  if (QMenu* m = MenuNamed(control)) {
    m->setTitle(caption);
    return;
  }
  QWidget* w = findChild<QWidget*>(Q(control));
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(caption);
  else if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(caption);
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(caption);
}

// ---- start-up -----------------------------------------------------------------------------

// The start-up, step by step; a failing step is reported (or passed over) and the next
// one runs.
void frmEditor::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  SetStartValues();
  ShowEditorPageOnly();
  MakeStatusPanels();
  ApplyPreferences();
  DisableFileEntries();
  FindSimulatorFolder();
  LoadLanguageFile();
  ReadRouteIndexAndTools();
  FillStatusPanels();
  VisitPagesAndMakeWorkFolder();
  AskForMissingFoldersAndConverter();
  ShowCaptionAndLanguage();
  OpenFileFromCommandLine();
  SSTab1->SetTab(0);
  loaded_ = true;
}

// The shared lists, the bitmap work file and the highlight colours.
void frmEditor::SetStartValues() {
  LoadStep([] {
    FoundArchives.ReDim(0, 500);
    FoundArchiveStates.ReDim(0, 500);
  });
  TempBitmapPath = paths::ProgramFile("Temp.bmp");
  HighlightColours[0] = 0x000000;
  HighlightColours[1] = 0xC00000;
  HighlightColours[2] = 0xC000C0;
  HighlightColours[3] = 0x00C000;
  HighlightColours[4] = 0x808080;
  TreeBuilt = false;
}

// Only the editor page and its own controls are shown at first.
void frmEditor::ShowEditorPageOnly() {
  Text3->hide();
  Label4->hide();
  Frame2->hide();
  Frame3->hide();
  fraAttribs->hide();
  Frame1->show();
  ShowEntry("mnuFiles", true);
}

// The five status bar panels.
void frmEditor::MakeStatusPanels() {
  for (int i = 0; i < 5; ++i) {
    if (!panels_[i]) {
      panels_[i] = new QLabel(StatusBar1);
      panels_[i]->setObjectName(QString("Panel%1").arg(i + 1));
      panels_[i]->setFrameShape(QFrame::StyledPanel);
      StatusBar1->addWidget(panels_[i]);
    }
  }
}

// The preferences file: its values, then the window geometry from them.
void frmEditor::ApplyPreferences() {
  const bool preferencesExist = FileExists(PreferencesFilePath());
  if (preferencesExist) {
    LoadStep([] {
      // A value that cannot be converted is reported and reading goes on.
      ReadPreferences(Preference14Holder::MainWindow, [](const RuntimeError& e) {
        ReportError(kModule, e);
        return true;
      });
    });
    TickEntry("mnuNewVer", NoNewVersionAdvice);
    auto fix = [](int16_t& v, int16_t def) {
      if (v == 0) v = def;
    };
    fix(EditorLeft, 1000);
    fix(EditorTop, 1000);
    fix(EditorWidth, 10000);
    fix(EditorHeight, 8000);
    fix(ScenarioEditorLeft, 1000);
    fix(ScenarioEditorTop, 1000);
    fix(ScenarioEditorWidth, 10000);
    fix(ScenarioEditorHeight, 8000);
    fix(ListWindowLeft, 1000);
    fix(ListWindowTop, 1000);
    fix(ListWindowWidth, 10000);
    fix(ListWindowHeight, 8000);
    if (EditorWindowState == 2) {
      setWindowState(windowState() | Qt::WindowMaximized);
    } else {
      move(ui::TwipsToPixels(EditorLeft), ui::TwipsToPixels(EditorTop));
      resize(std::max(1, ui::TwipsToPixels(EditorWidth)), std::max(1, ui::TwipsToPixels(EditorHeight)));
    }
  }
}

// Nothing is open yet: the save and print entries wait; the font the user chose.
void frmEditor::DisableFileEntries() {
  for (const char* entry : {"mnuSaveRS", "mnuSavexml", "mnuSaveAs", "mnuPrint", "mnuDDS", "mnuView",
                            "mnuEditDDS"})
    EnableEntry(entry, false);
  TickEntry("mnuDont", DontAskOnExit);
  if (!EditorFontSize.empty()) {
    LoadStep([this] {
      const double size = vb::Val(EditorFontSize);
      if (size <= 0) throw RuntimeError(errnum::kInvalidPropertyValue);
      QFont font = RichTextBox1->font();
      font.setPointSizeF(size);
      RichTextBox1->setFont(font);
    });
  }
}

// The simulator folder: the registry, then (for the demo and tests) the environment.
// A folder stored at an earlier start wins over VELDANE_SIMULATOR; whoever set that to
// another folder is told so where they started the program, and how to change it.
void frmEditor::FindSimulatorFolder() {
  if (SimulatorPath.empty()) LoadStep([] { SimulatorPath = SimulatorFolderFromRegistry(); });
  const char* demo = std::getenv("VELDANE_SIMULATOR");
  if (!demo || !*demo) return;
  const std::string asked = paths::ToInternal(QString::fromLocal8Bit(demo));
  if (SimulatorPath.empty()) {
    SimulatorPath = asked;
  } else if (asked != SimulatorPath) {
    std::fprintf(stderr,
                 "Veldane: VELDANE_SIMULATOR (%s) is not used: the simulator folder stored at an earlier start is %s.\n"
                 "         Change it in the program with Options > Railworks.exe Path.\n",
                 demo, paths::ToNative(SimulatorPath).c_str());
  }
}

// The language file and the captions it gives.
void frmEditor::LoadLanguageFile() {
  if (LanguageName.empty()) LanguageName = "English";
  languageFile_ = "Lang_" + LanguageName + ".txt";
  SetCaptionTarget([this](const std::string& control, const std::string& text) { SetCaption(control, text); });
  LoadStep([this] { LoadLanguage(languageFile_); });
}

// The unsaved-edit warning, the route index and the outside tools beside the program.
void frmEditor::ReadRouteIndexAndTools() {
  TickEntry("mnuWarn", WarnIfNotSaved);
  LoadStep([this] { ReadRouteIndex(); });
  if (FolderPresent(paths::ProgramFile("Kelvash"))) {
    KelvashPath = paths::ProgramFile("Kelvash\\kelvash.exe");
    ShowEntry("mnuKelvash", true);
  } else {
    ShowEntry("mnuKelvash", false);
  }
}

// The status bar texts and its clock.
void frmEditor::FillStatusPanels() {
  LoadStep([this] {
    panels_[0]->setText(Q(LangText(321)));
  });
  panels_[0]->setMinimumWidth(ui::TwipsToPixels(2000));
  panels_[1]->setText(QTime::currentTime().toString("HH:mm"));
  auto* clock = new QTimer(panels_[1]);
  connect(clock, &QTimer::timeout, panels_[1],
          [label = panels_[1]] { label->setText(QTime::currentTime().toString("HH:mm")); });
  clock->start(1000);
  for (int i = 2; i < 5; ++i) panels_[i]->clear();
}

// Each page is shown once (so it lays itself out), then the work folder is made.
void frmEditor::VisitPagesAndMakeWorkFolder() {
  SSTab1->SetTab(1);
  SSTab1->SetTab(0);
  LoadStep([] { workfolder::Ensure(kEditorWorkFolder); });
}

// A simulator folder still unknown is asked for; the converter files are copied.
void frmEditor::AskForMissingFoldersAndConverter() {
  if (SimulatorPath.empty()) mnuRWPath_Click();
  const ProcedureScope procedure("Form_Load");
  LoadStep([this] { CopyConverterFiles(); });
}

// The caption and the language panel.
void frmEditor::ShowCaptionAndLanguage() {
  SetMainCaption();
  panels_[2]->setText(Q(LanguageName));
}

// A file named on the command line is handed to the document and opened; one that no
// opener takes waits for the next open command.
void frmEditor::OpenFileFromCommandLine() {
  if (!CommandLine.empty()) {
    std::string file = CommandLine;
    if (!file.empty() && file.front() == '"') file.erase(0, 1);
    if (!file.empty() && file.back() == '"') file.pop_back();
    // A native path comes in at this boundary; inside it is a Windows-form path.
    if (!file.empty()) document_.HandOver(paths::ToInternal(QString::fromLocal8Bit(file.c_str())));
  }
  if (!document_.HandedFile().empty()) OpenCommandLineFile();
}

void frmEditor::ReadRouteIndex() {
  const std::string file = routeindex::FilePath();
  if (!FileExists(file)) return;
  // Written for people (UTF-8 with its mark, or 1252): read back as the catalogue reads it,
  // so the names keep their letters and the mark is no part of the first folder.
  std::string text;
  ReadPeopleFile(file, text);
  routeindex::Store(routeindex::Parse(text, 1000));
}

// The converter files come from the simulator folder when zlibwapi.dll is missing in the
// program folder. serz.exe is replaced only once its new copy is complete, so a failed
// copy keeps the converter that was there. Only a converter program needs them: with the
// built-in codec what the simulator folder holds is copied and a missing file goes
// unsaid; with a converter program chosen, the files missing are named in one message.
void frmEditor::CopyConverterFiles() {
  if (FileExists(paths::ProgramFile("zlibwapi.dll"))) return;
  const bool program = converter::CurrentKind() != converter::Kind::Native;
  auto step = [program](const std::function<void()>& work) {
    return program ? RunStep(kModule, work) : RunQuietly(work);
  };
  std::vector<std::string> missing;
  const char* const files[] = {"serz.exe", "zlibwapi.dll", "stlport_vc10.5.2.dll"};
  for (const char* name : files) {
    const std::string source = paths::Join(SimulatorPath, name);
    if (program && !FileExists(source)) {
      missing.emplace_back(name);
      continue;
    }
    if (std::string_view(name) == "serz.exe") {
      const std::string fresh = paths::ProgramFile("serz.exe.new");
      const bool copied = step([&] {
        fileops::CopyFile(source, fresh);
        fileops::DeleteFile(paths::ProgramFile("serz.exe"));
        fileops::RenameFile(fresh, paths::ProgramFile("serz.exe"));
      });
      if (!copied) RunQuietly([&] { fileops::DeleteFile(fresh); });
    } else {
      step([&] { fileops::CopyFile(source, paths::ProgramFile(name)); });
    }
  }
  if (program && !missing.empty()) ui::MsgBox(MissingConverterFilesText(missing), ui::vbExclamation, ui::kProgramTitle);
}

void frmEditor::OpenCommandLineFile() {
  setWindowState(windowState() | Qt::WindowMaximized);
  const std::string lower = cp1252::Lower(document_.HandedFile());
  auto ends = [&](const char* tail) {
    const std::string t = cp1252::Lower(tail);
    return lower.size() >= t.size() && lower.compare(lower.size() - t.size(), t.size(), t) == 0;
  };
  if (ends("BIN") || ends("XSec") || ends("GeoPcDx") || ends("proxybin")) {
    mnuOpenRS_Click();
  } else if (ends("TgPcDx")) {
    // The texture opener belongs to the texture tools (its launcher row); it takes the
    // file without its dialog.
    if (QAction* tex = Entry("mnuOpenTex"); tex && tex->property("built").toBool()) tex->trigger();
  } else if (ends("xml") || ends("cost") || ends("tgt") || ends("proxyxml")) {
    mnuXML_Click();
  }
}

// ---- shutdown -----------------------------------------------------------------------------

void frmEditor::StoreGeometry() {
  EditorWidth = Clamp16(ui::PixelsToTwips(width()));
  EditorHeight = Clamp16(ui::PixelsToTwips(height()));
  EditorTop = Clamp16(ui::PixelsToTwips(y()));
  EditorLeft = Clamp16(ui::PixelsToTwips(x()));
}

void frmEditor::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  int cancel = 0;
  Form_Unload(cancel);
  if (cancel != 0) {
    event->ignore();
    return;
  }
  closing_ = true;
  event->accept();
  if (ProgramEnd) ProgramEnd();
}

void frmEditor::Form_Unload(int& Cancel) {
  const ProcedureScope procedure("Form_Unload");
  try {
    if (document_.IsModified() && WarnIfNotSaved && !document_.IsSaved()) {
      const int answer = ui::MsgBox(
          "You edited a file in the .bin file editor but do\r\nnot appear to have saved it. Do you "
          "really\r\nwant to exit?",
          ui::vbYesNo + ui::vbExclamation, ui::kProgramTitle);
      if (answer == ui::vbNo) {
        Cancel = 1;
        return;
      }
    }
    StoreGeometry();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "dlgSearch") window->close();
    try {
      WritePreferences(Preference14Holder::StartWindow);
    } catch (const RuntimeError& e) {
      if (e.Number() != errnum::kFileAlreadyOpen) throw;
    }
    if (!DontAskOnExit) {
      if (ui::MsgBox("Do you really wish to exit Veldane?", ui::vbYesNo + ui::vbQuestion, " ") == ui::vbNo) {
        Cancel = 1;
        return;
      }
    }
    // The work folders this run made go with it (the editor's and every window's), but
    // not one another running copy holds.
    workfolder::RemoveThisRunsFolders();
  } catch (const RuntimeError&) {
    // Any other failure ends the program at once, without the remaining steps (the
    // window closes and the program, only this one, ends).
  }
}

void frmEditor::mnuExit_Click() {
  const ProcedureScope procedure("mnuExit_Click");
  // The closing questions come first; the text is cleared only when the window goes.
  close();
  if (closing_) RichTextBox1->Clear();
}

void frmEditor::mnuAbout_Click() {
  const ProcedureScope procedure("mnuAbout_Click");
  SkipStartWindow = false;
  frmAbout::ShowAsAbout();
}

// ---- simulator path -----------------------------------------------------------------------

void frmEditor::mnuRWPath_Click() {
  const ProcedureScope procedure("mnuRWPath_Click");
  std::string start;
  RunStep(kModule, [&] { start = SimulatorFolderFromRegistry(); });
  std::string chosen;
  RunStep(kModule, [&] {
    chosen = ui::OpenFileDialog("Select your RailWorks.exe File", "TrainSimulator 2019 Files (*.exe)|*.exe", start);
  });
  // A cancelled dialog keeps the simulator folder there was.
  if (chosen.empty()) return;
  const auto cut = chosen.rfind('\\');
  SimulatorPath = cut == std::string::npos ? chosen : chosen.substr(0, cut);
  SetMainCaption();
  StoreGeometry();
  RunStep(kModule, [] {
    if (FileExists(PreferencesFilePath())) WritePreferences(Preference14Holder::MainWindow);
  });
  RunStep(kModule, [this] { CopyConverterFiles(); });
}

// ---- mouse in the text boxes ------------------------------------------------------------

bool frmEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == RichTextBox1->viewport()) RichTextBox1_MouseDown(mouse->button(), mouse->position().toPoint());
    else if (watched == RTB2->viewport()) RTB2_MouseDown(mouse->button(), mouse->position().toPoint());
  }
  return QMainWindow::eventFilter(watched, event);
}

void frmEditor::RichTextBox1_MouseDown(Qt::MouseButton button, const QPoint& at) {
  const ProcedureScope procedure("RichTextBox1_MouseDown");
  if (button == Qt::RightButton) mnuPop1->popup(RichTextBox1->viewport()->mapToGlobal(at));
  if (SecondWindowOpen) {
    // The second window's caret follows the character position of the editor's.
    const int position = button == Qt::LeftButton ? RichTextBox1->PositionAt(at) : RichTextBox1->SelectionStart();
    RTB2->SetCaret(std::min(position, RTB2->Length()));
  }
}

void frmEditor::RTB2_MouseDown(Qt::MouseButton button, const QPoint& at) {
  if (button == Qt::RightButton) mnuPop1->popup(RTB2->viewport()->mapToGlobal(at));
}
