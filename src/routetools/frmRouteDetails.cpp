#include "routetools/RouteToolsShared.h"
#include "routetools/frmRouteDetails.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Converter.h"
#include "foundation/ElementText.h"
#include "foundation/ErrorModule.h"
#include "foundation/TypedNumber.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TextBox.h"
#include "platform/VbHelpers.h"

namespace {

constexpr const char* kWindow = "frmRouteDetails";

using cp1252::Q;
using cp1252::S8;

// One step of the load or the update: a failure is reported and the next step runs.
template <class F>
void Step(F&& action) {
  RunStep(kWindow, CurrentProcedureName, [&] {
    action();
  });
}

}  // namespace

frmRouteDetails::frmRouteDetails(const Request& request) : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmRouteDetails>() = this;
  setWindowTitle("Route Details");
  auto* outer = new QVBoxLayout(this);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label3 = new QLabel(this);
  Label3->setObjectName("Label3");
  outer->addWidget(Label2);
  outer->addWidget(Label3);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  int row = 0;
  const char* languages[] = {"English", "French", "Italian", "German", "Spanish"};
  for (int i = 0; i < 5; ++i, ++row) {
    grid->addWidget(new QLabel(QString("Route Name - %1:").arg(languages[i]), this), row, 0);
    Text1[static_cast<size_t>(i)] = new QLineEdit(this);
    Text1[static_cast<size_t>(i)]->setObjectName(QString("Text1_%1").arg(i));
    grid->addWidget(Text1[static_cast<size_t>(i)], row, 1, 1, 3);
  }
  grid->addWidget(new QLabel("Provider", this), row, 1);
  grid->addWidget(new QLabel("Product", this), row, 2);
  grid->addWidget(new QLabel("BlueprintID", this), row, 3);
  ++row;
  const char* blueprintRows[] = {"Template:", "Spring Sky:", "Summer Sky:", "Autumn Sky:",
                                 "Winter Sky:", "Weather:", "Terrain:"};
  for (int r = 0; r < 7; ++r, ++row) {
    grid->addWidget(new QLabel(blueprintRows[r], this), row, 0);
    for (int c = 0; c < 3; ++c) {
      QLineEdit*& box = Text2[static_cast<size_t>(r * 3 + c)];
      box = new QLineEdit(this);
      box->setObjectName(QString("Text2_%1").arg(r * 3 + c));
      grid->addWidget(box, row, 1 + c);
    }
  }
  grid->addWidget(new QLabel("Latitude/Longitude:", this), row, 0);
  for (int c = 0; c < 2; ++c) {
    Text3[static_cast<size_t>(c)] = new QLineEdit(this);
    Text3[static_cast<size_t>(c)]->setObjectName(QString("Text3_%1").arg(c));
    grid->addWidget(Text3[static_cast<size_t>(c)], row, 1 + c);
  }
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 2);
  grid->setColumnStretch(3, 3);
  Command2 = new QPushButton("Update Lat/Long", this);
  Command2->setObjectName("Command2");
  grid->addWidget(Command2, row, 3);
  Command1 = new QPushButton("Exit", this);
  Command1->setObjectName("Command1");
  outer->addWidget(Command1, 0, Qt::AlignRight);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  resize(900, 520);
  Form_Load(request);
}

