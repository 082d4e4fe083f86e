// The route window's commands that change a route's own files or check them through the
// converter: raising or lowering all track, one speed limit for all track, the check of
// the selected scenarios' properties, the route template's browse filtering, the
// terrain texture clearer and the description page. Every change goes through the
// converter and the replace-with-backup helper: a file is only replaced by a verified
// new one, and its former version is kept as a backup.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "foundation/ConvertWhileBusy.h"
#include "foundation/Converter.h"
#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/TypedNumber.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/InternalPath.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "resultgrid/frmListRS.h"
#include "routetools/frmMix.h"
#include "routetools/RouteText.h"
#include "routetools/RouteToolsShared.h"
#include "routetools/RouteTrackTools.h"
#include "routetools/RouteWindow.h"
#include "routetools/RouteWork.h"
#include "routetools/frmBrowse.h"
#include "routetools/frmDesc.h"
#include "shell/MainEditor.h"


namespace {

constexpr const char* kWindow = "frmDelRoute";

std::string TempFile(const std::string& name) { return paths::Join(workfolder::Path(kTrackWorkFolder), name); }

void Tell(const std::string& text, int style) { ui::MsgBox(text, style, ui::kProgramTitle); }

// The size of a file, or -1 when there is none.
long long FileSize(const std::string& path) { return paths::InternalPath(path).Size(); }

// The track file through the converter and back with `edit` applied to its XML, then in
// place with a backup. Any failing step leaves the route's file as it was and says why.
// Runs under the command's busy guard; the two conversions run off the window's thread,
// and so do the reading of the XML and an edit that needs no widget (`editOffThread`).
bool EditTrackFile(const std::string& tracks, const std::function<bool(std::string&)>& edit,
                   bool editOffThread = false) {
  const std::string xml = TempFile("Tracks.xml");
  const std::string bin = TempFile("Tracks.bin");
  workfolder::Ensure(kTrackWorkFolder);
  const converter::Result toXml = converter::ToXmlWhileBusy(tracks, xml);
  if (!toXml) {
    Tell("The track file\r\n" + paths::DisplayText(tracks) + "\r\ncould not be converted; it was left as it was.\r\n" + toXml.Details(),
         ui::vbExclamation);
    return false;
  }
  struct Edited {
    bool ok = false;
    std::string text;
  };
  Edited edited = work::OffThread([&](const work::StopFlag&) {
    Edited e;
    ReadTextFile(xml, e.text);
    e.ok = !editOffThread || edit(e.text);
    return e;
  });
  std::string text = std::move(edited.text);
  if (!edited.ok || (!editOffThread && !edit(text))) return false;
  if (!WriteTextFile(xml, text)) return false;
  const converter::Result toBin = converter::ToBinWhileBusy(xml, bin, toXml.kept);
  if (!toBin) {
    Tell("The changed track file could not be converted back; \r\n" + paths::DisplayText(tracks) + "\r\nwas left as it was.\r\n" +
             toBin.Details(),
         ui::vbExclamation);
    return false;
  }
  if (const converter::ReplaceResult placed = converter::ReplaceWithBackupOrAsk(tracks, bin); !placed) {
    Tell("The track file\r\n" + paths::DisplayText(tracks) + "\r\ncould not be replaced; it was left as it was.\r\n" +
             placed.problem,
         ui::vbExclamation);
    return false;
  }
  return true;
}

// The blueprint path of a template reference, or empty when it names none or would lead
// out of the simulator's Assets folder (by its text or through a link).
std::string TemplateBlueprint(const std::string& provider, const std::string& product, const std::string& id) {
  if (provider.empty() || product.empty() || id.size() <= 3) return "";
  const std::string relative = provider + "\\" + product + "\\" + id.substr(0, id.size() - 3) + "bin";
  for (const std::string& part : {provider, product}) {
    if (part.find('\\') != std::string::npos || part.find('/') != std::string::npos) return "";
  }
  std::string segment;
  for (char c : relative + "\\") {
    if (c == '\\' || c == '/') {
      if (segment == ".." || segment == "." || segment.find(':') != std::string::npos) return "";
      segment.clear();
    } else {
      segment += c;
    }
  }
  // Nor through a link in the tree that leads out of it.
  const paths::InternalPath assets = paths::InternalPath(SimulatorPath) / "Assets";
  const std::string path = (assets / relative).Text();
  return paths::ResolvesInside(path, assets.Text()) ? path : "";
}

}  // namespace

