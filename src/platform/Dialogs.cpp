#include "platform/Dialogs.h"
#include "platform/DialogOwner.h"
#include "platform/MessageBoxFit.h"

#include <QCoreApplication>
#include "platform/FileListDialog.h"
#include "platform/DefaultPrinter.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <algorithm>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPrinter>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <deque>
#include <stdexcept>

#include "platform/Cp1252.h"
#include "platform/Paths.h"

namespace ui {
namespace {

struct ScriptedAnswer {
  PromptKind kind = PromptKind::Message;
  int button = 0;
  std::string text;  // input text, path, or the text a message must contain
  std::string expect;
  QFont font;
  bool accept = true;
};

struct ScriptState {
  bool active = false;
  std::deque<ScriptedAnswer> answers;
  std::vector<ShownPrompt> shown;
  std::vector<QPointer<QWidget>> owners;  // the owner of each prompt shown
};

ScriptState& State() {
  static ScriptState s;
  return s;
}

// Adds an answer of this kind to the script; the caller fills in the rest.
ScriptedAnswer& Queue(PromptKind kind) {
  ScriptedAnswer& a = State().answers.emplace_back();
  a.kind = kind;
  return a;
}

std::function<void(const std::string&)>& FailureHandler() {
  static std::function<void(const std::string&)> h;
  return h;
}

bool& Strict() {
  static bool strict = false;
  return strict;
}

QWidget*& Parent() {
  static QWidget* p = nullptr;
  return p;
}

QPointer<QWidget>& JustShown() {
  static QPointer<QWidget> shown;
  return shown;
}

// Whether `window` is `owner` or a window that belongs to it (one of its dialogs).
bool BelongsTo(const QWidget* window, const QWidget* owner) {
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}

// The window a top-level window was opened from: the one active when it was shown.
class OpenedFrom : public QObject {
 public:
  OpenedFrom(QWidget* window, QWidget* opener) : QObject(window), opener(opener) {}
  QPointer<QWidget> opener;
  unsigned long long shown = 0;  // when it was last shown, in the order of all shows
};

unsigned long long& ShowCount() {
  static unsigned long long count = 0;
  return count;
}

OpenedFrom* NoteOf(const QWidget* w) {
  for (QObject* child : w->children())
    if (auto* note = dynamic_cast<OpenedFrom*>(child)) return note;
  return nullptr;
}

// A window of its own on the screen: a tool window or a dialog, not a menu or a tip.
bool IsOwnWindow(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return w->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}

// Notes each window shown (a tool window or a dialog of the program's own, not the boxes
// shown here nor menus and tips): it owns the dialogs shown until another window (neither
// it nor one of its dialogs) becomes active.
//
// It also notes the window each parentless window was opened from, and when the window
// closes while it holds the focus, that one comes back to the front with the focus: the
// window manager would otherwise hand the focus to a window of its own choosing (often
// the main window), leaving the window the user was working in behind it. A window with
// a parent goes back to its parent through the window manager.
//
// The opener is the window in front when the new one is shown: the one shown last, while
// the window manager has not yet made it active (a window that shows another while it
// loads, a report shown at the end of the command that showed its window), else the
// active one.
class ShownWindowWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!object->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(object);
    if (event->type() == QEvent::WindowActivate && IsOwnWindow(w)) {
      LastActive() = w;
      ShownNotYetActive() = nullptr;
    } else if (event->type() == QEvent::Show) {
      if (IsOwnWindow(w) && !qobject_cast<QDialog*>(w)) JustShown() = w;
      if (IsOwnWindow(w) && !w->parentWidget()) {
        NoteOpener(w);
        ShownNotYetActive() = w;
      }
    } else if (event->type() == QEvent::Hide && !event->spontaneous() && IsOwnWindow(w)) {
      HandBackToOpener(w);
    }
    return false;
  }

