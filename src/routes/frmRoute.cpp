/*
 * Turns typed and picked values into a finished route template. The constructor builds the widgets
 * from the constant tables below, and one row number indexes a table, its widgets and its
 * placeholders, so they must keep the same order. Command3_Click fills an asset row from a chosen
 * file. Command4_Click checks the entries, lets Placeholders pair the markers with the window's
 * values and Fill put them into the template text, converts the result in a work folder and only
 * then replaces the template in the product folder. A refused entry or a failed conversion leaves
 * the window open with its entries.
 */
#include "routes/frmRoute.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/TypedNumber.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/WorkFolder.h"

namespace {

const char* const kModule = "frmRoute";
constexpr char kWorkFolder[] = "RouteTemplate";

// Strings are Windows-1252 bytes outside the widgets; cp1252::ToQString is the way back into a
// box.
std::string TextOf(const QLineEdit* box) { return cp1252::FromQString(box->text()); }

// The asset rows: caption, dialog title and filter, the folder below the simulator the
// dialog starts in, and the row's three placeholders.
struct AssetRow {
  const char* caption;
  const char* title;
  const char* filter;
  // Joined to SimulatorPath, so it is relative and has no leading backslash.
  const char* folder;
  // In the order of the row's boxes: Placeholders gives the first the text of Text2, the second
  // that of Text3 and the third that of Text4.
  const char* placeholders[3];
};
constexpr char kSkies[] = "Assets\\Kuju\\RailSimulatorCore\\TimeOfDay\\";
// Row i belongs to Label2, Text2, Text3, Text4 and Command3 at index i. A further row also needs
// longer widget arrays and higher loop bounds.
const AssetRow kAssetRows[6] = {
    {"Spring Sky", "Select Spring Sky", "Spring Sky (*.bin)|*.bin", kSkies, {"ddddd", "eeeee", "fffff"}},
    {"Summer Sky", "Select Summer Sky", "Summer Sky (*.bin)|*.bin", kSkies, {"ggggg", "hhhhh", "iiiii"}},
    {"Autumn Sky", "Select Autumn Sky", "Autumn Sky (*.bin)|*.bin", kSkies, {"jjjjj", "kkkkk", "lllll"}},
    {"Winter Sky", "Select Winter Sky", "Winter Sky (*.bin)|*.bin", kSkies, {"mmmmm", "nnnnn", "ooooo"}},
    {"Weather", "Select Weather", "Weather (*.bin)|*.bin", "Assets\\Kuju\\RailSimulatorCore\\Weather\\",
     {"ppppp", "qqqqq", "rrrrr"}},
    {"Terrain", "Select Terrain", "Terrain (*.bin)|*.bin", "Assets\\Kuju\\RailSimulator\\Environment\\Terrain\\",
     {"sssss", "ttttt", "uuuuu"}},
};
const char* const kLocations[6] = {"Africa", "Asia", "Australia", "Europe", "North America", "South America"};
// Entry i is the marker for kLocations[i] and Option1[i], so both lists must be reordered
// together; the era and terrain lists pair up the same way. These markers differ from the
// five-letter ones at the fourth letter ("aaabbb" against "aaaaa"), so both never match at the
// same place.
const char* const kLocationFlags[6] = {"aaabbb", "aaaccc", "aaaddd", "aaaeee", "aaafff", "aaaggg"};
const char* const kEras[3] = {"Heritage", "Historic", "Modern"};
const char* const kEraFlags[3] = {"bbbccc", "bbbddd", "bbbeee"};
const char* const kTerrains[4] = {"Countryside", "Mountains", "Plains", "Urban"};
const char* const kTerrainFlags[4] = {"cccddd", "ccceee", "cccfff", "cccggg"};
// The other methods read these boxes by fixed index: 0 and 1 name the target folders, 2 and 3 are
// the coordinates, 4 is the template's name.
const char* const kBoxLabels[5] = {"Provider Name", "Product Name", "Longitude", "Latitude", "Route Template Name"};

std::string Flag(bool on) { return on ? "eTrue" : "eFalse"; }

}  // namespace