void RouteWindow::AttachTrackTools() {
  struct Entry {
    int number;
    void (RouteWindow::*handler)();
  };
  for (const Entry& e : {Entry{7, &RouteWindow::Command7_Click}, Entry{18, &RouteWindow::Command18_Click},
                         Entry{24, &RouteWindow::Command24_Click}, Entry{25, &RouteWindow::Command25_Click}}) {
    QPushButton* button = c_.Command[static_cast<size_t>(e.number)];
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, c_.window, [this, h = e.handler] { (this->*h)(); });
  }
  c_.Command[20]->setEnabled(true);
  QObject::connect(c_.Command[20], &QPushButton::clicked, c_.window, [this] { Command20_Click(); });
  // The description button has a command now, so it is shown; the speed-limit button
  // stays hidden.
  if (!PackageRoute()) c_.Command[24]->show();
  c_.mnuTex->setEnabled(true);
  QObject::connect(c_.mnuTex, &QAction::triggered, c_.window, [this] { mnuTex_Click(); });
}

// ---- raise or lower track ------------------------------------------------------------------

void RouteWindow::Command7_Click() {
  RunCommand([this] {
    const ProcedureScope procedure("Command7_Click");
    const std::optional<Route> route = SelectedRoute();
    if (!route) return;
    ui::BusyScope busy = HoldInput();
    RunStep(kWindow, [&] {
      if (ui::MsgBox("This option will raise or lower ALL the track in a route by a selected amount.\r\n"
                     "It is intended for use where the track type has been changed using Veldane\r\n"
                     "and the new track is sunken into the terrain or floating above it.",
                     ui::vbOKCancel + ui::vbInformation, ui::kProgramTitle) == ui::vbCancel)
        return;
      c_.el->show();
      // A work folder that cannot be emptied is reported and the command ends.
      if (!RunStep(kWindow, "VBDeleteFolder", [&] { routework::FreshWorkFolderWhileBusy(kTrackWorkFolder); })) return;
      const std::string trackText =
          ui::InputBox("Enter amount to raise or lower track by in metres e.g. -0.2000 will lower by 20cm",
                       "Track adjustment", "0.0000");
      if (trackText.empty()) return;
      // An amount that is no number ("0,5", which would read as 0, "1,5" as 1, a word) is
      // refused as soon as it is typed, before the next question.
      const auto amount = [](const std::string& typed, const char* box, float& value) {
        const typednumber::Reading reading = typednumber::ReadSingle(typed, box);
        if (!reading.Usable())
          Tell(reading.refusal + "\r\nTracks.bin was left as it was (write decimals with a point, e.g. -0.2000).",
               ui::vbExclamation);
        value = static_cast<float>(reading.value);
        return reading.Usable();
      };
      float trackAmount = 0;
      if (!amount(trackText, "Track adjustment", trackAmount)) return;
      bool objects = false;
      float objectAmount = 0;
      std::string objectText;
      if (ui::MsgBox("Do you also wish to adjust track-side objects such as\r\nSwitch Stands?",
                     ui::vbYesNo + ui::vbQuestion, ui::kProgramTitle) == ui::vbYes) {
        objectText = ui::InputBox(
            "Enter amount to raise or lower trackside objects in metres e.g. -0.2000 will lower by 20cm",
            "Trackside object adjustment", "0.0000");
        // An empty answer counts as 0.
        if (!objectText.empty() && !amount(objectText, "Trackside object adjustment", objectAmount)) return;
        objects = true;
      }
      // Amounts that read as 0 ("0.0000", "-0,2", a word) change nothing: no file is
      // rewritten and no backup made, and the user learns why.
      if (trackAmount == 0 && objectAmount == 0) {
        std::string read = "\"" + trackText + "\"";
        if (objects) read += " and \"" + objectText + "\"";
        Tell(read + (objects ? " read" : " reads") + " as 0 metres: there is nothing to raise or lower.\r\n" +
                 "Tracks.bin was left as it was (write decimals with a point, e.g. -0.2000).",
             ui::vbInformation);
        return;
      }
      // Pure text work over the whole track file: off the window's thread.
      const bool done = EditTrackFile(
          paths::Join(route->path, "Networks\\Tracks.bin"),
          [&](std::string& text) {
            text = routetrack::RaiseTrack(text, trackAmount, objects, objectAmount).text;
            return true;
          },
          true);
      if (done) {
        c_.el->SetPercent(100);
        c_.el->SetCaption("100 %");
      }
    });
  });
}

// ---- track speed limits -----------------------------------------------------------------------