 private:
  // The window activated last (a closed one included until another is activated).
  static QPointer<QWidget>& LastActive() {
    static QPointer<QWidget> last;
    return last;
  }
  // The parentless window shown last, until a window is activated.
  static QPointer<QWidget>& ShownNotYetActive() {
    static QPointer<QWidget> shown;
    return shown;
  }
  static void NoteOpener(QWidget* w) {
    QWidget* active = QApplication::activeWindow();
    if (active == w || (active && BelongsTo(active, w))) return;  // shown again: it keeps its opener
    // A window shown since the active one was activated is in front of it.
    if (QWidget* shown = ShownNotYetActive().data(); shown && shown != w && shown->isVisible()) active = shown;
    // Shown while a dialog of another window was up: that window is the opener.
    while (active && active->parentWidget() && qobject_cast<QDialog*>(active)) active = active->parentWidget()->window();
    auto* note = NoteOf(w);
    if (!note) note = new OpenedFrom(w, active);
    note->opener = active;
    note->shown = ++ShowCount();
  }
  static void HandBackToOpener(QWidget* w) {
    auto* note = NoteOf(w);
    if (!note) return;
    QWidget* opener = note->opener.data();
    // Only a window closing in front hands the front on; one closed behind others leaves
    // the user's window where it is. (The active window is already given up when the
    // window is hidden: the one last activated tells.)
    QWidget* active = LastActive().data();
    if (!opener || !active || !BelongsTo(active, w)) return;
    // A window it showed that is still open (a report shown as its command ended, the
    // window closed just after or later) takes the front, the one shown last: the closing
    // window's own opener would otherwise cover it.
    unsigned long long last = 0;
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (other == w || !other->isVisible() || !IsOwnWindow(other)) continue;
      if (const OpenedFrom* its = NoteOf(other); its && its->opener == w && its->shown > last) {
        opener = other;
        last = its->shown;
      }
    }
    // Its opener closed meanwhile: the one that window was opened from, and so on.
    for (int step = 0; opener && !opener->isVisible() && step < 16; ++step) {
      auto* before = NoteOf(opener);
      opener = before ? before->opener.data() : nullptr;
    }
    if (!opener || opener == w || !opener->isVisible()) return;
    opener->raise();
    opener->activateWindow();
  }
};

void WatchShownWindows() {
  // Only a widget application shows windows (the tools run without one).
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  auto* watch = new ShownWindowWatch;
  watch->setParent(qApp);
  qApp->installEventFilter(watch);
  QObject::connect(qApp, &QApplication::focusChanged, watch, [](QWidget*, QWidget* now) {
    QWidget* shown = JustShown().data();
    if (shown && now && !BelongsTo(now->window(), shown)) JustShown() = nullptr;
  });
}

QWidget* Owner() {
  if (Parent()) return Parent();
  if (QWidget* shown = JustShown().data(); shown && shown->isVisible()) return shown;
  return QApplication::activeWindow();
}

// After a dialog has closed, its owner comes back to the front with the focus.
void GiveBackFocus(const QPointer<QWidget>& owner) {
  if (!owner || !owner->isVisible()) return;
  owner->raise();
  owner->activateWindow();
}

// A dialog made on the heap and owned by its Qt parent as well. A parent deleted while
// the dialog waits (a window closed by a command that ended meanwhile) deletes it with its
// other children; the dialog is deleted here only when that has not happened, so it is
// never deleted twice.
template <class D>
class ShownDialog {
 public:
  explicit ShownDialog(D* dialog) : dialog_(dialog) {}
  ~ShownDialog() { delete dialog_.data(); }
  ShownDialog(const ShownDialog&) = delete;
  ShownDialog& operator=(const ShownDialog&) = delete;
  D* operator->() const { return dialog_.data(); }
  D* get() const { return dialog_.data(); }
  // Runs the dialog modal: its result, or `gone` when it was deleted while it waited.
  int Exec(int gone) {
    if (!dialog_) return gone;
    const int result = dialog_->exec();
    return dialog_ ? result : gone;
  }