void frmRouteDetails::GetDetail(const std::string& text, int32_t& position, const std::string& tag,
                                std::string& value) {
  const ProcedureScope procedure("GetDetail");
  // A section the file does not hold (no <Skies>, no <WeatherBlueprint>, no position)
  // leaves its boxes empty: many routes lack one, and that is no error of the file.
  if (position < 1) {
    position = 0;
    return;
  }
  const long p1 = vb::InStr(position, text, "<" + tag);
  if (p1 == 0) {
    position = 0;
    return;
  }
  const long p2 = vb::InStr(p1, text, ">");
  if (p2 == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long p3 = vb::InStr(p2, text, "</" + tag);
  if (p3 == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  value = elementtext::StoredSlice(text, static_cast<size_t>(p2), p3 - p2 - 1);
  position = static_cast<int32_t>(p3);
}

void frmRouteDetails::PutDetail(std::string& text, int32_t& position, const std::string& tag,
                                const std::string& newValue) {
  const ProcedureScope procedure("PutDetail");
  try {
    const long p1 = vb::InStr(position, text, "<" + tag);
    if (p1 == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    const long p2 = vb::InStr(p1, text, ">");
    if (p2 == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    const long p3 = vb::InStr(p2, text, "</" + tag);
    if (p3 == 0) throw RuntimeError(errnum::kInvalidProcedureCall);
    text = vb::Left(text, p2) + newValue + vb::Mid(text, p3);
    position = static_cast<int32_t>(p3);
  } catch (const RuntimeError&) {
    position = 0;
  }
}

void frmRouteDetails::Form_Load(const Request& request) {
  const ProcedureScope procedure("Form_Load");
  propertiesPath_ = paths::Join(request.routePath, "RouteProperties.xml");
  Step([&] { ReadTextFile(propertiesPath_, propertiesText_); });
  // The values are shown in the encoding the file declares (a UTF-8 file's "Línea" is not
  // shown as its bytes); the file itself is never re-encoded.
  utf8_ = TextBox::DeclaresUtf8(propertiesText_);
  Label3->setText(Q(request.routeName));
  Label2->setText(paths::Display(request.routePath));
  const std::string& text = propertiesText_;
  int32_t position = 0;
  // Reads `tag` from `position` into `box`; the box stays empty when nothing is read.
  auto read = [&](const std::string& tag, QLineEdit* box) {
    Step([&] {
      std::string value;
      GetDetail(text, position, tag, value);
      box->setText(utf8_ ? QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())) : Q(value));
    });
  };
  // The next section from where the last read ended; none after a section that was
  // missing (its boxes, and those of the sections after it, stay empty).
  auto find = [&](const std::string& tag) {
    int32_t start = 0;
    if (position < 1) return start;
    Step([&] { start = static_cast<int32_t>(vb::InStr(position, text, tag)); });
    return start;
  };
  Step([&] { position = static_cast<int32_t>(vb::InStr(1, text, "<DisplayName>")); });
  const char* languages[] = {"English", "French", "Italian", "German", "Spanish"};
  for (size_t i = 0; i < 5; ++i) read(languages[i], Text1[i]);
  const char* parts[] = {"Provider", "Product", "BlueprintID"};
  // Template: each part read from the section's start.
  int32_t start = find("<BlueprintSetID>");
  for (size_t c = 0; c < 3; ++c) {
    position = start;
    read(parts[c], Text2[c]);
  }
  // Skies: the first four references after <Skies>, in file order.
  start = find("<Skies>");
  for (size_t c = 0; c < 3; ++c) {
    position = start;
    read(parts[c], Text2[3 + c]);
  }
  for (size_t b = 6; b < 15; ++b) read(parts[b % 3], Text2[b]);
  for (const auto& [section, first] : {std::pair<const char*, size_t>{"<WeatherBlueprint>", 15},
                                      std::pair<const char*, size_t>{"<TerrainBlueprint>", 18}}) {
    start = find(section);
    for (size_t c = 0; c < 3; ++c) {
      position = start;
      read(parts[c], Text2[first + c]);
    }
  }
  start = find("<sGeoPosition>");
  geoPositionStart_ = start;
  position = start;
  read("Lat", Text3[0]);
  position = start;
  read("Long", Text3[1]);
}

void frmRouteDetails::Command2_Click() {
  const ProcedureScope procedure("Command2_Click");
  const bool present = paths::InternalPath(propertiesPath_).IsFile();
  // Without the route file or its position there is nothing to put back: writing the
  // text would only make an empty or unchanged file.
  if (!present || propertiesText_.empty() || geoPositionStart_ == 0) {
    ui::MsgBox("No <sGeoPosition> was found in\r\n" + paths::DisplayText(propertiesPath_) + "\r\nNothing has been written.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  // The simulator reads both as numbers: a latitude from -90 to 90 and a longitude from
  // -180 to 180, each one plain number; anything else is refused and nothing written.
  std::string typed[2];
  for (size_t c = 0; c < 2; ++c) {
    const double limit = c == 0 ? 90 : 180;
    const typednumber::Reading reading = typednumber::Read(S8(Text3[c]->text()), c == 0 ? "Latitude" : "Longitude", -limit, limit);
    if (!reading.Usable()) {
      ui::MsgBox(reading.refusal + "\r\n" + paths::DisplayText(propertiesPath_) + " has not been altered.",
                 ui::vbExclamation, ui::kProgramTitle);
      Text3[c]->setFocus();
      return;
    }
    typed[c] = vb::Trim(S8(Text3[c]->text()));
  }
  std::string text = propertiesText_;
  int32_t position = geoPositionStart_;
  PutDetail(text, position, "Lat", typed[0]);
  position = geoPositionStart_;
  PutDetail(text, position, "Long", typed[1]);
  // The new text goes beside the file; only once it is complete does it take the
  // file's place, the old file becoming the next free backup.
  // One message tells a failure: the user's file and why, never the work file's name.
  const std::string staged = propertiesPath_ + ".latlong";
  std::string why;
  try {
    fileops::ReplaceFileBytes(paths::InternalPath(staged).Native(), text);
  } catch (const RuntimeError& e) {
    why = RuntimeError::StandardText(e.Number());  // the reason alone: the work file is not named
  }
  if (why.empty()) why = converter::ReplaceWithBackupOrAsk(propertiesPath_, staged).problem;
  RunQuietly([&] { paths::InternalPath(staged).Remove(); });
  if (!why.empty()) {
    ui::MsgBox("The position could not be written to\r\n" + paths::DisplayText(propertiesPath_) + "\r\n" + why +
                   (why.ends_with('.') ? "" : ".") + "\r\nThe file has not been altered.",
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  propertiesText_ = text;
}

void frmRouteDetails::Command1_Click() {
  const ProcedureScope procedure("Command1_Click");
  close();
}
