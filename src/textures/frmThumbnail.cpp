/*
 * Builds the window that turns a DDS picture into a route thumbnail and, on "Process", puts a
 * converted texture and a metadata binary into the PreLoad folder. The constructor lays out the
 * controls and ends with Form_Load, which fills in the guide text and the folder. Command1_Click
 * does the work in order: check the input, read templates and picture, build the texture XML and
 * the metadata text, convert both on a worker, then place the results. The PreLoad folder comes
 * from shared state, and its files are replaced only after both conversions succeeded.
 */
#include "textures/frmThumbnail.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>

#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/RandomId.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/PlainName.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "platform/WindowExit.h"
#include "textures/TextureCommands.h"
#include "textures/TextureDds.h"

namespace {

// Passed to RunStep with each step that can fail.
constexpr const char* kWindow = "frmThumbnail";
// The metadata's work files (the picture's own stay in the texture tools' folder).
constexpr const char* kWorkFolder = "Thumbnail";

using cp1252::S8;

void Tell(const std::string& text, int icon) { ui::MsgBox(text, icon + ui::vbOKOnly, ui::kProgramTitle); }

// Every occurrence of `what` (any letter case) replaced by `with`.
std::string ReplacedNoCase(const std::string& text, const std::string& what, const std::string& with) {
  return vb::Replace(text, what, with, vb::Compare::Text);
}

// Used for the texture only; a failed metadata conversion has its own message, which names the XML
// file.
constexpr const char* kConverterFailed =
    "Serz.exe was unable to convert your new texture to\r\na .TgPcDx file - Sorry but this is out of my control.";

// What "Process" made on its worker: the texture and metadata binaries, or why not.
struct Made {
  std::string problem;
  converter::Result texture;
  // Left default-constructed when the texture fails, because the worker returns early;
  // Command1_Click therefore tests texture first.
  converter::Result metadata;
};

}  // namespace

frmThumbnail::frmThumbnail() : QWidget(nullptr) {
  setObjectName("frmThumbnail");
  setWindowTitle("Add a route-picture thumbnail to TS2018");
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel(this);
  grid->addWidget(Label1, 0, 0, 1, 2);
  const char* labels[] = {"DDS Thumbnail name", "PreLoad folder"};
  for (int i = 0; i < 2; ++i) {
    Text1[i] = new QLineEdit(this);
    Text1[i]->setObjectName(QString("Text1_%1").arg(i));
    grid->addWidget(new QLabel(labels[i], this), 1 + i, 0);
    grid->addWidget(Text1[i], 1 + i, 1);
  }
  Text2 = new QLineEdit(this);
  Text2->setObjectName("Text2");
  grid->addWidget(new QLabel("MetaData file name (no spaces or suffix)          e.g. BordersMetadata", this), 3, 0);
  grid->addWidget(Text2, 3, 1);

  auto* places = new QGroupBox("Select Route Location", this);
  auto* placesLayout = new QVBoxLayout(places);
  auto* placeGroup = new QButtonGroup(this);
  // The order is tied to the placeholder list in MetadataText: index 3, Europe, answers "fff".
  // Reordering one list without the other would flag the wrong continent.
  const char* locations[] = {"Africa", "Asia", "Australia", "Europe", "North America", "South America"};
  for (int i = 0; i < 6; ++i) {
    Option1[i] = new QRadioButton(locations[i], places);
    placeGroup->addButton(Option1[i]);
    placesLayout->addWidget(Option1[i]);
  }
  Option1[3]->setChecked(true);
  auto* eras = new QGroupBox("Route Era", this);
  auto* erasLayout = new QVBoxLayout(eras);
  auto* eraGroup = new QButtonGroup(this);
  // Same tie as the locations: index 0, Modern, answers "iii" in MetadataText.
  const char* eraNames[] = {"Modern", "Historic", "Heritage"};
  for (int i = 0; i < 3; ++i) {
    Option2[i] = new QRadioButton(eraNames[i], eras);
    eraGroup->addButton(Option2[i]);
    erasLayout->addWidget(Option2[i]);
  }
  Option2[0]->setChecked(true);
  grid->addWidget(places, 4, 0);
  grid->addWidget(eras, 4, 1, Qt::AlignTop);

  Command1 = new QPushButton("Process", this);
  Command2 = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  grid->addLayout(buttons, 5, 0, 1, 2);
  // The window closes only after a complete run; after a refusal or failure it stays open with the
  // entries kept, so the user can correct them and try again.
  connect(Command1, &QPushButton::clicked, this, [this] {
    if (Command1_Click()) close();
  });
  ui::ClosesItsWindow(Command2);
  resize(620, 480);
  // Must come after the controls are built, since it writes to Label1 and Text1[1].
  Form_Load();
}

frmThumbnail::~frmThumbnail() = default;