 private:
  QPointer<D> dialog_;
};

const char* KindName(PromptKind k) {
  switch (k) {
    case PromptKind::Message: return "message box";
    case PromptKind::Input: return "input box";
    case PromptKind::OpenFile: return "open file dialog";
    case PromptKind::SaveFile: return "save file dialog";
    case PromptKind::Folder: return "folder dialog";
    case PromptKind::Font: return "font dialog";
    case PromptKind::Print: return "print dialog";
  }
  return "dialog";
}

void Fail(const std::string& message) {
  if (FailureHandler()) FailureHandler()(message);
  else throw std::logic_error(message);
}

bool Scripted() { return State().active || Strict(); }

// Takes the next scripted answer for a prompt of `kind`, or reports the prompt.
const ScriptedAnswer* Next(const ShownPrompt& prompt) {
  State().shown.push_back(prompt);
  State().owners.push_back(Owner());
  auto& q = State().answers;
  const std::string what = std::string("Unexpected ") + KindName(prompt.kind) + ": \"" +
                           prompt.text + "\"";
  if (q.empty()) {
    Fail(what);
    return nullptr;
  }
  const bool fileAnswer = q.front().kind == PromptKind::OpenFile &&
                          (prompt.kind == PromptKind::OpenFile || prompt.kind == PromptKind::SaveFile);
  if (q.front().kind != prompt.kind && !fileAnswer) {
    Fail(what + " (the script expected a " + KindName(q.front().kind) + ")");
    return nullptr;
  }
  static ScriptedAnswer current;
  current = q.front();
  q.pop_front();
  if (!current.expect.empty() && prompt.text.find(current.expect) == std::string::npos)
    Fail(std::string(KindName(prompt.kind)) + " \"" + prompt.text + "\" does not contain \"" +
         current.expect + "\"");
  return &current;
}

using cp1252::Q;

// "Desc|*.a;*.b|Desc2|*.c" becomes "Desc (*.a *.b);;Desc2 (*.c)".
QString QtFilter(const std::string& filter) {
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    out << parts[i] + " (" + patterns + ")";
  }
  return out.join(";;");
}

std::string StartPath(const std::string& folder, const std::string& file) {
  if (folder.empty()) return file;
  if (file.empty()) return folder;
  return paths::Join(folder, file);
}

}  // namespace

std::string WithFilterExtension(const std::string& chosen, const std::string& filter, int filterIndex) {
  if (chosen.empty()) return chosen;
  const size_t slash = chosen.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  if (name.empty() || name.find('.') != std::string::npos) return chosen;
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(filter.substr(start, bar - start));
  parts.push_back(filter.substr(start));
  const size_t at = static_cast<size_t>(filterIndex) * 2 + 1;
  if (filterIndex < 0 || at >= parts.size()) return chosen;
  const std::string first = parts[at].substr(0, parts[at].find(';'));
  // "*.csv" gives ".csv"; "*.*" or "*" gives nothing.
  if (first.size() < 3 || first.compare(0, 2, "*.") != 0 || first.find_first_of("*?", 2) != std::string::npos)
    return chosen;
  return chosen + first.substr(1);
}

