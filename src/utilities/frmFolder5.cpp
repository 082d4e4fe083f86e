#include "utilities/frmFolder5.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/Converter.h"
#include "foundation/StagedReplace.h"
#include "foundation/ErrorModule.h"
#include "foundation/FailedFiles.h"
#include "foundation/Language.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/WindowExit.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/InternalPath.h"
#include "platform/JobAhead.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TextBox.h"
#include "platform/VbHelpers.h"
#include "platform/WorkFolder.h"
#include "platform/Worker.h"
#include "shell/Launchers.h"

namespace {

constexpr const char* kModule = "frmFolder5";
constexpr const char* kWorkFolder = "MultiFile";

// "<stem>." of a file name and its extension (the text after the last ".").
struct NameParts {
  std::string stem, extension;
};
NameParts SplitName(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name + ".", ""};
  return {name.substr(0, dot + 1), name.substr(dot + 1)};
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

frmFolder5::frmFolder5() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<frmFolder5>() = this;
  setObjectName("frmFolder5");
  setWindowTitle("Multi-file Search & Replace");
  Drive1 = new ui::DriveListBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new ui::DirListBox(this);
  Dir1->setObjectName("Dir1");
  Text1 = new QLineEdit("*.bin", this);
  Text1->setObjectName("Text1");
  File1 = new ui::FileListBox(this);
  File1->setObjectName("File1");
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Label1 = new QLabel("Search For:-", this);
  Label1->setObjectName("Label1");
  Text2 = new QPlainTextEdit(this);
  Text2->setObjectName("Text2");
  Label2 = new QLabel("Replace With:-", this);
  Label2->setObjectName("Label2");
  Text3 = new QPlainTextEdit(this);
  Text3->setObjectName("Text3");
  for (QPlainTextEdit* box : {Text2, Text3}) {
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setMaximumHeight(64);
  }
  RichTextBox1 = new TextBox(this);
  RichTextBox1->setObjectName("RichTextBox1");
  Command7 = Button(this, "Command7", "Display");
  Command3 = Button(this, "Command3", "Select All");
  Command4 = Button(this, "Command4", "Find");
  Command2 = Button(this, "Command2", "Find Next");
  Command5 = Button(this, "Command5", "Replace");
  Command6 = Button(this, "Command6", "Replace All");
  Command1 = Button(this, "Command1", "Clear All");
  Command8 = Button(this, "Command8", "Replace in all selected files");
  Command9 = Button(this, "Command9", "Save Selected as XML");
  OKButton = Button(this, "OKButton", "Close");
  Command4->setToolTip("Find the word in the top box, keep clicking to cycle through all instances");
  Command5->setToolTip("Replace selected word with the one in replace box");
  Command6->setToolTip("Replaces all instances of top string with the one in the bottom box.");

  auto* grid = new QGridLayout(this);
  auto* folders = new QVBoxLayout;
  folders->addWidget(Drive1);
  folders->addWidget(Dir1);
  auto* files = new QVBoxLayout;
  files->addWidget(Text1);
  files->addWidget(File1);
  auto* first = new QVBoxLayout;
  for (QPushButton* b : {Command7, Command3, Command4, Command2, Command5, Command6}) first->addWidget(b);
  first->addStretch(1);
  auto* second = new QVBoxLayout;
  for (QPushButton* b : {Command1, Command8, Command9, OKButton}) second->addWidget(b);
  second->addStretch(1);
  grid->addLayout(folders, 0, 0);
  grid->addLayout(files, 0, 1);
  grid->addLayout(first, 0, 2);
  grid->addLayout(second, 0, 3);
  grid->addWidget(Label1, 1, 0, 1, 4);
  grid->addWidget(Text2, 2, 0, 1, 4);
  grid->addWidget(Label2, 3, 0, 1, 4);
  grid->addWidget(Text3, 4, 0, 1, 4);
  grid->addWidget(RichTextBox1, 5, 0, 1, 4);
  grid->setRowStretch(0, 2);
  grid->setRowStretch(5, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);