namespace routetemplate {

// Walks the text once and writes to a separate string, which is why inserted values stay as they
// are. With the pairs aaaaa to bbbbb and bbbbb to 1, "x=aaaaa;" copies two characters, matches at
// 2, jumps to 7 and ends as "x=bbbbb;", not "x=1;".
std::string Fill(const std::string& text, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    for (const auto& pair : pairs) {
      // An empty marker would match everywhere without moving i, and the loop would never end.
      // Near the end of the text compare sees only the shorter remainder, which cannot equal a
      // longer marker.
      if (!pair.first.empty() && text.compare(i, pair.first.size(), pair.first) == 0) {
        out += pair.second;
        i += pair.first.size();
        matched = true;
        // i has moved, so the next place must be tried from the first pair again.
        break;
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

}  // namespace routetemplate

frmRoute::frmRoute() : QWidget(nullptr) {
  // Closing the window also deletes it, so it must be created with new and its box pointers must
  // not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmRoute>() = this;
  setWindowTitle("Set up Route Template Details");
  auto* outer = new QVBoxLayout(this);
  auto* boxes = new QGridLayout;
  for (int i = 0; i < 5; ++i) {
    Label1[static_cast<size_t>(i)] = new QLabel(kBoxLabels[i], this);
    Text1[static_cast<size_t>(i)] = new QLineEdit(this);
    boxes->addWidget(Label1[static_cast<size_t>(i)], i, 0);
    boxes->addWidget(Text1[static_cast<size_t>(i)], i, 1);
  }
  outer->addLayout(boxes);
  auto* groups = new QHBoxLayout;
  Frame1 = new QGroupBox("Route Location", this);
  auto* locations = new QVBoxLayout(Frame1);
  // Qt makes radio buttons with the same parent exclude each other. Separate group boxes therefore
  // keep the choice of location and the choice of era independent.
  for (int i = 0; i < 6; ++i) locations->addWidget(Option1[static_cast<size_t>(i)] = new QRadioButton(kLocations[i], Frame1));
  Frame2 = new QGroupBox("Era", this);
  auto* eras = new QVBoxLayout(Frame2);
  for (int i = 0; i < 3; ++i) eras->addWidget(Option2[static_cast<size_t>(i)] = new QRadioButton(kEras[i], Frame2));
  Frame3 = new QGroupBox("Terrain", this);
  auto* terrains = new QVBoxLayout(Frame3);
  for (int i = 0; i < 4; ++i) terrains->addWidget(Check1[static_cast<size_t>(i)] = new QCheckBox(kTerrains[i], Frame3));
  // With one button of each set checked from the start, and a click unable to clear it without
  // choosing another, each set always gives exactly one eTrue. Command4_Click relies on that and
  // does not test them.
  Option1[3]->setChecked(true);  // Europe
  Option2[2]->setChecked(true);  // Modern
  for (QGroupBox* g : {Frame1, Frame2, Frame3}) groups->addWidget(g);
  outer->addLayout(groups);
  auto* assets = new QGridLayout;
  for (int i = 0; i < 6; ++i) {
    const auto r = static_cast<size_t>(i);
    Label2[r] = new QLabel(kAssetRows[i].caption, this);
    Text2[r] = new QLineEdit(this);
    Text3[r] = new QLineEdit(this);
    Text4[r] = new QLineEdit(this);
    Command3[r] = new QPushButton("....", this);
    assets->addWidget(Label2[r], i, 0);
    assets->addWidget(Text2[r], i, 1);
    assets->addWidget(Text3[r], i, 2);
    assets->addWidget(Text4[r], i, 3);
    assets->addWidget(Command3[r], i, 4);
    assets->setColumnStretch(3, 2);
    // i is captured by value, so each button keeps its own row number after the loop has ended.
    connect(Command3[r], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
  }
  outer->addLayout(assets);
  auto* buttons = new QHBoxLayout;
  Command4 = new QPushButton("Build Template", this);
  Command2 = new QPushButton("Abandon", this);
  buttons->addStretch();
  buttons->addWidget(Command4);
  buttons->addWidget(Command2);
  outer->addLayout(buttons);
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  resize(820, 560);
  // Must come last: Form_Load hands the widgets made above to SetCaptions.
  Form_Load();
}

void frmRoute::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kModule, [&] {
    // Widgets not listed here, such as Frame2, Frame3 and the radio buttons, keep the text the
    // constructor gave them.
    SetCaptions({{this, 230}, {Label1[0], 96}, {Label1[1], 97}, {Label1[2], 112}, {Label1[3], 113},
                 {Label1[4], 252}, {Label2[0], 231}, {Label2[1], 232}, {Label2[2], 233}, {Label2[3], 234},
                 {Label2[4], 235}, {Label2[5], 236}, {Frame1, 237}, {Command4, 239}, {Command2, 241}});
  });
}

// ---- the asset picker ----------------------------------------------------------------------

void frmRoute::Command3_Click(int index) {
  // index is the row number from 0 to 5 bound to the button; it indexes the table and the box
  // arrays directly, so it must stay in that range.
  const ProcedureScope procedure("Command3_Click");
  const AssetRow& row = kAssetRows[index];
  const auto r = static_cast<size_t>(index);
  const std::string chosen =
      ui::OpenFileDialog(row.title, row.filter, paths::Join(SimulatorPath, row.folder), "");
  if (chosen.empty()) return;  // cancelled: the row keeps its values
  // The last match counts, so with D:\Assets\Sim\Assets\Kuju the cut is made at the second Assets.
  // Letter case counts too.
  const size_t assets = chosen.rfind("\\Assets");
  if (assets == std::string::npos) {
    ui::MsgBox(paths::DisplayText(chosen) + "\r\ndoes not lie in an Assets folder, so it names no provider and product.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // Provider, product and the blueprint's path inside the product, each cut on its own:
  // a cut that cannot be made is reported and leaves its box as it was.
  const std::string rest = assets + 8 <= chosen.size() ? chosen.substr(assets + 8) : std::string();
  // Example: "Kuju\RailSimulator\Terrain\a.bin" gives first 4 and second 18. The provider is the 4
  // characters before first, and the product is the 18 - 4 - 1 = 13 characters from position 5.
  const size_t first = rest.find('\\');
  const size_t second = first == std::string::npos ? std::string::npos : rest.find('\\', first + 1);
  RunStep(kModule, [&] {
    if (first == std::string::npos) throw RuntimeError(errnum::kInvalidProcedureCall);
    Text2[r]->setText(cp1252::ToQString(rest.substr(0, first)));
  });
  RunStep(kModule, [&] {
    if (second == std::string::npos) throw RuntimeError(errnum::kInvalidProcedureCall);
    Text3[r]->setText(cp1252::ToQString(rest.substr(first + 1, second - first - 1)));
  });
  RunStep(kModule, [&] {
    // The path must have at least three characters, or the subtraction of 3 below would wrap round
    // to a huge length.
    if (second == std::string::npos || rest.size() - second - 1 < 3) throw RuntimeError(errnum::kInvalidProcedureCall);
    const std::string path = rest.substr(second + 1);
    // The template names a blueprint by its .xml path while the file on disk is a .bin:
    // "Terrain\a.bin" becomes "Terrain\a.xml".
    Text4[r]->setText(cp1252::ToQString(path.substr(0, path.size() - 3) + "xml"));
  });
}

// ---- the build -------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> frmRoute::Placeholders() const {
  // The provider and product in Text1[0] and Text1[1] are not put into the text; they only decide
  // where the template goes. No marker is the beginning of another, so the order of the pairs does
  // not change the result.
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"aaaaa", TextOf(Text1[4])}, {"bbbbb", TextOf(Text1[2])}, {"ccccc", TextOf(Text1[3])}};
  for (size_t i = 0; i < 6; ++i) {
    pairs.emplace_back(kAssetRows[i].placeholders[0], TextOf(Text2[i]));
    pairs.emplace_back(kAssetRows[i].placeholders[1], TextOf(Text3[i]));
    pairs.emplace_back(kAssetRows[i].placeholders[2], TextOf(Text4[i]));
  }
  // Unchosen options are listed too: their markers must become eFalse instead of staying in the
  // text.
  for (size_t i = 0; i < 6; ++i) pairs.emplace_back(kLocationFlags[i], Flag(Option1[i]->isChecked()));
  for (size_t i = 0; i < 3; ++i) pairs.emplace_back(kEraFlags[i], Flag(Option2[i]->isChecked()));
  for (size_t i = 0; i < 4; ++i) pairs.emplace_back(kTerrainFlags[i], Flag(Check1[i]->isChecked()));
  return pairs;
}

void frmRoute::Command4_Click() {
  // All entry checks come before the first write to disk, so a refused entry changes no folder or
  // file.
  const ProcedureScope procedure("Command4_Click");
  // Stops at the first empty box, so one message appears however many are empty.
  for (QLineEdit* box : {Text1[0], Text1[1], Text1[2], Text1[3], Text1[4], Text2[0], Text2[1], Text2[2], Text2[3],
                         Text2[4], Text2[5]}) {
    if (box->text().isEmpty()) {
      ui::MsgBox("You have not entered details in all the boxes, please complete\r\nentries and try again.",
                 ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
      return;
    }
  }
  // The simulator places the route by them: a longitude from -180 to 180, a latitude from
  // -90 to 90, each one plain number.
  for (const auto& [box, limit] : {std::pair<size_t, double>{2, 180}, {3, 90}}) {
    // The reading serves only as a test; Placeholders later puts in the text as it was typed.
    const typednumber::Reading typed =
        typednumber::Read(TextOf(Text1[box]), cp1252::FromQString(Label1[box]->text()), -limit, limit);
    if (!typed.Usable()) {
      ui::MsgBox(typed.refusal + "\r\nPlease change it and try again.", ui::vbExclamation + ui::vbOKOnly,
                 ui::kProgramTitle);
      return;
    }
  }
  const std::string provider = TextOf(Text1[0]), product = TextOf(Text1[1]), name = TextOf(Text1[4]);
  // They become folder and file names.
  for (const auto& [what, value] : {std::pair<const char*, std::string>{"template name", name},
                                    {"provider name", provider}, {"product name", product}}) {
    // The values are joined into paths below, where one holding a separator would lead to a
    // different folder.
    if (!paths::IsPlainName(value)) {
      ui::MsgBox("The " + std::string(what) + " \"" + value +
                     "\" cannot be a folder or file name.\r\nPlease change it and try again.",
                 ui::vbExclamation + ui::vbOKOnly, ui::kProgramTitle);
      return;
    }
  }
  std::string templateText;
  // Read before any folder is made, so an unreadable template text leaves the product folder as it
  // was.
  if (!RunStep(kModule, [&] { ReadTextFile(paths::ProgramFile("Templates\\AdvRoute15.txt"), templateText); })) return;
  // Values go in without XML escaping, which is why the conversion message below mentions
  // characters such as & and <.
  const std::string filled = routetemplate::Fill(templateText, Placeholders());

  const std::string productFolder = (paths::InternalPath(SimulatorPath) / "Assets" / provider / product).Text();
  const std::string templateFolder = paths::Join(productFolder, "TemplateRoutes");
  MakeFolderPath(templateFolder);
  // Only created here; the build puts nothing into it.
  MakeFolderPath(paths::Join(productFolder, "RouteMarkers"));

  // Writing and converting happen here, away from the product folder, so a failed conversion
  // leaves an existing template of that name untouched.
  const std::string work = workfolder::Ensure(kWorkFolder);
  const std::string xml = paths::Join(work, name + ".xml"), bin = paths::Join(work, name + ".bin");
  converter::Result converted;
  {
    // Ends with this block, before any of the messages below opens.
    ui::BusyScope busy;
    bool written = false;
    const std::string problem = WriteTextFileProblem(xml, filled, written);
    // A failed write is wrapped in a Result so that it reaches the same message as a failed
    // conversion; ToBin runs only on a file that was written.
    converted = written ? converter::ToBin(xml, bin) : converter::Result{.problem = problem};
  }
  if (!converted) {
    ui::MsgBox("Serz.exe could not convert file " + name + ".xml\r\nThe route template was not built; check the "
                   "boxes for characters such as & or <.\r\n" + converted.Details(),
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // A template of that name is replaced without a backup, but only by the verified file.
  const converter::ReplaceResult placed = converter::ReplaceWithoutBackup(paths::Join(templateFolder, name + ".bin"), bin);
  if (!placed) {
    ui::MsgBox("The route template could not be placed in " + paths::DisplayText(templateFolder) + ":\r\n" +
                   placed.problem,
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  ui::MsgBox("Your new route template has been placed in your TemplateRoutes folder\r\n\\Assets\\" + provider + "\\" +
                 product + "\\TemplateRoutes\\\r\nRun TrainSimulator 2019, select your template and Create your new route.",
             ui::vbInformation, ui::kProgramTitle);
  // Reached only after the template is in place; the earlier returns keep the window open for
  // another try.
  close();
}

void frmRoute::Command2_Click() {
  // Nothing needs undoing here, since only Command4_Click writes to disk.
  const ProcedureScope procedure("Command2_Click");
  close();
}