std::string RouteWindow::Command20_Click() {
  std::string tracks;
  RunCommand([this, &tracks] {
    const std::optional<Route> route = SelectedRoute();
    if (!route) return;
    std::optional<ui::BusyScope> busy;
    busy.emplace(HoldOptions());
    tracks = paths::Join(route->path, "Networks\\Tracks.bin");
    bool done = false;
    RunStep(kWindow, "Command20_Click", [&] {
      done = EditTrackFile(tracks, [&busy](std::string& text) {
        const std::string typed = vb::Trim(ui::InputBox("Enter Speed Limit"));
        if (typed.empty()) return false;
        if (!routetrack::IsPlainNumber(typed)) {
          busy.reset();  // the message is the command's end, not part of its wait
          Tell("\"" + typed + "\" is not a number; the speed limits were left as they were.", ui::vbExclamation);
          return false;
        }
        text = routetrack::SetSpeedLimits(text, typed).text;
        return true;
      });
    });
    busy.reset();
    if (done) Tell("Your Tracks.bin file has been altered as requested.", ui::vbInformation);
  });
  return tracks;
}

// ---- ScenarioProperties check -------------------------------------------------------------------

void RouteWindow::Command18_Click() {
  RunCommand([this] {
    const ProcedureScope procedure("Command18_Click");
    frmDelRouteState& st = state_;
    FlexGrid* grid = c_.List3;
    const long rows = grid->Rows();
    bool any = false;
    for (long i = 0; i < rows && !any; ++i) any = grid->IsSelected(i);
    if (!any) {
      TellNothingSelected();
      return;
    }
    const ui::BusyScope busy = HoldInput();
    bool formatError = false;
    st.WorkStem = TempFile("ScenarioProperties.");
    workfolder::Ensure(kTrackWorkFolder);
    for (long i = 0; i < rows; ++i) {
      if (!grid->IsSelected(i)) continue;
      RunStep(kWindow, [&] {
        grid->SetIsSelected(i, false);
        grid->SetRow(i);
        grid->SetCol(1);
        const std::string path =
            (paths::InternalPath(st.ScenariosFolderPath) / grid->TextMatrix(i, 1) / "ScenarioProperties.xml").Text();
        if (!FileExists(path)) {
          Tell(paths::DisplayText(path) + "\r\nis missing.", ui::vbCritical);
          return;  // on to the next row: nothing of an earlier row's working files is checked for it
        }
        // The converter reads a fresh copy; the output of an earlier row is deleted first.
        RunQuietly([&] { paths::InternalPath(st.WorkStem + "bin").Remove(); });
        if (!RunQuietly([&] { paths::InternalPath(path).CopyTo(st.WorkStem + "xml"); }))
          throw RuntimeError(errnum::kPathFileAccess);
        // Read and laid out again on a worker while the window stays painted.
        converter::ToXmlWhileBusy(st.WorkStem + "xml", st.WorkStem + "bin");
        if (FileSize(st.WorkStem + "bin") < 1000) {
          Tell(converter::FormatErrorText(path), ui::vbExclamation);
          formatError = true;
        }
      });
    }
    if (formatError)
      Tell("All selected ScenarioProperties.xml checked - at least one had a format error.", ui::vbExclamation);
    else
      Tell("All selected ScenarioProperties.xml checked - all formats OK.", ui::vbInformation);
    mainEditor::DropHandedFile();
  });
}

// ---- route template check --------------------------------------------------------------------------