  Dir1->OnChange = [this] { Dir1_Change(); };
  // A click opens the entry, as a double click does: the list is rebuilt when a folder
  // opens, so the click's own handling ends first.
  connect(Dir1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const std::string path = cp1252::FromQString(item->data(Qt::UserRole).toString());
    QMetaObject::invokeMethod(this, [this, path] { Dir1_Click(path); }, Qt::QueuedConnection);
  });
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
  connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
  ui::ClosesItsWindow(OKButton);
  resize(900, 680);
  Form_Load();
}

void frmFolder5::Form_Load() {
  const ProcedureScope procedure("Form_Load");
  RunStep(kModule, [&] {
    SetCaptions({{this, 338}, {Label1, 339}, {Label2, 340}, {Command7, 341}, {Command3, 207}, {Command1, 416},
                 {Command4, 11}, {Command2, 345}, {Command5, 305}, {Command6, 306}, {Command8, 342},
                 {Command9, 343}, {OKButton, 344}});
  });
  // The file list shows the folder list's folder with the mask shown.
  File1->SetPattern(cp1252::FromQString(Text1->text()));
  Drive1->blockSignals(true);
  Drive1->SetDrive(SimulatorPath.empty() ? std::string("C:") : SimulatorPath.substr(0, 2));
  Drive1->blockSignals(false);
  if (!SimulatorPath.empty()) Dir1->SetPath(SimulatorPath);
  else Dir1->SetPath(ui::DriveCurrentFolder("C:"));
}

void frmFolder5::Drive1_Change() {
  const ProcedureScope procedure("Drive1_Change");
  const std::string folder = ui::DriveCurrentFolder(Drive1->Drive());
  std::string probe = folder;
  if (folder.empty() || !FolderExists(probe)) {
    ui::MsgBox("Error Device unavailable occurred in Drive1_change",
               ui::vbExclamation, ui::kProgramTitle);
    Drive1->blockSignals(true);
    Drive1->SetDrive(Dir1->Path().substr(0, 2));
    Drive1->blockSignals(false);
    return;
  }
  Dir1->SetPath(folder);
}

void frmFolder5::Dir1_Change() {
  const ProcedureScope procedure("Dir1_Click");
  RunStep(kModule, [&] { File1->SetPath(Dir1->Path()); });
}

