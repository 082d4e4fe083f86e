#include "platform/MessageBoxFit.h"

#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QTextEdit>
#include <algorithm>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/ScreenFit.h"

namespace ui {
namespace {

using cp1252::Q;

// A message box whose text is cut, once it is laid out for its screen, to the lines that
// fit there.
class FittedMessageBox : public QMessageBox {
 public:
  FittedMessageBox(const QString& whole, QWidget* owner) : QMessageBox(owner), whole_(whole) {
    // Messages are plain text: a name such as "<halt>" is shown as written.
    setTextFormat(Qt::PlainText);
    // The text as lines, each with its line break, so a prefix is the text up to a cut.
    qsizetype from = 0;
    while (from < whole.size()) {
      qsizetype end = whole.indexOf(u'\n', from);
      end = end < 0 ? whole.size() : end + 1;
      lines_.push_back(whole.mid(from, end - from));
      from = end;
    }
    // Places to cut: after a line whose next line is not indented under it.
    for (size_t i = 1; i < lines_.size() && static_cast<int>(i) <= kMessageShownLines; ++i)
      if (!lines_[i].startsWith(u' ') && !lines_[i].startsWith(u'\t')) cuts_.push_back(i);
    if (lines_.size() > static_cast<size_t>(kMessageShownLines)) {
      ShowLines(cuts_.empty() ? kMessageShownLines : cuts_.back());
    } else {
      setText(whole);
    }
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // lays the box out for its screen
    if (!TooTall()) return;
    // The most lines that fit: the cuts are in order, and fewer lines never make a
    // taller box.
    size_t low = 0, high = cuts_.size();  // cuts_[0 .. low) fit, as far as tried
    while (low < high) {
      const size_t mid = (low + high) / 2;
      ShowLines(cuts_[mid]);
      if (TooTall()) high = mid;
      else low = mid + 1;
    }
    ShowLines(low > 0 ? cuts_[low - 1] : (cuts_.empty() ? 1 : cuts_[0]));
  }

 private:
  void ShowLines(size_t count) {
    count = std::min(count, lines_.size());
    QString shown;
    for (size_t i = 0; i < count; ++i) shown += lines_[i];
    if (!shown.endsWith(u'\n')) shown += "\r\n";
    // What is left: the lines that start an entry (a file, with its reasons indented).
    int more = 0;
    for (size_t i = count; i < lines_.size(); ++i)
      if (!lines_[i].startsWith(u' ') && !lines_[i].startsWith(u'\t')) ++more;
    if (detailedText().isEmpty()) setDetailedText(whole_);
    setText(shown + "... and " + QString::number(more) + " more.\r\n(Show Details... holds the whole text.)");
  }

  // Whether the box with its frame, and its details once opened, is taller than the room
  // its screen leaves.
  bool TooTall() const {
    const QScreen* shown = screen();
    if (!shown) return false;
    int details = 0;
    if (!detailedText().isEmpty()) {
      if (const auto* edit = findChild<QTextEdit*>(); edit && !edit->isVisible())
        details = edit->parentWidget()->sizeHint().height() + 12;
    }
    return height() + details + kFrameAllowanceHeight > shown->availableGeometry().height();
  }

  QString whole_;
  std::vector<QString> lines_;
  std::vector<size_t> cuts_;
};

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& prompt, int style, const std::string& title,
                                            QWidget* owner) {
  const std::string t = title.empty() ? kProgramTitle : title;
  auto box = std::make_unique<FittedMessageBox>(Q(prompt), owner);
  box->setWindowTitle(Q(t));
  const int icon = style & 0x70;
  box->setIcon(icon == vbCritical ? QMessageBox::Critical
               : icon == vbQuestion ? QMessageBox::Question
               : icon == vbExclamation ? QMessageBox::Warning
               : icon == vbInformation ? QMessageBox::Information
                                       : QMessageBox::NoIcon);
  return box;
}

}  // namespace ui