namespace {

// The open (kind OpenFile) or save (SaveFile) file dialog: the chosen file in internal
// form, empty when cancelled. A save adds the chosen filter's extension to a bare name.
std::string FileDialog(PromptKind kind, const std::string& title, const std::string& filter,
                       const std::string& initialFolder, const std::string& initialFile) {
  if (Scripted()) {
    const ScriptedAnswer* a = Next({kind, title, title, 0, filter, StartPath(initialFolder, initialFile), false, {}});
    const std::string text = a ? a->text : std::string();
    return kind == PromptKind::SaveFile ? WithFilterExtension(text, filter) : text;
  }
  const QString start = paths::ToNativeQ(StartPath(initialFolder, initialFile));
  const QString filters = QtFilter(filter);
  QString selected;
  const QString chosen = kind == PromptKind::SaveFile
                             ? QFileDialog::getSaveFileName(Owner(), Q(title), start, filters, &selected)
                             : QFileDialog::getOpenFileName(Owner(), Q(title), start, filters);
  if (chosen.isEmpty()) return std::string();
  if (kind != PromptKind::SaveFile) return paths::ToInternal(chosen);
  return WithFilterExtension(paths::ToInternal(chosen), filter, static_cast<int>(filters.split(";;").indexOf(selected)));
}

#ifndef _WIN32
// The list of a program chooser: folders to walk through and files the user may run.
class ExecutablesOnly : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!files) return true;
    return ListedInProgramChooser(files->fileInfo(files->index(row, 0, parent)));
  }
};
#endif

}  // namespace

std::string ProgramVersion() {
  return std::to_string(VELDANE_VERSION_MAJOR) + "." + std::to_string(VELDANE_VERSION_MINOR) + "." +
         std::to_string(VELDANE_VERSION_REVISION);
}

namespace {

// The answer of a box closed with no button pressed (or gone with its window): OK where
// it has only OK, No where it asks Yes or No, else Cancel.
int CancelledAnswer(int style) {
  const int buttons = style & 7;
  return buttons == vbOKOnly ? vbOK : buttons == vbYesNo ? vbNo : vbCancel;
}

}  // namespace

int MsgBox(const std::string& prompt, int style, const std::string& title) {
  const std::string t = title.empty() ? kProgramTitle : title;
  if (Scripted()) {
    const ScriptedAnswer* a = Next({PromptKind::Message, prompt, t, style, {}, {}, false, {}});
    return a ? a->button : CancelledAnswer(style);
  }
  ShownDialog<QMessageBox> box(MakeMessageBox(prompt, style, t, Owner()).release());
  struct B { QMessageBox::StandardButton qt; int result; };
  std::vector<B> buttons;
  switch (style & 7) {
    case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
      buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
      break;
    case vbYesNoCancel:
      buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
      break;
    case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbYesToAllNoCancel:
      buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::YesToAll, vbYesToAll}, {QMessageBox::No, vbNo},
                 {QMessageBox::Cancel, vbCancel}};
      break;
    default: buttons = {{QMessageBox::Ok, vbOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const B& b : buttons) set |= b.qt;
  box->setStandardButtons(set);
  if ((style & vbDefaultButton2) && buttons.size() > 1) box->setDefaultButton(buttons[1].qt);
  const QPointer<QWidget> owner = box->parentWidget();
  const int clicked = box.Exec(QMessageBox::NoButton);
  GiveBackFocus(owner);
  for (const B& b : buttons)
    if (clicked == b.qt) return b.result;
  return CancelledAnswer(style);
}

std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& defaultText, ScreenTwips position) {
  const std::string t = title.empty() ? kProgramTitle : title;
  if (Scripted()) {
    const ScriptedAnswer* a = Next({PromptKind::Input, prompt, t, 0, {}, {}, false, position});
    return a ? a->text : std::string();
  }
  ShownDialog<QInputDialog> box(new QInputDialog(Owner()));
  box->setWindowTitle(Q(t));
  // The prompt's label names the text box: a prompt holding a name ("Coal & Ore") shows it
  // as written.
  box->setLabelText(LiteralLabelText(prompt));
  box->setInputMode(QInputDialog::TextInput);
  box->setTextValue(Q(defaultText));
  // Wide enough for its title beside the frame's buttons, as a box sized to its prompt
  // alone may have the title cut ("Type n… route").
  // The box's layout fixes its size from its parts, so the text field is what widens it.
  if (QLineEdit* field = box->findChild<QLineEdit*>())
    field->setMinimumWidth(std::max(300, box->fontMetrics().horizontalAdvance(Q(t)) + 140));
  if (position.left >= 0 && position.top >= 0) {
    // Twips from the screen's top left corner, as the box was placed on a 96 dpi screen.
    const QScreen* screen = box->screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    box->move(origin + QPoint(position.left / 15, position.top / 15));
  }
  const QPointer<QWidget> owner = box->parentWidget();
  const bool accepted = box.Exec(QDialog::Rejected) == QDialog::Accepted;
  GiveBackFocus(owner);
  return accepted ? cp1252::FromQString(box->textValue()) : std::string();
}