void frmFolder5::Dir1_Click(const std::string& clickedPath) {
  const ProcedureScope procedure("Dir1_Click");
  if (cp1252::EqualsNoCase(clickedPath, Dir1->Path())) return;
  if (!paths::InternalPath(clickedPath).IsFolder()) {
    ui::MsgBox("strasset = " + paths::DisplayText(clickedFolder_) + "\r\nstritem = " + clickedPart_,
               ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  Dir1->SetPath(clickedPath);
  clickedFolder_ = Dir1->Path();
  const long railworks = vb::InStr(1, clickedFolder_, "RailWorks", vb::Compare::Text);
  clickedPart_ = railworks > 0 ? clickedFolder_.substr(static_cast<size_t>(railworks - 1)) : std::string();
}

void frmFolder5::Text1_Change() {
  const ProcedureScope procedure("Text1_Change");
  if (Text1->text().isEmpty()) {
    Text1->setText("*.*");  // raises this notice again with the new mask
    return;
  }
  File1->SetPattern(cp1252::FromQString(Text1->text()));
}

void frmFolder5::Command1_Click() {
  Text2->clear();
  Text3->clear();
  RichTextBox1->Clear();
}

void frmFolder5::Command3_Click() {
  // The whole list as one selection: a file at a time, each added to the selection
  // before it, slows with every file.
  File1->selectAll();
}

std::string frmFolder5::SearchBytes() const { return RichTextBox1->TypedBytes(Text2->toPlainText()); }
std::string frmFolder5::ReplacementBytes() const { return RichTextBox1->TypedBytes(Text3->toPlainText()); }

int frmFolder5::FindFrom(int start) {
  const std::string search = SearchBytes();
  int length = 0;
  const int at = RichTextBox1->FindBytes(search, start, false, false, &length);
  lastSearch_ = {start, at};
  if (at >= 0) RichTextBox1->Select(at, at + length);
  return at;
}

void frmFolder5::Command4_Click() {  // Find: from the start of the text
  if (Text2->toPlainText().isEmpty()) return;
  FindFrom(0);
}

void frmFolder5::Command2_Click() {  // Find Next: after the selected match
  if (Text2->toPlainText().isEmpty()) return;
  FindFrom(RichTextBox1->HasSelection() ? RichTextBox1->SelectionEnd() : RichTextBox1->Caret());
}

void frmFolder5::Command5_Click() {  // Replace: the first match from the caret
  if (Text2->toPlainText().isEmpty()) return;
  const int at = FindFrom(RichTextBox1->SelectionStart());
  if (at < 0) return;
  const std::string replacement = ReplacementBytes();
  RichTextBox1->ReplaceSelectionBytes(replacement);
  RichTextBox1->SetCaret(at + static_cast<int>(replacement.size()));
}

int frmFolder5::ReplaceEveryMatch(const std::string& search, const std::string& replacement) {
  if (search.empty()) return 0;
  int replaced = 0, from = 0, length = 0;
  for (;;) {
    const int at = RichTextBox1->FindBytes(search, from, false, false, &length);
    lastSearch_ = {from, at};
    if (at < 0) break;
    RichTextBox1->ReplaceRange(at, at + length, replacement);
    from = at + static_cast<int>(replacement.size());
    ++replaced;
  }
  RichTextBox1->SetCaret(from);
  return replaced;
}

void frmFolder5::Command6_Click() {  // Replace All in the shown text
  if (Text2->toPlainText().isEmpty()) return;
  ReplaceEveryMatch(SearchBytes(), ReplacementBytes());
}

std::vector<int> frmFolder5::SelectedRows() const {
  // One pass over the selection (asking each item whether it is selected goes through
  // every selected range each time).
  std::vector<bool> chosen(static_cast<size_t>(std::max(0, File1->ListCount())));
  for (const QItemSelectionRange& range : File1->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (row >= 0 && static_cast<size_t>(row) < chosen.size()) chosen[static_cast<size_t>(row)] = true;
  std::vector<int> rows;
  for (size_t row = 0; row < chosen.size(); ++row)
    if (chosen[row]) rows.push_back(static_cast<int>(row));
  return rows;
}

std::string frmFolder5::FullPath(int index) const { return paths::Join(File1->Path(), File1->List(index)); }

void frmFolder5::Command7_Click() {  // Display the focused file
  const ProcedureScope procedure("Command7_Click");
  const int index = File1->currentRow();
  if (index < 0 || index >= File1->ListCount()) {
    ui::MsgBox("Click the file to display in the file list first.", ui::vbInformation, ui::kProgramTitle);
    return;
  }
  const std::string file = FullPath(index);
  ui::BusyScope busy;
  RunStep(kModule, [&] {
    const std::string work = workfolder::Fresh(kWorkFolder);
    std::string xml;
    const converter::Result r = converter::ToXmlText(converter::CurrentKind(), file,
                                                     paths::Join(work, SplitName(File1->List(index)).stem + "xml"), xml);
    if (!r) {
      ui::MsgBox(paths::DisplayText(file) + "\r\ncould not be converted to XML, so it is not shown.\r\n" + r.Details(),
                 ui::vbExclamation, ui::kProgramTitle);
      return;
    }
    RichTextBox1->SetBytes(xml, &busy);
  });
}

int frmFolder5::ReplaceEveryMatchIn(std::string& text, TextBox::Encoding encoding, const std::string& search,
                                    const std::string& replacement, int* end) {
  int replaced = 0, from = 0, length = 0;
  if (search.empty()) {
    if (end) *end = from;
    return 0;
  }
  // The text after each replacement is searched from where the replaced match ended,
  // which is where the search after the inserted text starts.
  std::string out;
  size_t kept = 0;  // the original text up to here is in `out`
  for (;;) {
    const int at = TextBox::FindIn(text, encoding, search, static_cast<int>(kept), false, false, &length);
    if (at < 0) break;
    out.append(text, kept, static_cast<size_t>(at) - kept);
    out += replacement;
    kept = static_cast<size_t>(at + length);
    from = static_cast<int>(out.size());
    ++replaced;
  }
  if (replaced > 0) {
    out.append(text, kept, std::string::npos);
    text.swap(out);
  }
  if (end) *end = from;
  return replaced;
}

namespace {

// One selected file of a batch, as the walk found it.
struct BatchFile {
  std::string file, workXml, newFile;  // the original, its work names
  converter::Result toXml, toBin;
  std::string text;    // its XML after the replacement
  std::string binary;  // its new binary (the built-in codec, made ahead)
  // The new binary written beside the file ahead of its turn (the built-in codec), put in
  // place in its turn.
  std::optional<converter::Staging> staging;
  int replaced = 0, end = 0;
  size_t index = 0;  // its place among the selected files
};

// Hands `take(item)` each of `count` items in their order, each made by `make(i)`: on
// the pool ahead of its turn, or, `inTurn`, on the job's thread just before its turn (a
// converter program, which runs on the window's thread through the channel's Ask).
// Items quick to make (small files) are made a few neighbours to a piece, so handing the
// pieces between the threads does not cost more than making them; slower ones one to a
// piece. Ends at the job's stop, a piece a stop dropped, or a `take` that returns false;
// the items made ahead whose turn then never comes are handed to `drop` (what they wrote
// ahead goes).
template <typename T, typename Make, typename Take, typename Drop>
void EachInTurn(work::Channel<int>& out, size_t count, bool inTurn, const Make& make, const Take& take,
                const Drop& drop) {
  // A piece of several items when each took less than kQuickItem to make.
  constexpr size_t kPerQuickPiece = 4;
  constexpr std::chrono::microseconds kQuickItem{500};
  // The time the last piece made took per item (none yet: the first pieces are single).
  auto perItem = std::make_shared<std::atomic<long long>>(-1);
  auto piece = [&make, &drop, perItem](size_t from, size_t to) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<T> items;
    items.reserve(to - from);
    try {
      for (size_t i = from; i < to; ++i) items.push_back(make(i));
    } catch (...) {
      for (T& made : items) drop(made);  // the piece fails whole, leaving nothing
      throw;
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    perItem->store(took.count() / static_cast<long long>(to - from));
    return items;
  };
  work::JobAhead<std::vector<T>> ahead(out.Stop(), inTurn);  // its pieces end before `piece` goes
  size_t added = 0, taken = 0;
  bool ended = false;
  while (taken < count && !ended && !out.Stopped()) {
    const long long made = perItem->load();
    const size_t per = !inTurn && made >= 0 && made < kQuickItem.count() ? kPerQuickPiece : 1;
    const size_t window = inTurn ? 0 : 2 * work::Pool::Shared().Size() * per;
    for (; added < count && added <= taken + window; added += per)
      ahead.Add([&piece, from = added, to = std::min(count, added + per)] { return piece(from, to); });
    std::optional<std::vector<T>> items = ahead.Next();
    if (!items) break;
    size_t next = 0;
    while (next < items->size()) {
      // A stop is looked at before each item's turn, as between pieces.
      if (out.Stopped() || !take(std::move((*items)[next++]))) {
        ended = true;
        break;
      }
      out.Report(static_cast<int>(taken++));
    }
    // What a stop or an ending take left of the piece goes, as the pieces after it do.
    for (size_t i = next; i < items->size(); ++i) drop((*items)[i]);
  }
  while (ahead.Pending() > 0) {
    try {
      if (std::optional<std::vector<T>> left = ahead.Next())
        for (T& item : *left) drop(item);
    } catch (...) {
      // A piece that failed left nothing to let go of.
    }
  }
}

}  // namespace

std::string frmFolder5::ReplacementRefusal(const std::string& typed) {
  std::string fixed;
  bool amp = false, lt = false;
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == '&') {
      const size_t semi = typed.find(';', i + 1);
      const std::string_view ref =
          semi == std::string::npos ? std::string_view() : std::string_view(typed).substr(i + 1, semi - i - 1);
      const bool hex = ref.size() > 2 && ref[1] == 'x';
      const bool number = ref.size() >= 2 && ref[0] == '#' &&
                          ref.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789", hex ? 2 : 1) == ref.npos;
      if (!number && ref != "amp" && ref != "lt" && ref != "gt" && ref != "quot" && ref != "apos") {
        fixed += "&amp;";
        amp = true;
        continue;
      }
    } else if (c == '<') {
      // Markup begins with a name (a letter, "_", ":" or a letter beyond ASCII), "/", "!" or "?".
      const unsigned char next = i + 1 < typed.size() ? static_cast<unsigned char>(typed[i + 1]) : 0;
      const bool markup = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next >= 0x80 ||
                          std::string_view("_:/!?").find(static_cast<char>(next)) != std::string_view::npos;
      if (!markup) {
        fixed += "&lt;";
        lt = true;
        continue;
      }
    }
    fixed += c;
  }
  if (!amp && !lt) return {};
  std::string how = amp && lt ? "\"&\" is written \"&amp;\" and \"<\" \"&lt;\""
                    : amp     ? "\"&\" is written \"&amp;\""
                              : "\"<\" is written \"&lt;\"";
  return "The replacement \"" + typed + "\" cannot stand in a simulator file's XML, where " + how +
         ". Type \"" + fixed + "\" as the replacement to put in \"" + typed + "\". No file was changed.";
}

void frmFolder5::Command8_Click() {  // Replace in all selected files
  const ProcedureScope procedure("Command8_Click");
  const std::vector<int> selected = SelectedRows();
  const std::string search = Text2->toPlainText().isEmpty() ? std::string() : SearchBytes();
  const std::string replacement = ReplacementBytes();
  // Told before the first file, not by the converter at the first match.
  if (const std::string refusal = ReplacementRefusal(cp1252::FromQString(Text3->toPlainText()));
      !search.empty() && !selected.empty() && !refusal.empty()) {
    ui::MsgBox(refusal, ui::vbExclamation, ui::kProgramTitle);
    return;
  }
  const converter::Kind kind = converter::CurrentKind();
  const bool native = kind == converter::Kind::Native;
  FailedFiles skipped;
  ui::BusyScope busy;
  std::string work;
  if (!RunStep(kModule, [&] { work = workfolder::Fresh(kWorkFolder); })) return;
  std::vector<BatchFile> files;
  files.reserve(selected.size());
  std::vector<std::string> names;  // the selected files, named when the batch ends early
  names.reserve(selected.size());
  for (int index : selected) {
    BatchFile f;
    f.file = FullPath(index);
    f.index = files.size();
    names.push_back(f.file);
    // The work files serve a converter program only.
    if (!native) {
      const NameParts name = SplitName(File1->List(index));
      f.workXml = paths::Join(work, name.stem + "xml");
      f.newFile = paths::Join(work, name.stem + (name.extension.empty() ? "bin" : name.extension));
    }
    files.push_back(std::move(f));
  }
  // The files are converted and searched on the pool ahead of their turn (the built-in
  // codec, in memory); in each file's turn the job puts the new file in place. A
  // converter program runs on the window's thread. The box shows the file handled last.
  std::mutex shownLock;
  struct Shown {
    std::string text;  // a file's XML after the replacement
    int end = 0;       // where its last replacement ended
  };
  std::optional<Shown> shown;  // what the box is to show, taken from the job
  bool showNew = false;
  auto show = [&] {
    std::optional<Shown> latest;
    {
      const std::lock_guard<std::mutex> hold(shownLock);
      if (!showNew) return;
      showNew = false;
      latest = std::move(shown);
    }
    RichTextBox1->SetBytes(latest->text, &busy);
    if (!search.empty()) {
      lastSearch_ = {latest->end, -1};
      RichTextBox1->SetCaret(latest->end);
    }
  };
  // Set once a file could not be converted back: the files after it are no longer staged.
  std::atomic<bool> ended{false};
  // The backup names taken in the folder, listed once (the job's own until it ends).
  converter::BackupsTaken backups;
  size_t replacedFiles = 0;  // put in place (the job's own until it ends)
  size_t handled = 0;        // the files whose turn came, in the list's order
  work::RunJob<int>(
      busy,
      [&](work::Channel<int>& out) {
        // A converter program shows its wait window: it runs on the window's thread.
        auto convert = [&](size_t i) {
          BatchFile f = std::move(files[i]);  // each file is made once
          if (native) {
            f.toXml = converter::ToXmlText(kind, f.file, f.workXml, f.text);
          } else {
            out.Ask([&] {
              f.toXml = converter::ToXmlText(kind, f.file, f.workXml, f.text);
              return 1;
            });
          }
          if (!f.toXml) return f;
          f.replaced = ReplaceEveryMatchIn(f.text, TextBox::EncodingOf(f.text), search, replacement, &f.end);
          if (f.replaced > 0 && native) f.toBin = converter::ToBinary(f.text, f.binary, f.toXml.kept);
          // The new binary is written beside the file here, beside the other files' (the
          // original is not touched until the file's turn).
          if (f.toBin && native && !ended && !out.Stopped()) {
            f.staging = converter::StageBeside(f.binary, f.file);
            f.binary.clear();
          }
          return f;
        };
        EachInTurn<BatchFile>(out, files.size(), !native, convert, [&](BatchFile&& file) {
          std::optional<BatchFile> f(std::move(file));
          if (!f->toXml) {
            // Skipped: the text shown is never another file's. (The list is the job's own
            // until it ends.)
            skipped.Add(f->file, "It could not be converted to XML.\r\n" + f->toXml.Details());
            return true;
          }
          {
            // With the built-in codec the text is no longer needed here: it is handed
            // over whole (a converter program still converts it back below).
            const std::lock_guard<std::mutex> hold(shownLock);
            shown = Shown{native ? std::move(f->text) : f->text, f->end};
            showNew = true;
          }
          if (f->replaced == 0) return true;  // unchanged: left alone
          const converter::Ask ask = [&out](const std::string& question) {
            return out.Ask([&] {
              return ui::MsgBox(question, ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, ui::kProgramTitle);
            }, ui::vbNo) == ui::vbYes;
          };
          // With the built-in codec the new binary, staged ahead, is put in place (a file
          // with no free backup name asked about here).
          std::optional<converter::ReplaceResult> placed;
          if (native) {
            if (f->toBin) {
              if (!f->staging) f->staging = converter::StageBeside(f->binary, f->file);
              f->toBin = f->staging->stage;
              if (f->toBin) {
                // A close (or the guard's Abort) asked for since the last file went in
                // place ends the batch before this one: no file is put in place after it.
                if (out.Stopped()) {
                  converter::DropStaged(*f->staging);
                  return false;
                }
                placed = converter::PutStaged(*f->staging, f->file, backups);
                if (placed->noBackupName)
                  placed = converter::ReplaceOneOfManyOrAsk(f->file, converter::StagingName(f->file), ask);
              }
            }
          } else {
            out.Ask([&] {
              f->toBin = converter::ToBinFromText(kind, f->text, f->workXml, f->newFile, f->toXml.kept);
              return 1;
            });
          }
          if (!f->toBin) {
            ended = true;
            std::string notReached;
            for (size_t later = f->index + 1; later < names.size(); ++later)
              notReached += "\r\n" + paths::DisplayText(names[later]);
            if (!notReached.empty())
              notReached = "\r\n\r\nThe batch ended here, so these selected files were not reached and were left as "
                           "they were:" + notReached;
            out.Ask([&] {
              show();
              ui::MsgBox("Serz.exe was unable to recompress this file. The operation could\r\nnot be completed. The "
                         "original file has not been altered.\r\n" + paths::DisplayText(f->file) + "\r\n" +
                             f->toBin.Details() + notReached,
                         ui::vbCritical, ui::kProgramTitle);
              return 1;
            });
            return false;  // later files are not touched
          }
          const converter::ReplaceResult put =
              placed ? std::move(*placed) : converter::ReplaceOneOfManyOrAsk(f->file, f->newFile, ask);
          if (!put) skipped.Add(f->file, put.problem);
          else ++replacedFiles;
          return true;
        }, [](BatchFile& left) {
          if (left.staging) converter::DropStaged(*left.staging);
        });
      },
      [&](std::vector<int>& done) {
        handled += done.size();
        show();
      });
  show();
  if (busy.AbortRequested() && handled < selected.size()) {
    // Stopped by a close: what was done, and where it ended.
    std::string text = "Replaced in " + std::to_string(replacedFiles) + " of " + std::to_string(selected.size()) +
                       " selected files; stopped before " + File1->List(selected[handled]) + ": it";
    const size_t after = selected.size() - handled - 1;
    text += after > 0 ? " and the " + std::to_string(after) + " files after it were not changed." : " was not changed.";
    if (!skipped.Empty()) text += "\r\n\r\n" + skipped.Text("These files were not changed either:");
    ui::MsgBox(text, ui::vbInformation, ui::kProgramTitle);
  } else if (!skipped.Empty()) {
    ui::MsgBox(skipped.Text("These files were not changed:"), ui::vbExclamation, ui::kProgramTitle);
  }
}

void frmFolder5::Command9_Click() {  // Save Selected as XML
  const ProcedureScope procedure("Command9_Click");
  if (ui::MsgBox("This option will save all selected files in .xml format\r\nin Veldane\\TempXML existing files in "
                 "TempXML will be deleted.",
                 ui::vbOKCancel | ui::vbInformation, ui::kProgramTitle) != ui::vbOK)
    return;
  ui::BusyScope busy;
  const std::string folder = paths::ProgramFile("TempXML");
  // The previous XML goes aside in one step and is removed on a job: a folder of
  // thousands of files would hold the window while it is deleted.
  const bool emptied = RunStep(kModule, [&] {
    if (!workfolder::MoveAsideToRemove(folder)) {
      std::string probe = folder;
      if (FolderExists(probe)) DeleteFolder(folder);
    }
    MakeFolderPath(folder);
  });
  struct Saved {
    std::string file, xmlPath, name, xml;
    converter::Result r;
    bool ahead = false;    // its XML is written on the pool, as soon as it is made
    bool written = false;  // and was
  };
  // Only the selected names are read off the list here; their paths are made in the job.
  std::vector<QString> selectedNames;
  {
    const std::vector<int> selected = SelectedRows();
    selectedNames.reserve(selected.size());
    for (const int i : selected) selectedNames.push_back(File1->item(i)->text());
  }
  const std::string listFolder = File1->Path();
  std::vector<Saved> files;
  const converter::Kind kind = converter::CurrentKind();
  const paths::ResolvedPath out = paths::InternalPath(folder).Resolve();
  FailedFiles failed;
  // Each file is decoded ahead on the pool with the built-in codec (and its XML written
  // there when no other file's name is its own); a converter program runs on the window's thread, each file in its
  // turn. A failure is named in the list's order.
  work::RunJob<int>(
      busy,
      [&](work::Channel<int>& job) {
        const bool native = kind == converter::Kind::Native;
        files.reserve(selectedNames.size());
        std::map<std::string, int> alike;  // the XML names in lower case, and how many files take each
        for (const QString& listed : selectedNames) {
          Saved& s = files.emplace_back();
          const std::string name = cp1252::FromQString(listed);
          s.file = paths::Join(listFolder, name);
          s.name = SplitName(name).stem + "xml";
          s.xmlPath = paths::Join(folder, s.name);
          ++alike[cp1252::Lower(s.name)];
        }
        // In the folder just made empty, the XML of a file whose name no other file's
        // shares in any letter case is written as soon as it is made, beside the others';
        // those of one name are written in the list's turn, so that the later stays.
        if (emptied && native)
          for (Saved& s : files) s.ahead = alike[cp1252::Lower(s.name)] == 1;
        auto convert = [&](size_t i) {
          Saved s = files[i];
          if (native) {
            s.r = converter::ToXmlText(kind, s.file, s.xmlPath, s.xml);
            if (s.r && s.ahead) {
              s.written = converter::WriteXmlIn(s.xml, out, s.name);
              s.xml.clear();
            }
          } else {
            job.Ask([&] {
              s.r = converter::ToXml(s.file, s.xmlPath);
              return 1;
            });
          }
          return s;
        };
        EachInTurn<Saved>(job, files.size(), !native, convert, [&](Saved&& s) {
          // Written in the list's turn: of the files of one stem, the last one is left.
          if (native && s.r && (s.ahead ? !s.written : !converter::WriteXml(s.xml, s.xmlPath))) {
            s.r = converter::Result{};
            s.r.problem = "The XML could not be written.";
          }
          if (!s.r) failed.Add(s.file, s.r.Details());  // the job's own until it ends
          return true;
        }, [](Saved& left) {
          // The batch ended before its turn: as if it had never been written.
          std::error_code ignored;
          if (left.written) paths::InternalPath(left.xmlPath).Remove(ignored);
        });
      },
      [](std::vector<int>&) {});
  if (!failed.Empty())
    ui::MsgBox(failed.Text("These files could not be saved as XML:"), ui::vbExclamation, ui::kProgramTitle);
}

void frmFolder5::OKButton_Click() { close(); }

void frmFolder5::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }
