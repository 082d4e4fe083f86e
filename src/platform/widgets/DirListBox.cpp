#include "platform/widgets/DirListBox.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/FolderListing.h"
#include "platform/Like.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/Worker.h"

namespace ui {

namespace {
// Ancestors of an internal path, from the drive root ("Z:\") to the path itself.
std::vector<std::string> Ancestors(const std::string& path) {
  std::vector<std::string> out;
  size_t pos = path.find('\\');
  if (pos == std::string::npos) {
    out.push_back(path);
    return out;
  }
  out.push_back(path.substr(0, pos + 1));
  while ((pos = path.find('\\', pos + 1)) != std::string::npos) out.push_back(path.substr(0, pos));
  if (path.size() > out.back().size() && path != out.front()) out.push_back(path);
  return out;
}
}  // namespace

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
  // The entries are laid out a batch at a time between window events: a list of many
  // thousand folders is never measured whole in one go (each entry's text shaped), and
  // each batch is short.
  setLayoutMode(QListView::Batched);
  setBatchSize(kLayoutBatch);
}

void DirListBox::mousePressEvent(QMouseEvent* event) {
  listingAtPress_ = listing_;
  dropRelease_ = false;
  QListWidget::mousePressEvent(event);
}

void DirListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (listingAtPress_ != listing_) {
    // The first click already opened a folder (a window that opens on one click): the
    // second lands on the new listing, on an entry the user never pointed at. It is
    // dropped whole, its release too, so that no click reaches that entry either.
    dropRelease_ = true;
    event->accept();
    return;
  }
  const QListWidgetItem* hit = itemAt(event->position().toPoint());
  const std::string path = hit ? cp1252::FromQString(hit->data(Qt::UserRole).toString()) : std::string();
  // The list's own handling (and any slot of its signals) sees the entries as listed; the
  // folder opens after it.
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && !path.empty()) OpenByUser(path);
}

void DirListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (dropRelease_) {
    dropRelease_ = false;
    event->accept();
    return;
  }
  QListWidget::mouseReleaseEvent(event);
}

void DirListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QListWidget::keyPressEvent(event);
    return;
  }
  const QListWidgetItem* current = currentItem();
  if (!current) return;
  OpenByUser(cp1252::FromQString(current->data(Qt::UserRole).toString()));
}

void DirListBox::OpenByUser(const std::string& path) {
  SetPath(path);
  if (OnOpened) OnOpened();
}

void DirListBox::SetPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  path_ = p;
  Fill();
  if (OnChange) OnChange();
}

namespace {

// Whether the command the list is filled under was asked to stop.
bool StopAsked() {
  const BusyScope* busy = BusyScope::Current();
  return busy && busy->AbortRequested();
}

}  // namespace

void DirListBox::Fill() {
  const unsigned fill = ++listing_;
  const QPointer<DirListBox> self(this);
  // A Stop asked before this fill began (a stopped command showing a folder again) does
  // not cut it short.
  const bool stopEnds = !StopAsked();
  // The folder is listed and its sub-folders ordered on a worker while the open command's
  // window events run (in place when no command is open); a fill begun meanwhile, or the
  // list gone, ends this one.
  std::vector<std::string> subfolders = work::OffThread([native = paths::ToNative(path_)](const work::StopFlag&) {
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_directory(typeError)) found.push_back(paths::ToInternal(it->path().filename()));
    }
    // By name with letter case ignored, as the file list orders its files: the folder
    // walks that follow a folder list take its order from the same comparison.
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return cp1252::CompareNoCase(a, b) < 0; });
    return found;
  });
  if (!self || listing_ != fill) return;
  clear();
  // Held here too: a fill begun while this one lets events run replaces the list's own.
  const std::shared_ptr<const std::vector<std::string>> names =
      std::make_shared<const std::vector<std::string>>(std::move(subfolders));
  names_ = names;
  namesFolder_ = path_;
  const std::vector<std::string> ancestors = Ancestors(path_);
  int depth = 0;
  for (const std::string& a : ancestors) {
    // The root as this system names it ("/" rather than "Z:\\").
    const QString name = depth == 0 ? paths::Display(a) : cp1252::ToQString(paths::NameOf(a));
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, this);
    item->setData(Qt::UserRole, cp1252::ToQString(a));
    ++depth;
  }
  ancestors_ = static_cast<int>(ancestors.size());
  if (!ancestors.empty()) setCurrentRow(static_cast<int>(ancestors.size()) - 1);
  // A folder of many thousand sub-folders (the routes folder) is listed with the open
  // command's window events let run at their bounded rate, the clock looked at every few
  // entries; a fill begun meanwhile, the list gone or the command's Stop ends this one.
  const QString indent(depth * 2, ' ');
  for (size_t i = 0; i < names->size(); ++i) {
    auto* item = new QListWidgetItem(indent + cp1252::ToQString((*names)[i]), this);
    item->setData(Qt::UserRole, cp1252::ToQString(paths::Join(path_, (*names)[i])));
    if (i % kFillStep == kFillStep - 1) {
      LetEventsRunWhileBusy();
      if (!self || listing_ != fill || (stopEnds && StopAsked())) return;
    }
  }
}

std::string DirListBox::SubFolder(long index) const {
  const QListWidgetItem* entry = item(ancestors_ + static_cast<int>(index));
  return entry ? cp1252::FromQString(entry->data(Qt::UserRole).toString()) : std::string();
}

DirListBox::Listing DirListBox::Listed() const {
  const long listed = SubFolderCount();
  if (!names_ || listed <= 0) return {.folder = namesFolder_, .names = names_, .count = 0};
  return {.folder = namesFolder_, .names = names_, .count = std::min(names_->size(), static_cast<size_t>(listed))};
}

std::string DirListBox::Listing::Path(size_t index) const { return paths::Join(folder, (*names)[index]); }

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemClicked, this, [this] {
    if (OnClick) OnClick();
  });
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  if (currentRow() != before && currentRow() >= 0 && OnClick) OnClick();
}

void FileListBox::SetPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  path_ = p;
  Fill();
}

void FileListBox::SetPattern(const std::string& pattern) {
  pattern_ = pattern.empty() ? "*.*" : pattern;
  Fill();
}

void FileListBox::Refresh() {
  const std::string kept = FileName();
  Fill();
  if (!kept.empty()) SetFileName(kept);
}

std::string FileListBox::List(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry ? cp1252::FromQString(entry->text()) : std::string();
}

std::string FileListBox::FileName() const {
  const QListWidgetItem* entry = currentItem();
  return entry && entry->isSelected() ? cp1252::FromQString(entry->text()) : std::string();
}

bool FileListBox::SetFileName(const std::string& name) {
  for (int i = 0; i < count(); ++i) {
    if (!cp1252::EqualsNoCase(List(i), name)) continue;
    setCurrentRow(i);
    item(i)->setSelected(true);
    return true;
  }
  return false;
}

bool FileListBox::Matches(const std::string& name, const std::string& pattern) {
  size_t start = 0;
  while (start <= pattern.size()) {
    const size_t end = std::min(pattern.find(';', start), pattern.size());
    const std::string one = pattern.substr(start, end - start);
    // "*.*" takes a name without a dot as well, as the file list always has.
    if (!one.empty() && (one == "*.*" || vb::Like(name, one, vb::Compare::Text))) return true;
    start = end + 1;
  }
  return false;
}

void FileListBox::Fill() {
  clear();
  if (path_.empty()) return;
  const unsigned fill = ++listing_;
  const QPointer<FileListBox> self(this);
  // The folder is listed and its files ordered on a worker while the open command's
  // window events run (in place when no command is open): a folder of many thousand
  // entries (the routes folder, all folders) is read off the window's thread. A fill
  // begun meanwhile, or the list gone, ends this one.
  std::vector<std::string> names =
      work::OffThread([native = paths::ToNative(path_), pattern = pattern_](const work::StopFlag&) {
        std::vector<std::string> found;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
          std::error_code typeError;
          if (!it->is_regular_file(typeError)) continue;
          std::string name = fileops::NameFromNative(it->path().filename().string());
          if (Matches(name, pattern)) found.push_back(std::move(name));
        }
        std::sort(found.begin(), found.end(),
                  [](const std::string& a, const std::string& b) { return cp1252::CompareNoCase(a, b) < 0; });
        return found;
      });
  if (!self || listing_ != fill) return;
  for (const std::string& name : names) addItem(cp1252::ToQString(name));
}

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
#ifdef _WIN32
  for (const QFileInfo& drive : QDir::drives()) addItem(drive.path().left(2).toLower(), drive.path().left(2).toLower());
#else
  // The one drive of the internal paths is shown as the file system's root.
  addItem(paths::Display("z:\\"), QString("z:"));
#endif
}

// Each entry shows the drive as a person knows it and holds its internal letter ("c:").
std::string DriveListBox::Drive() const {
  const QVariant letter = currentData();
  return cp1252::FromQString(letter.isValid() ? letter.toString() : currentText());
}

void DriveListBox::SetDrive(const std::string& drive) {
  const QString d = cp1252::ToQString(drive).toLower();
  int index = findData(d);
  if (index < 0) {
    // A drive this system has a folder for shows that folder; one it has not (no
    // simulator folder set: "C:") shows the drive as Windows names it.
    std::error_code ec;
    const bool there = std::filesystem::is_directory(paths::ToNative(drive + "\\"), ec);
    addItem(there ? paths::Display(drive + "\\") : cp1252::ToQString(drive).toUpper(), d);
    index = count() - 1;
  }
  setCurrentIndex(index);
}

std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  return ec ? std::string() : paths::ToInternal(current);
}

std::string DriveCurrentFolder(const std::string& drive) {
  const std::string current = CurrentFolder();
  if (!current.empty() && current.size() >= drive.size() && cp1252::EqualsNoCase(current.substr(0, drive.size()), drive))
    return current;
  return drive + "\\";
}

void OpenOnSimulatorAssets(DriveListBox& drive, DirListBox& folder, const std::string& simulatorPath,
                           const std::function<void()>& driveChanged) {
  const bool hadPath = !simulatorPath.empty();
  {
    const QSignalBlocker quiet(&drive);
    drive.SetDrive(hadPath ? simulatorPath.substr(0, 2) : "C:");
  }
  driveChanged();
  if (!hadPath) return;
  const std::string assets = simulatorPath + "\\Assets";
  std::error_code ec;
  if (!std::filesystem::is_directory(paths::ToNative(assets), ec)) throw RuntimeError(errnum::kPathNotFound);
  folder.SetPath(assets);
}

}  // namespace ui