std::string OpenFileDialog(const std::string& title, const std::string& filter,
                           const std::string& initialFolder, const std::string& initialFile) {
  return FileDialog(PromptKind::OpenFile, title, filter, initialFolder, initialFile);
}

std::string SaveFileDialog(const std::string& title, const std::string& filter,
                           const std::string& initialFolder, const std::string& initialFile) {
  return FileDialog(PromptKind::SaveFile, title, filter, initialFolder, initialFile);
}

std::string PickedFiles(const std::vector<std::string>& internalPaths) {
  std::string text;
  for (const std::string& p : internalPaths) text += (text.empty() ? "" : "\n") + p;
  return text;
}

std::vector<std::string> OpenFilesDialog(const std::string& title, const std::string& filter,
                                         const std::string& initialFolder, const std::string& initialFile) {
  std::vector<std::string> chosen;
  if (Scripted()) {
    const ScriptedAnswer* a =
        Next({PromptKind::OpenFile, title, title, 0, filter, StartPath(initialFolder, initialFile), false, {}});
    std::string text = a ? a->text : std::string();
    for (size_t start = 0; !text.empty() && start <= text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size());
      if (end > start) chosen.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return chosen;
  }
  const QStringList files = QFileDialog::getOpenFileNames(Owner(), Q(title),
                                                          paths::ToNativeQ(StartPath(initialFolder, initialFile)),
                                                          QtFilter(filter));
  for (const QString& f : files) chosen.push_back(paths::ToInternal(f));
  return chosen;
}

bool ListedInProgramChooser(const QFileInfo& entry) { return entry.isDir() || entry.isExecutable(); }

std::string ProgramDialog(const std::string& title, const std::string& windowsFilter,
                          const std::string& currentProgram) {
#ifdef _WIN32
  return FileDialog(PromptKind::OpenFile, title, windowsFilter, "", currentProgram);
#else
  (void)windowsFilter;
  const std::string filter = "Programs|*";
  if (Scripted()) {
    const ScriptedAnswer* a = Next({PromptKind::OpenFile, title, title, 0, filter, currentProgram, true, {}});
    return a ? a->text : std::string();
  }
  // Qt's own dialog, whose list can be narrowed to executables (desktop dialogs cannot).
  ShownDialog<QFileDialog> dialog(new QFileDialog(Owner(), Q(title)));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(QtFilter(filter));
  dialog->setProxyModel(new ExecutablesOnly(dialog.get()));
  if (currentProgram.empty()) {
    dialog->setDirectory(QStringLiteral("/usr/bin"));
  } else {
    const QString native = paths::ToNativeQ(currentProgram);
    dialog->setDirectory(QFileInfo(native).absolutePath());
    dialog->selectFile(native);
  }
  if (dialog.Exec(QDialog::Rejected) != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return paths::ToInternal(dialog->selectedFiles().first());
#endif
}

std::string FolderDialog(const std::string& title, const std::string& initialFolder) {
  if (Scripted()) {
    const ScriptedAnswer* a = Next({PromptKind::Folder, title, title, 0, {}, initialFolder, false, {}});
    return a ? a->text : std::string();
  }
  const QString chosen = QFileDialog::getExistingDirectory(Owner(), Q(title),
                                                           paths::ToNativeQ(initialFolder));
  return chosen.isEmpty() ? std::string() : paths::ToInternal(chosen);
}

bool FontDialog(QFont& font, const std::string& title) {
  if (Scripted()) {
    const ScriptedAnswer* a = Next({PromptKind::Font, title, title, 0, {}, {}, false, {}});
    if (!a || !a->accept) return false;
    font = a->font;
    return true;
  }
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, Owner(), Q(title));
  if (ok) font = chosen;
  return ok;
}