void RouteWindow::Command25_Click() {
  RunCommand([this] {
    const std::optional<Route> route = SelectedRoute();
    if (!route) return;
    RoutePath = route->path;
    const std::string routeFile = paths::Join(RoutePath, "RouteProperties.xml");
    if (!FileExists(routeFile)) {
      Tell("There is no RouteProperties.xml file for this route\r\ntherefore the route is invalid and can't be used.",
           ui::vbCritical);
      return;
    }
    std::string text;
    ReadTextFile(routeFile, text);
    std::string provider, product, id;
    int32_t position = static_cast<int32_t>(vb::InStr(1, text, "<InfrastructureModified"));
    if (position > 0) {
      routetext::GetDetail(text, position, "Provider", provider);
      if (position > 0) routetext::GetDetail(text, position, "Product", product);
      if (position > 0) routetext::GetDetail(text, position, "BlueprintID", id);
    }
    const std::string blueprint = TemplateBlueprint(provider, product, id);
    if (blueprint.empty()) {
      Tell("RouteProperties.xml of this route names no Route Template in the Assets folder:\r\n" + provider + "\\" +
               product + "\\" + id + "\r\nNothing was changed.",
           ui::vbExclamation);
      return;
    }
    if (!FileExists(blueprint)) {
      Tell("The Route Template listed in RouteProperties.xml\r\n" + paths::DisplayText(blueprint) + "\r\nCould not be found.",
           ui::vbOKCancel + ui::vbCritical);
      return;
    }
    const std::string name = paths::NameOf(id);
    const std::string stem = TempFile(name.substr(0, name.size() - 3));
    workfolder::Ensure(kTrackWorkFolder);
    // The conversions wait under the busy guard; the questions and the filter window
    // between them are the user's own time.
    std::optional<ui::BusyScope> busy;
    busy.emplace(HoldOptions());
    const bool copied = RunQuietly([&] { paths::InternalPath(blueprint).CopyTo(stem + "bin"); });
    const converter::Result toXml = converter::ToXmlWhileBusy(stem + "bin", stem + "xml");
    busy.reset();
    if (!copied || !toXml) {
      Tell("The Route Template\r\n" + paths::DisplayText(blueprint) + "\r\ncould not be converted; it was left as it was.\r\n" +
               toXml.Details(),
           ui::vbExclamation);
      return;
    }
    std::string templateText;
    ReadTextFile(stem + "xml", templateText);
    const routetrack::TemplateState state = routetrack::CheckTemplate(templateText);
    std::string question;
    int style = ui::vbYesNo + ui::vbExclamation;
    switch (state) {
      case routetrack::TemplateState::NoSection:
        question = "The Route Template file does not include a\r\nBrowseFiltering section, so will not sort correctly\r\n"
                   "in TS2019 - Do you wish to add it?";
        break;
      case routetrack::TemplateState::SectionWithoutData:
        question = "Although the Route Template has a BrowseFiltering section\r\nNo location or filtering data is "
                   "included.\r\nDo you wish to update it.";
        break;
      case routetrack::TemplateState::SectionWithData:
        question = "Route Template appears to be OK, but you\r\nmay edit it if you wish?";
        style = ui::vbYesNo + ui::vbInformation;
        break;
    }
    if (ui::MsgBox(question, style, ui::kProgramTitle) != ui::vbYes) return;
    std::string head, tail;
    if (!routetrack::SplitTemplate(templateText, state, head, tail)) {
      Tell(std::string("The Route Template\r\n") + paths::DisplayText(blueprint) + "\r\nholds no " +
               (state == routetrack::TemplateState::NoSection || templateText.find("<cRouteBlueprint>") == std::string::npos
                    ? "\"<cRouteBlueprint>\""
                    : "\"</BrowseImageTextureID>\"") +
               ", so it was left as it was.",
           ui::vbExclamation);
      return;
    }
    const std::string filterFile = paths::ProgramFile("Templates\\BrowseFilter.txt");
    std::string filter;
    if (FileExists(filterFile)) ReadTextFile(filterFile, filter);
    if (filter.empty()) {
      Tell("The template " + paths::DisplayText(filterFile) + "\r\nis missing or empty, so the Route Template was left as it was.",
           ui::vbExclamation);
      return;
    }
    const frmBrowse::Result answer = ui::ShowModalFor<frmBrowse>();
    if (!answer.accepted) return;
    busy.emplace(HoldOptions());
    RunQuietly([&] { paths::InternalPath(stem + "bin").Remove(); });
    if (!WriteTextFile(stem + "xml", head + "\r\n" + answer.filterBlock + tail)) return;
    const converter::Result toBin = converter::ToBinWhileBusy(stem + "xml", stem + "bin", toXml.kept);
    const converter::ReplaceResult placed =
        toBin ? converter::ReplaceWithBackupOrAsk(blueprint, stem + "bin") : converter::ReplaceResult{};
    busy.reset();
    if (!toBin) {
      Tell("The changed Route Template could not be converted back;\r\n" + paths::DisplayText(blueprint) + "\r\nwas left as it was.\r\n" +
               toBin.Details(),
           ui::vbExclamation);
      return;
    }
    if (!placed) {
      Tell("The Route Template\r\n" + paths::DisplayText(blueprint) + "\r\ncould not be replaced; it was left as it was.\r\n" +
               placed.problem,
           ui::vbExclamation);
      return;
    }
    Tell("Your Route Template has been updated.", ui::vbInformation);
  });
}

// ---- terrain textures and description -----------------------------------------------------------

void RouteWindow::mnuTex_Click() {
  RunCommand([this] {
    const std::optional<Route> route = SelectedRoute();
    if (!route) return;
    if (ui::MsgBox("Do you really wish to remove terrain textures?", ui::vbYesNo + ui::vbExclamation,
                   ui::kProgramTitle) != ui::vbYes)
      return;
    ui::ShowModal<frmMix>(
        frmMix::Request{(paths::InternalPath(SimulatorPath) / "content\\Routes" / route->folder / "MixMap").Text()});
  });
}

void RouteWindow::Command24_Click() {
  RunCommand([this] {
    const std::optional<Route> route = SelectedRoute();
    if (!route) return;
    const frmDesc::Request request{.folder = paths::Join(route->path, "RouteInformation\\En")};
    MakeFolderPath(request.folder);
    ui::ShowModal<frmDesc>(request);
  });
}