void frmThumbnail::Form_Load() {
  Label1->setText(
      "To add a thumbnail to your route:-\r\n\r\n"
      "1. You must make a thumbnail picture for your route 256*128 pixels\r\n"
      "2. Save the picture to .dds format using PSP or Adobe Photoshop etc\r\n"
      "3. Picture must be in DXT1 ARGB format with 6 mipmaps\r\n"
      "4. Save the picture in the folder Veldane\\TempDDS and enter name below\r\n"
      "5. Select the various options below (Only for TS2014 or 15 with old menu.)\r\n"
      "6. When done, click the 'Process' button.");
  // The box feeds only the asset path in MetadataText. The files themselves go by PreloadFolder,
  // so editing the box does not move them.
  Text1[1]->setText(PreloadFolder.empty() ? QString() : paths::Display(PreloadFolder));
  if (PreloadFolder.empty())
    Tell("You don't appear to have set up a Preload Folder and\r\nselected it from the Options Menu.",
         ui::vbExclamation);
}

void frmThumbnail::Command2_Click() { close(); }

// Fills the template by replacing runs of letters with values. Matching ignores case and word
// limits, so a run such as "ccc" must not occur in the template except as a placeholder.
std::string frmThumbnail::MetadataText(const std::string& templateText) const {
  std::string text = ReplacedNoCase(templateText, "aaaaaa", NewRandomIdentifier(RandomIdForm::NineDigits));
  text = ReplacedNoCase(text, "bbbbbb", "");
  const char* places[] = {"ccc", "ddd", "eee", "fff", "ggg", "hhh"};
  // One location is checked at a time, so with Europe chosen "fff" becomes "eTrue" and the other
  // five become "eFalse".
  for (int i = 0; i < 6; ++i) text = ReplacedNoCase(text, places[i], Option1[i]->isChecked() ? "eTrue" : "eFalse");
  const char* eras[] = {"iii", "jjj", "kkk"};
  for (int i = 0; i < 3; ++i) text = ReplacedNoCase(text, eras[i], Option2[i]->isChecked() ? "eTrue" : "eFalse");
  // The thumbnail's place in the asset tree: the PreLoad folder after its "Assets\",
  // "\[00]" and the name as typed, without a final ".dds".
  const std::string folder = paths::FromDisplayText(S8(Text1[1]->text()));
  // Positions count from 1, and 7 skips "Assets" plus its separator. For "D:\Assets\Me\PreLoad"
  // the match is at 4, Mid starts at 11 and gives "Me\PreLoad"; with "Thumb.dds" typed, the result
  // is "Me\PreLoad\[00]Thumb" once the suffix is cut.
  const long assets = vb::InStr(1, folder, "Assets", vb::Compare::Text);
  std::string asset = vb::Mid(folder, assets + 7) + "\\[00]" + S8(Text1[0]->text());
  // The length test comes first because size() - 4 would wrap round on a shorter string.
  if (asset.size() >= 4 && cp1252::EqualsNoCase(std::string_view(asset).substr(asset.size() - 4), ".dds"))
    asset.resize(asset.size() - 4);
  // Filled in after the three-letter placeholders, so a folder name containing "ccc" or "eee" is
  // not altered by those replacements.
  text = ReplacedNoCase(text, "llllll", asset);
  text = ReplacedNoCase(text, "mmmmmm", "");
  ReplaceApos(text);
  return text;
}