QFont WithChosenFont(QFont font, const QFont& chosen) {
  font.setFamily(chosen.family());
  font.setPointSizeF(chosen.pointSizeF());
  font.setBold(chosen.bold());
  font.setItalic(chosen.italic());
  return font;
}

bool PrintDialog(QPrinter* printer) {
  if (Scripted()) {
    const ScriptedAnswer* a = Next({PromptKind::Print, "Print", "Print", 0, {}, {}, false, {}});
    if (a && a->accept && !a->text.empty()) {
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(paths::ToNativeQ(a->text));
    }
    return a && a->accept;
  }
  ShownDialog<QPrintDialog> dialog(new QPrintDialog(printer, Owner()));
  return dialog.Exec(QDialog::Rejected) == QDialog::Accepted;
}

bool DefaultPrinter(QPrinter* printer) {
  if (Scripted()) return PrintDialog(printer);
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return false;
  printer->setPrinterName(info.printerName());
  return true;
}

void SetDialogParent(QWidget* parent) { Parent() = parent; }

QString LiteralLabelText(const std::string& text) { return Q(text).replace(QLatin1Char('&'), QLatin1String("&&")); }

QWidget* DialogOwner() { return Owner(); }

std::vector<QPointer<QWidget>> ScriptedPromptOwners() { return State().owners; }

Script::Script() {
  State().active = true;
  State().answers.clear();
  State().shown.clear();
  State().owners.clear();
}

Script::~Script() {
  const size_t left = State().answers.size();
  State().active = false;
  if (left > 0) {
    const ScriptedAnswer& a = State().answers.front();
    State().answers.clear();
    Fail(std::to_string(left) + " scripted answer(s) never asked for; the first is for a " +
         KindName(a.kind));
  }
}

Script& Script::Answer(int button, const std::string& expect) {
  ScriptedAnswer& a = Queue(PromptKind::Message);
  a.button = button;
  a.expect = expect;
  return *this;
}

Script& Script::Input(const std::string& text, const std::string& expect) {
  ScriptedAnswer& a = Queue(PromptKind::Input);
  a.text = text;
  a.expect = expect;
  return *this;
}

Script& Script::File(const std::string& internalPath) {
  // One answer serves either file dialog; the kind is fixed when it is asked.
  Queue(PromptKind::OpenFile).text = internalPath;
  return *this;
}

Script& Script::Folder(const std::string& internalPath) {
  Queue(PromptKind::Folder).text = internalPath;
  return *this;
}

Script& Script::Font(const QFont& font) {
  Queue(PromptKind::Font).font = font;
  return *this;
}

Script& Script::CancelFont() {
  Queue(PromptKind::Font).accept = false;
  return *this;
}

Script& Script::Print(bool accept, const std::string& pdfFile) {
  ScriptedAnswer& a = Queue(PromptKind::Print);
  a.accept = accept;
  a.text = pdfFile;
  return *this;
}

const std::vector<ShownPrompt>& Script::Shown() const { return State().shown; }
size_t Script::Remaining() const { return State().answers.size(); }

void Script::SetFailureHandler(std::function<void(const std::string&)> handler) {
  FailureHandler() = std::move(handler);
}

void Script::SetStrict(bool strict) { Strict() = strict; }

}  // namespace ui

// The watch starts with the application, before its first window is shown.
static void StartWatchingShownWindows() { ui::WatchShownWindows(); }
Q_COREAPP_STARTUP_FUNCTION(StartWatchingShownWindows)