// Returns true only when both files are in the PreLoad folder. Each earlier exit returns false,
// and the checks and reads come before the first write.
bool frmThumbnail::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  const std::string typed = S8(Text1[0]->text());
  if (typed.empty()) {
    Tell("Please enter the name of your DDS picture", ui::vbExclamation);
    return false;
  }
  // Cuts at the first dot: "Thumb.dds" gives "Thumb". Without a dot, find returns npos and the
  // whole text is kept.
  const std::string name = typed.substr(0, typed.find('.'));
  const std::string meta = S8(Text2->text());
  // Both names are joined to folder paths below, so a folder part in one would send the files
  // elsewhere.
  for (const std::string& n : {name, meta})
    if (!paths::IsPlainName(n)) {
      Tell("\"" + n + "\" cannot be the name of a file: use letters, digits and plain signs, with no folder in it.",
           ui::vbExclamation);
      return false;
    }
  if (PreloadFolder.empty() || !paths::InternalPath(PreloadFolder).IsFolder()) {
    Tell("You don't appear to have set up a Preload Folder and\r\nselected it from the Options Menu.",
         ui::vbExclamation);
    return false;
  }
  const std::string templates = paths::ProgramFile("Templates");
  const std::string tempDds = textures::TempDdsFolder();
  const std::string tempFiles = workfolder::Path(kWorkFolder);
  // Ends in a dot so that each work file is made by adding just its extension: "dds", "dat",
  // "xml", "bin" or "TgPcDx".
  const std::string work = paths::Join(tempDds, name + ".");
  const std::string metaWork = paths::Join(tempFiles, meta + ".");
  const std::string target = paths::Join(PreloadFolder, name + ".tgpcdx");

  std::optional<std::string> headerTemplate = fileops::ReadFileBytes(paths::Join(templates, "ThumbTemplate.dat"));
  std::optional<std::string> metaTemplate = fileops::ReadFileBytes(paths::Join(templates, "MetaData.txt"));
  if (!headerTemplate || !metaTemplate) {
    // When both templates are missing, the message names ThumbTemplate.dat.
    Tell("The template " + paths::DisplayText(paths::Join(templates, headerTemplate ? "MetaData.txt" : "ThumbTemplate.dat")) +
             " is missing.\r\nNothing was written.",
         ui::vbExclamation);
    return false;
  }
  std::optional<std::string> dds = fileops::ReadFileBytes(work + "dds");
  if (!dds) {
    Tell("There is no picture " + paths::DisplayText(work + "dds") + ".\r\nSave it there and try again.",
         ui::vbExclamation);
    return false;
  }

  // The header file: the template with the thumbnail's name and its texture's path.
  std::string headerText = ReplacedNoCase(*headerTemplate, "aaaaaa", name);
  headerText = ReplacedNoCase(headerText, "bbbbbb", target);
  std::string problem;
  std::optional<textures::DdsHeader> header;
  // The header goes through the disk: the filled template is written, then read back and parsed.
  // If the file cannot be read back, header stays empty and problem has no text, which the message
  // below allows for.
  const bool written = RunStep(kWindow, [&] {
    fileops::MakeFolder(tempDds);
    fileops::ReplaceFileBytes(paths::ToNative(work + "dat"), headerText);
    const std::optional<std::string> back = fileops::ReadFileBytes(work + "dat");
    if (back) header = textures::ReadHeaderFile(*back, problem);
  });
  if (!written) return false;
  if (!header) {
    Tell("The header file " + paths::DisplayText(work + "dat") + " cannot be read" +
             (problem.empty() ? std::string() : ": " + problem) + ".\r\nNothing was written.",
         ui::vbExclamation);
    return false;
  }
  std::optional<std::string> xml = textures::TextureXmlFromDds(*header, *dds, problem);
  if (!xml) {
    Tell(problem, ui::vbExclamation);
    return false;
  }
  // Built here, before the worker starts, because it reads widgets, and Qt allows that only on the
  // GUI thread.
  const std::string metadata = MetadataText(*metaTemplate);

  // Read once, so both conversions use the same converter even though they run on the worker.
  const converter::Kind kind = converter::CurrentKind();
  Made made;
  {
    // The enclosing block ends the busy state before any of the result messages below is shown.
    ui::BusyScope busy;
    const bool ran = RunStep(kWindow, [&] {
      made = work::Run(busy, [&](const work::StopFlag&) {
        Made m;
        fileops::ReplaceFileBytes(paths::ToNative(work + "xml"), *xml);
        m.texture = converter::ToBinWith(kind, work + "xml", work + "bin");
        // Without a texture the metadata is of no use, so its work files are not written.
        if (!m.texture) return m;
        workfolder::Ensure(kWorkFolder);
        fileops::ReplaceFileBytes(paths::ToNative(metaWork + "xml"), metadata);
        m.metadata = converter::ToBinWith(kind, metaWork + "xml", metaWork + "bin");
        return m;
      });
    });
    // A step that did not run to its end leaves made unfilled, so its results must not be looked
    // at.
    if (!ran) return false;
  }
  if (!made.texture) {
    Tell(std::string(kConverterFailed) + "\r\n\r\n" + made.texture.Details(), ui::vbCritical);
    return false;
  }
  if (!made.metadata) {
    Tell("Serz.exe was unable to convert the metadata file " + paths::DisplayText(metaWork + "xml") +
             ".\r\nNothing was written to your PreLoad folder.\r\n\r\n" + made.metadata.Details(),
         ui::vbCritical);
    return false;
  }

  // Both converted: the texture keeps its converted copy in TempDDS, then both go into
  // the PreLoad folder.
  converter::ReplaceResult texturePut, metadataPut;
  const bool placed = RunStep(kWindow, [&] {
    // Clears the copy left by an earlier run with the same name, so that the rename finds its
    // target free.
    fileops::DeleteFile(work + "TgPcDx");
    fileops::RenameFile(work + "bin", work + "TgPcDx");
    // The destination is the path read back from the header file, which the template received as
    // target. The metadata follows only if the texture was put in place.
    texturePut = converter::ReplaceWithoutBackup(paths::FromDisplayText(header->texturePath), work + "TgPcDx");
    if (texturePut.replaced)
      metadataPut = converter::ReplaceWithoutBackup(paths::Join(PreloadFolder, meta + ".bin"), metaWork + "bin");
  });
  if (!placed) return false;
  // If the texture was refused, metadataPut was never filled, so the message takes its reason from
  // texturePut.
  if (!texturePut.replaced || !metadataPut.replaced) {
    Tell("The new files could not be put into your PreLoad folder (" +
             (texturePut.replaced ? metadataPut.problem : texturePut.problem) + ").",
         ui::vbCritical);
    return false;
  }
  Tell("Your new thumbnail and metadata files have been written\r\nto your PreLoad folder.", ui::vbInformation);
  return true;
}
