/*
 * Puts the list model UltraBoxModel on a Qt widget: a child surface takes mouse and keyboard
 * input, two scroll bars take scrolling, and an image holds the finished drawing. Input is turned
 * into Visual Basic style button, shift and key codes and into twips before the model gets it.
 * RenderSurface paints background, rows and border into the image; PaintRow draws through
 * painter_, which RenderSurface sets around DrawItems, and the surface then copies the image to
 * the screen. Settings are saved and restored by name through a PropertyBag.
 */
#include "foundation/UltraBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"

namespace {

constexpr int kTw = ui::kTwipsPerPixel;
constexpr int kWhite = 0xFFFFFF;
constexpr int kStripeGrey = 0xEFEFEF;
constexpr double kBackPictureStretch = 1.8;

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return static_cast<int>(vb::BankersRound(v)); }

// Colours are whole numbers with red in the lowest byte, then green, then blue: 0x0000FF is red.
// FromQColor packs them the same way.
QColor ToQColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
int FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Moves each side outwards by `d` pixels; a negative `d` shrinks the rectangle.
void Inflate(PixelRect& r, int d) {
  r.left -= d;
  r.top -= d;
  r.right += d;
  r.bottom += d;
}

// A picture's size as the drawing code takes it: its HIMETRIC size read as twips.
int PictureUnits(int pixels) {
  // 2540 HIMETRIC units make an inch, taken as 96 pixels. The result is a size in the drawing
  // code's own units, not the picture's pixel count.
  const int himetric = Round(pixels * 2540.0 / 96.0);
  return Round(static_cast<double>(himetric) / kTw);
}

// Text as drawn: the code page's characters, CR LF or a lone CR or LF breaking the line.
QString DrawableText(std::string_view text) {
  QString s = cp1252::ToQString(text);
  // The pair goes first; replacing lone CRs before it would turn one CR LF into two line breaks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

// Format 1 centres, 2 aligns right, and other values align left.
int AlignmentFlags(int textFormat) {
  const int h = textFormat == 1 ? Qt::AlignHCenter : textFormat == 2 ? Qt::AlignRight : Qt::AlignLeft;
  return h | Qt::AlignTop;
}

// Draws a text into a rectangle, clipped to it, in the given alignment.
void DrawTextIn(QPainter& p, const PixelRect& rc, const QString& text, int textFormat,
                const QColor& colour) {
  if (rc.Width() <= 0 || rc.Height() <= 0 || text.isEmpty()) return;
  // Save and restore keep the clip and pen from leaking into the next drawing step, since the rows
  // share one painter.
  p.save();
  p.setClipRect(ToQRect(rc));
  p.setPen(colour);
  p.drawText(ToQRect(rc), AlignmentFlags(textFormat), text);
  p.restore();
}

void FillRect(QPainter& p, const PixelRect& rc, int colour) {
  if (rc.Width() <= 0 || rc.Height() <= 0) return;
  p.fillRect(ToQRect(rc), ToQColor(colour));
}

// Lightens the rectangle by OR-ing the colour into it, so the background stays visible.
void BlendHighlight(QPainter& p, const PixelRect& rc, int colour) {
  if (rc.Width() <= 0 || rc.Height() <= 0) return;
  // The OR sets bits and clears none: a channel of 0x0F under 0xF0 becomes 0xFF, and a white
  // background stays white.
  p.save();
  p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  p.fillRect(ToQRect(rc), ToQColor(colour));
  p.restore();
}

// The raster operation ignores the source colour, so black is a mere placeholder. Inverting the
// same rectangle twice restores it.
void InvertRect(QPainter& p, const PixelRect& rc) {
  if (rc.Width() <= 0 || rc.Height() <= 0) return;
  p.save();
  p.setCompositionMode(QPainter::RasterOp_NotDestination);
  p.fillRect(ToQRect(rc), Qt::black);
  p.restore();
}

// The dotted focus frame: every other pixel of the rectangle's edge inverted.
void DrawFocusRect(QPainter& p, const PixelRect& rc) {
  if (rc.Width() <= 0 || rc.Height() <= 0) return;
  p.save();
  // XOR with white inverts a pixel, and a second XOR would undo it. So no pixel may be drawn
  // twice: the side loop starts two pixels down and stops before the bottom row, and the inner
  // tests skip the opposite edge when the rectangle is one pixel high or wide.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(QPen(Qt::white, 1));
  for (int x = rc.left; x < rc.right; x += 2) {
    p.drawPoint(x, rc.top);
    if (rc.bottom - 1 > rc.top) p.drawPoint(x, rc.bottom - 1);
  }
  for (int y = rc.top + 2; y < rc.bottom - 1; y += 2) {
    p.drawPoint(rc.left, y);
    if (rc.right - 1 > rc.left) p.drawPoint(rc.right - 1, y);
  }
  p.restore();
}

enum class Edge { Raised, Sunken, Bump, Etched };

// Two-pixel 3-D edge: an outer and an inner frame, each with a top-left and a
// bottom-right colour.
void DrawEdge(QPainter& p, const PixelRect& rc, Edge edge, const QPalette& pal) {
  const QColor hilight = pal.color(QPalette::Light);
  const QColor light = pal.color(QPalette::Midlight);
  const QColor shadow = pal.color(QPalette::Dark);
  const QColor dark = pal.color(QPalette::Shadow);
  QColor outerTL, outerBR, innerTL, innerBR;
  switch (edge) {
    case Edge::Raised: outerTL = light; outerBR = dark; innerTL = hilight; innerBR = shadow; break;
    case Edge::Sunken: outerTL = shadow; outerBR = hilight; innerTL = dark; innerBR = light; break;
    case Edge::Bump: outerTL = light; outerBR = dark; innerTL = dark; innerBR = light; break;
    case Edge::Etched: outerTL = shadow; outerBR = hilight; innerTL = hilight; innerBR = shadow; break;
  }
  auto frame = [&p](const PixelRect& r, const QColor& tl, const QColor& br) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    p.fillRect(r.left, r.top, r.Width(), 1, tl);
    p.fillRect(r.left, r.top, 1, r.Height(), tl);
    // The bottom and right lines come second, so the top-right and bottom-left corner pixels take
    // the bottom-right colour.
    p.fillRect(r.left, r.bottom - 1, r.Width(), 1, br);
    p.fillRect(r.right - 1, r.top, 1, r.Height(), br);
  };
  frame(rc, outerTL, outerBR);
  PixelRect inner = rc;
  // The inner frame lies one pixel inside the outer; frame() draws nothing when the rectangle is
  // too small to hold it.
  Inflate(inner, -1);
  frame(inner, innerTL, innerBR);
}

// One button as its code, for press and release; another button gives 0.
int VbButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

// The buttons held during a move, added as bits: left and right together give 3.
int VbButtons(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
         (b & Qt::MiddleButton ? 4 : 0);
}

// Shift is 1, Ctrl 2 and Alt 4, added together: Shift with Alt gives 5.
int VbShift(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
         (m & Qt::AltModifier ? 4 : 0);
}

// The window's key codes, and F13 to F24 beyond them (the box reports every function key).
int VbKeyCode(int key) {
  // Qt numbers its function keys in sequence, so F13 lies 12 after F1 and gives 124.
  if (key >= Qt::Key_F13 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  return ui::KeyCode(key);
}

// Reads a saved value as a whole number; false when it cannot be converted.
bool ReadInt(const QVariant& v, int& out) {
  bool ok = false;
  const qlonglong n = v.toLongLong(&ok);
  // A number beyond 32 bits counts as unreadable instead of being cut down. `out` is written only
  // on success, which lets callers keep their old value.
  if (!ok || n < INT32_MIN || n > INT32_MAX) return false;
  out = static_cast<int>(n);
  return true;
}

// Accepts a real Boolean, the words True and False in any case with blanks around them, or a whole
// number where non-zero means true. "2" gives true; "yes" fails and leaves `out` alone.
bool ReadBool(const QVariant& v, bool& out) {
  if (v.typeId() == QMetaType::Bool) {
    out = v.toBool();
    return true;
  }
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) { out = true; return true; }
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) { out = false; return true; }
  }
  int n = 0;
  if (!ReadInt(v, n)) return false;
  out = n != 0;
  return true;
}

}  // namespace

// ---- the drawing surface -------------------------------------------------------------

// picMain: shows the kept image and hands its input to the list.
class UltraBoxSurface : public QWidget {
 public:
  explicit UltraBoxSurface(UltraBox* owner) : QWidget(owner), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    // The image covers the whole surface, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, owner_->image_);
  }
  void mousePressEvent(QMouseEvent* e) override { owner_->SurfaceMousePress(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { owner_->SurfaceMouseRelease(e); }
  void mouseMoveEvent(QMouseEvent* e) override { owner_->SurfaceMouseMove(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { owner_->SurfaceDoubleClick(e); }
  void keyPressEvent(QKeyEvent* e) override { owner_->SurfaceKeyPress(e); }
  void keyReleaseEvent(QKeyEvent* e) override { owner_->SurfaceKeyRelease(e); }
  void focusInEvent(QFocusEvent*) override { owner_->FocusGained(); }
  void focusOutEvent(QFocusEvent*) override { owner_->FocusLost(); }

 private:
  UltraBox* owner_;
  // True between a left press and the next release or double click. UltraBox sets and reads it, as
  // a friend, to decide whether a release makes a click.
  bool leftPressed_ = false;
  friend class UltraBox;
};

// ---- PropertyBag ---------------------------------------------------------------------

bool PropertyBag::Contains(const std::string& name) const {
  return std::any_of(values_.begin(), values_.end(),
                     [&](const auto& v) { return v.first == name; });
}

// An absent name gives an invalid QVariant. ReadProperties asks Contains first, since absent and
// unreadable entries are treated differently.
QVariant PropertyBag::Read(const std::string& name) const {
  for (const auto& v : values_)
    if (v.first == name) return v.second;
  return {};
}

// An existing entry is replaced in place, so a name occurs at most once and keeps its position.
void PropertyBag::Write(const std::string& name, const QVariant& value) {
  for (auto& v : values_)
    if (v.first == name) {
      v.second = value;
      return;
    }
  values_.emplace_back(name, value);
}

// ---- UltraBox ------------------------------------------------------------------------

UltraBox::UltraBox(QWidget* parent) : QWidget(parent) {
  // The surface comes first: the focus proxy, SetListFont and the geometry below all use it.
  picMain_ = new UltraBoxSurface(this);
  vs_ = new QScrollBar(Qt::Vertical, this);
  hs_ = new QScrollBar(Qt::Horizontal, this);
  vs_->hide();
  hs_->hide();
  vs_->setSingleStep(1);
  hs_->setSingleStep(1);
  setFocusProxy(picMain_);
  // User scrolling reaches the model here. ScrollBarsChanged goes the other way and blocks these
  // signals while it does.
  connect(vs_, &QScrollBar::valueChanged, this, [this](int v) { SetVerticalPosition(v); });
  connect(hs_, &QScrollBar::valueChanged, this, [this](int v) { SetHorizontalPosition(v); });

  SetListFont(picMain_->font());
  measuringFont_ = QFont(QStringLiteral("Tahoma"));
  measuringFont_.setPointSizeF(8.25);
  resize(200, 150);
  picMain_->setGeometry(rect());
  // The model works in twips, so pixel sizes are multiplied on the way in. It gets its surface
  // size before Start runs.
  SetSurfaceSize(width() * kTw, height() * kTw);
  Start();
}

UltraBox::~UltraBox() {
  // The surface goes first: losing the focus as it is destroyed still reaches the list,
  // which must be alive then; nothing is drawn any more.
  SetPaint(false);
  delete picMain_;
  picMain_ = nullptr;
  backPicture_ = QImage();
}

// Keeps the font, its metrics and the surface's font in step. It does not recompute the line
// height: SetFont and ReadProperties call RecomputeLineMetrics after it.
void UltraBox::SetListFont(const QFont& f) {
  listFont_ = f;
  listMetrics_ = QFontMetrics(f);
  picMain_->setFont(f);
}

void UltraBox::SetFont(const QFont& f) {
  SetListFont(f);
  RecomputeLineMetrics(false);
  MarkSettingsChanged();
}

void UltraBox::CopyListFontToMeasuringFont() {
  measuringFont_ = listFont_;
  // The cached metrics were built from the old font; kept, they would go on giving its widths.
  for (auto& m : measuringMetrics_) m.reset();
}

const QFontMetrics& UltraBox::MeasuringMetricsWith(TextStyle style) const {
  // Each style combination has its own slot from 0 to 7: bold adds 1, italic 2, underline 4, so
  // bold underlined text uses slot 5. A slot is filled on first use and stays until
  // CopyListFontToMeasuringFont clears it.
  const int k = (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0);
  if (!measuringMetrics_[k]) {
    QFont f = measuringFont_;
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    measuringMetrics_[k].emplace(f);
  }
  return *measuringMetrics_[k];
}

double UltraBox::ListTextWidthTwips(std::string_view text) const {
  // Measures the converted text, the same form the drawing uses, so that width and drawing agree.
  return listMetrics_.horizontalAdvance(DrawableText(text)) * kTw;
}

double UltraBox::MeasuringTextWidthTwips(std::string_view text, TextStyle style) const {
  return MeasuringMetricsWith(style).horizontalAdvance(DrawableText(text)) * kTw;
}

double UltraBox::FontLineHeightTwips() const {
  return listMetrics_.lineSpacing() * kTw;
}

// Four indexes follow the Qt palette, so the list matches the desktop's colours; the rest come
// from the model. PaintRow uses 17 for the text of disabled items.
int UltraBox::SystemColor(int index) const {
  const QPalette& pal = palette();
  switch (index) {
    case 8: return FromQColor(pal.color(QPalette::Active, QPalette::Text));
    case 13: return FromQColor(pal.color(QPalette::Active, QPalette::Highlight));
    case 14: return FromQColor(pal.color(QPalette::Active, QPalette::HighlightedText));
    case 17: return FromQColor(pal.color(QPalette::Disabled, QPalette::Text));
    default: return UltraBoxModel::SystemColor(index);
  }
}

// Indexes 2 and 3 give the scroll bar's thickness in pixels as the current style draws it; other
// indexes give 0.
int UltraBox::SystemMetric(int index) const {
  if (index == 2 || index == 3) return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return 0;
}

bool UltraBox::SurfaceEnabled() const { return picMain_->isEnabled(); }

void UltraBox::SetSurfaceEnabled(bool b) {
  picMain_->setEnabled(b);
  vs_->setEnabled(b);
  hs_->setEnabled(b);
}

void UltraBox::ScrollBarsChanged() {
  auto sync = [](QScrollBar* bar, const ScrollBarState& s, int page) {
    // Setting the range or value would otherwise emit valueChanged and send the position back into
    // the model in the middle of its own update.
    const QSignalBlocker block(bar);
    if (s.visible) bar->setGeometry(s.left, s.top, s.width, s.height);
    // The range is set before the value because Qt clamps the value to it: with an old maximum of
    // 10, a new position of 40 would end up as 10.
    bar->setRange(0, s.max);
    bar->setValue(s.value);
    bar->setPageStep(std::max(1, page));
    // isVisibleTo asks whether the bar would show if its parent did. isVisible would be false for
    // each bar of a hidden window and so misreport its state.
    if (bar->isVisibleTo(bar->parentWidget()) != s.visible) bar->setVisible(s.visible);
    if (s.visible) bar->raise();
  };
  // A page is the number of visible rows for the vertical bar and the bar's own width for the
  // horizontal one.
  sync(vs_, VerticalBarState(), VisibleRows(VerticalBarState().visible));
  sync(hs_, HorizontalBarState(), HorizontalBarState().width);
}

void UltraBox::resizeEvent(QResizeEvent*) {
  picMain_->setGeometry(rect());
  SetSurfaceSize(width() * kTw, height() * kTw);
  Redraw();
}

// ---- saved settings ------------------------------------------------------------------

void UltraBox::ReadProperties(const PropertyBag& bag) {
  // Starts from the present settings, so a field whose saved value cannot be read keeps what it
  // has, while an absent one gets its default.
  Settings s = CurrentSettings();
  auto readInt = [&bag](const char* name, int absent, int& field) {
    if (!bag.Contains(name)) {
      field = absent;
      return;
    }
    int v = 0;
    if (ReadInt(bag.Read(name), v)) field = v;  // an unreadable value is skipped
  };
  auto readBool = [&bag](const char* name, bool& field) {
    if (!bag.Contains(name)) {
      field = false;
      return;
    }
    bool v = false;
    if (ReadBool(bag.Read(name), v)) field = v;
  };
  readInt("Style", 0, s.style);
  readInt("Color", 0xFFFFFF, s.color);
  readInt("Fill", 0, s.fillView);
  readInt("SELECTSTYLE", 0, s.selectStyle);
  readBool("Mult", s.multiSelect);
  readBool("Sort", s.sorted);
  if (!bag.Contains("BACKPICTURE")) {
    backPicture_ = QImage();
  } else {
    // An absent picture clears the present one, but an entry of another type leaves it as it is.
    const QVariant v = bag.Read("BACKPICTURE");
    if (v.typeId() == QMetaType::QImage)
      backPicture_ = v.value<QImage>();
    else if (v.typeId() == QMetaType::QPixmap)
      backPicture_ = v.value<QPixmap>().toImage();
  }
  // Without a usable font entry the present font stays.
  if (bag.Contains("Font")) {
    const QVariant v = bag.Read("Font");
    QFont f;
    if (v.typeId() == QMetaType::QFont)
      SetListFont(v.value<QFont>());
    else if (v.typeId() == QMetaType::QString && f.fromString(v.toString()))
      SetListFont(f);
  }
  RestoreSettings(s);
  // The font may have changed above, so the line height is worked out again before the redraw.
  RecomputeLineMetrics(false);
  Redraw();
}

void UltraBox::WriteProperties(PropertyBag& bag) const {
  const Settings s = CurrentSettings();
  bag.Write("Style", s.style);
  // White is left out because ReadProperties takes white for an absent colour; changing one
  // default means changing the other.
  if (s.color != 0xFFFFFF) bag.Write("Color", s.color);
  bag.Write("Fill", s.fillView);
  bag.Write("Font", listFont_);
  bag.Write("Mult", s.multiSelect);
  bag.Write("Sort", s.sorted);
  bag.Write("BACKPICTURE", backPicture_);
  bag.Write("SELECTSTYLE", s.selectStyle);
}

// ---- input ---------------------------------------------------------------------------

void UltraBox::SurfaceMousePress(QMouseEvent* e) {
  auto* surface = static_cast<UltraBoxSurface*>(picMain_);
  // Assigned on each press, so a right press while the left button is held cancels the pending
  // click.
  surface->leftPressed_ = e->button() == Qt::LeftButton;
  const QPointF pos = e->position();
  MousePress(VbButton(e->button()), VbShift(e->modifiers()), static_cast<float>(pos.x() * kTw),
             static_cast<float>(pos.y() * kTw));
}

void UltraBox::SurfaceMouseRelease(QMouseEvent* e) {
  auto* surface = static_cast<UltraBoxSurface*>(picMain_);
  const QPointF pos = e->position();
  // The model hears of the release before the click is raised.
  MouseRelease(VbButton(e->button()), VbShift(e->modifiers()), static_cast<float>(pos.x() * kTw),
               static_cast<float>(pos.y() * kTw));
  // A click is a left press and release on the surface; the release that ends a
  // double click gives none.
  if (surface->leftPressed_ && e->button() == Qt::LeftButton &&
      picMain_->rect().contains(pos.toPoint()))
    RaiseClick();
  surface->leftPressed_ = false;
}

void UltraBox::SurfaceMouseMove(QMouseEvent* e) {
  const QPointF pos = e->position();
  MouseMoveOver(VbButtons(e->buttons()), VbShift(e->modifiers()), static_cast<float>(pos.x() * kTw),
                static_cast<float>(pos.y() * kTw));
}

// Qt delivers this event in place of the second press, so the model gets one MousePress but two
// MouseRelease calls for a double click.
void UltraBox::SurfaceDoubleClick(QMouseEvent*) {
  static_cast<UltraBoxSurface*>(picMain_)->leftPressed_ = false;
  RaiseDoubleClick();
}

void UltraBox::SurfaceKeyPress(QKeyEvent* e) {
  // Repeats of a held key are passed on with a flag that marks them.
  KeyDown(VbKeyCode(e->key()), VbShift(e->modifiers()), e->isAutoRepeat());
}

void UltraBox::SurfaceKeyRelease(QKeyEvent* e) {
  // Qt may report a release for each repeat of a held key; dropping those leaves one KeyUp, when
  // the key is really let go.
  if (e->isAutoRepeat()) return;
  KeyUp(VbKeyCode(e->key()), VbShift(e->modifiers()));
}

// ---- drawing -------------------------------------------------------------------------

void UltraBox::RenderSurface() {
  // A hidden control gets its resize event only when shown: take the size now.
  if (picMain_->size() != this->size()) {
    picMain_->setGeometry(rect());
    SetSurfaceSize(width() * kTw, height() * kTw);
  }
  const QSize size = picMain_->size();
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  // A surface with no width or height gives a null image, which cannot be painted on.
  if (image_.isNull()) return;
  // The base colour stays visible where DrawBackground paints nothing, as with colour 0 and no
  // picture.
  image_.fill(palette().color(QPalette::Base));
  {
    QPainter p(&image_);
    p.setFont(listFont_);
    DrawBackground(p);
    // PaintRow reads this pointer, so it must be set before DrawItems and cleared before the local
    // painter goes. Catching the exception below makes sure that the clearing and the border still
    // happen.
    painter_ = &p;
    try {
      DrawItems();
    } catch (const std::exception&) {
      // A failing row (a progress bar with no maximum, say) ends the pass here.
    }
    painter_ = nullptr;
    DrawBorder(p);
  }
  // Only schedules a repaint; the surface's paintEvent later copies the image, after the painter
  // above has ended.
  picMain_->update();
}

void UltraBox::DrawBackground(QPainter& p) {
  const QRect client(0, 0, image_.width(), image_.height());
  const int colour = Color();
  // The picture gives way to a plain colour when fill view 1 is combined with a colour other than
  // 0.
  if (backPicture_.isNull() || (FillView() == 1 && colour != 0)) {
    if (colour != 0) p.fillRect(client, ToQColor(colour));
    return;
  }
  // The picture, stretched: its size read as twips, onto 1.8 times the surface.
  const int srcW = std::max(1, PictureUnits(backPicture_.width()));
  const int srcH = std::max(1, PictureUnits(backPicture_.height()));
  const double destW = Round(client.width() * kBackPictureStretch);
  const double destH = Round(client.height() * kBackPictureStretch);
  // The scale is destination size over the picture's size in PictureUnits, applied to its real
  // pixels. On a surface 200 pixels wide destW is 360, so a picture 100 pixels wide that counted
  // as 180 units would be drawn 200 wide. What reaches beyond the image is cut off.
  const QRectF target(0, 0, backPicture_.width() * destW / srcW,
                      backPicture_.height() * destH / srcH);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, backPicture_);
  p.restore();
}

// Styles 0 to 3 are two-pixel edges, 4 is a single black line, and other values draw no border.
// Drawn last, it covers the outer pixels of the rows.
void UltraBox::DrawBorder(QPainter& p) {
  const PixelRect client{0, 0, image_.width(), image_.height()};
  switch (Style()) {
    case 0: DrawEdge(p, client, Edge::Raised, palette()); break;
    case 1: DrawEdge(p, client, Edge::Sunken, palette()); break;
    case 2: DrawEdge(p, client, Edge::Bump, palette()); break;
    case 3: DrawEdge(p, client, Edge::Etched, palette()); break;
    case 4:
      p.save();
      p.setPen(Qt::NoPen);
      p.fillRect(0, 0, client.right, 1, Qt::black);
      p.fillRect(0, client.bottom - 1, client.right, 1, Qt::black);
      p.fillRect(0, 0, 1, client.bottom, Qt::black);
      p.fillRect(client.right - 1, 0, 1, client.bottom, Qt::black);
      p.restore();
      break;
    default: break;
  }
}

void UltraBox::DrawGlyph(QPainter& p, const PixelRect& box, const UltraBoxItem& it) {
  // An item with both flags set is drawn as a check box.
  const bool check = it.UseCheckBox;
  const int value = check ? it.CheckValue : it.OptionValue;
  if (value != 0 && value != 1) return;  // other values draw no glyph
  const int side = std::min(box.Width(), box.Height());
  QStyleOptionButton opt;
  opt.initFrom(picMain_);
  // The glyph is a square centred vertically: in a box 13 wide and 20 high it is 13 pixels wide
  // and starts 3 below the top.
  opt.rect = QRect(box.left, box.top + (box.Height() - side) / 2, side, side);
  opt.state = (value == 1 ? QStyle::State_On : QStyle::State_Off);
  if (it.Enabled) opt.state |= QStyle::State_Enabled;
  style()->drawPrimitive(check ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton,
                         &opt, &p, picMain_);
}

void UltraBox::DrawItemPicture(QPainter& p, UltraBoxItem& it, const PixelRect& rc, int stripe) {
  const int L = LineHeightPixels();
  const int W = std::max(1, PictureUnits(it.Picture.width()));
  const int H = std::max(1, PictureUnits(it.Picture.height()));
  // The scratch surface: the picture at its own size in the top-left corner.
  QImage scratch(W + 1, H + 1, QImage::Format_RGB32);
  // The item's background colour fills whatever part of the scratch surface the picture does not
  // cover.
  scratch.fill(ToQColor(it.BCOLOR));
  {
    QPainter sp(&scratch);
    sp.drawImage(0, 0, it.Picture);
  }
  if (it.TRANSColor != -1) {
    const bool behindPicture = FillView() == 0 && HasBackPicture();
    // PaintRow flips the stripe after filling an ordinary row, so stripe 1 here means that the row
    // has just been filled white.
    const int plain = FillView() != 0 ? (stripe == 1 ? kWhite : kStripeGrey) : it.BCOLOR;
    auto replacement = [&](int x, int y) -> QRgb {
      if (!behindPicture) return ToQColor(plain).rgb();
      const int sx = rc.left + x, sy = rc.top + y;
      const QRgb under = image_.valid(sx, sy) ? image_.pixel(sx, sy) : 0;
      // The AND tints the pixel already on the image with the item's background colour; a white
      // BCOLOR leaves it unchanged.
      return ToQColor(it.BCOLOR & FromQColor(QColor(under))).rgb();
    };
    // The first pass searches for pixels of the transparent colour and stores their positions in
    // the item; later passes recolour just those, since the background may differ each time. The
    // positions fit one picture and one TRANSColor, so the flag must be false again after either
    // changes.
    if (!it.TransparentPixelsReady) {
      const QRgb trans = ToQColor(it.TRANSColor).rgb();
      for (int y = 0; y <= H; ++y)
        for (int x = 0; x <= W; ++x)
          if (scratch.pixel(x, y) == trans) {
            scratch.setPixel(x, y, replacement(x, y));
            it.TransparentPixels.emplace_back(x, y);
          }
      it.TransparentPixelsReady = true;
    } else {
      for (const auto& [x, y] : it.TransparentPixels) scratch.setPixel(x, y, replacement(x, y));
    }
  }
  // A line height of 16 gives a square of 29, of which the top-left 16 by 16 pixels reach the row.
  // The lower limit of 1 keeps the size positive for very small lines.
  const int square = std::max(1, 2 * L - 3);
  const QImage stretched = scratch.copy(0, 0, W, H).scaled(square, square, Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation);
  const int side = std::min(L, square);
  p.drawImage(QPoint(rc.left, rc.top), stretched, QRect(0, 0, side, side));
}

void UltraBox::DrawProgressBar(QPainter& p, const PixelRect& rc, const DrawPass& pass, int value,
                               int maximum, int colour, int pictureFlag) {
  const int L = LineHeightPixels();
  PixelRect bar = rc;
  if (pass.H || pass.offset != 0) {
    bar.left += pass.offset;
    bar.right += pass.offset;
  }
  // Beside a picture the bar ends 2 * L + 3 pixels earlier; PaintRow repeats this figure when it
  // inverts the bar, so the two must change together.
  if (pictureFlag == 1) bar.right -= 2 * L + 3;
  DrawEdge(p, bar, Edge::Etched, palette());
  Inflate(bar, -2);
  // Stops before the division by zero. The frame is already drawn by then; RenderSurface catches
  // the error and skips the remaining rows.
  if (maximum == 0) throw RuntimeError(value == 0 ? 6 : 11);
  // The fraction is rounded to whole percent: 1 of 3 gives 0.33, which fills 33 pixels of an inner
  // width of 100.
  const double f = vb::BankersRound(static_cast<double>(value) / maximum * 100.0) / 100.0;
  bar.right = bar.left + Round((bar.right - bar.left) * f);
  FillRect(p, bar, colour);
}

void UltraBox::DrawFormattedText(QPainter& p, std::string_view text, PixelRect rc,
                                 int resetColour, int textFormat, int colour) {
  // Every item's text starts in the list font with italic, bold and underline off.
  QFont font = listFont_;
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  QColor current = ToQColor(colour);
  for (const FormatRun& run : SplitFormatted(text)) {
    // A run's code takes effect before its text is drawn: 0 or above is a colour, below 0 a style
    // change. Styles add up until -5 clears them, so italic after bold gives bold italic.
    if (run.code >= 0) {
      current = ToQColor(run.code);
    } else {
      switch (run.code) {
        case -6: current = ToQColor(resetColour); break;
        case -5:
          font.setBold(false);
          font.setItalic(false);
          font.setUnderline(false);
          break;
        case -4: font.setUnderline(true); break;
        case -3: font.setBold(true); break;
        case -2: font.setItalic(true); break;
        default: break;
      }
    }
    const QString s = DrawableText(run.text);
    p.setFont(font);
    DrawTextIn(p, rc, s, textFormat, current);
    // Moves on by the width in the run's own font, so the next run starts where this one ended.
    // `rc` is a copy; the caller's rectangle stays put.
    rc.left += QFontMetrics(font).horizontalAdvance(s);
  }
  // The rows share this painter, so the list font is put back for the next one.
  p.setFont(listFont_);
}

void UltraBox::DrawRowText(QPainter& p, const UltraBoxItem& it, const PixelRect& rc, int colour) {
  // Text without a "}" holds no format codes and is drawn in one piece. In formatted text the
  // reset code returns to FCOLOR, even in a row that starts in HTEXT.
  if (it.Text.find('}') == std::string::npos)
    DrawTextIn(p, rc, DrawableText(it.Text), it.TextFormat, ToQColor(colour));
  else
    DrawFormattedText(p, it.Text, rc, it.FCOLOR, it.TextFormat, colour);
}

// `r` places the row on the surface and `i` picks the item. The pass carries the stripe from row
// to row, so rows must be painted in order.
void UltraBox::PaintRow(DrawPass& pass, int r, int i) {
  QPainter& p = *painter_;
  // The item must be writable because DrawItemPicture stores the transparent pixel positions in
  // it.
  UltraBoxItem& it = MutableItem(i);
  const int L = LineHeightPixels();
  const bool glyph = it.UseCheckBox || it.UseOptionBox;
  if (glyph) DrawGlyph(p, GlyphBox(r, pass), it);
  PixelRect tr = TextRect(r, pass, glyph);
  const bool hasPicture = !it.Picture.isNull();

  if (it.Selected && i == ListIndex()) {
    // The current selected row.
    int pictureFlag = 0;
    if (hasPicture) {
      DrawItemPicture(p, it, tr, pass.stripe);
      // Highlight, focus frame and text start to the right of the picture, which keeps its own
      // colours.
      tr.left += L + 3;
      pictureFlag = 1;
    }
    if (it.UseProgressBar) {
      DrawProgressBar(p, tr, pass, it.ProgressBarValue, it.ProgressBarMax,
                      it.ProgressBarProgressColor, pictureFlag);
      PixelRect inv = tr;
      if (pictureFlag == 1) inv.right -= 2 * L + 3;
      Inflate(inv, -2);
      // Inverting the bar's inside marks the row as selected while the progress stays readable.
      InvertRect(p, inv);
      tr.left += 2;
      tr.top += 2;
      tr.right -= 3;
      tr.bottom -= 3;
      if (pictureFlag == 1) tr.right -= 2 * L + 3;
    } else if (SelectStyle() == 1 && FillView() != 1) {
      BlendHighlight(p, tr, it.HCOLOR);
    } else {
      FillRect(p, tr, it.HCOLOR);
      // The highlight hides this row's stripe but still uses up its turn, so the rows below keep
      // the colours they would have without the selection.
      pass.stripe ^= 1;
    }
    if (it.HideFocus == 0) DrawFocusRect(p, tr);
    // Widens the rectangle again after the focus frame was drawn inside the bar's edge. Right and
    // bottom were cut by 3 and regain 2, so they end one pixel short.
    if (it.UseProgressBar) Inflate(tr, 2);
    DrawRowText(p, it, tr, it.HTEXT);
    return;
  }

  // Every other row.
  if (FillView() == 0) {
    PixelRect blend = tr;
    if (hasPicture) {
      // The blended highlight leaves the picture's place free; the solid fill below may cover it,
      // as the picture is drawn afterwards.
      blend.left += L + 3;
      blend.right += L + 3;
    }
    if (it.Selected) {
      if (SelectStyle() == 1)
        BlendHighlight(p, blend, it.HCOLOR);
      else
        FillRect(p, tr, it.HCOLOR);
    } else if (!HasBackPicture()) {
      FillRect(p, tr, it.BCOLOR);
    }
  } else {
    FillRect(p, tr, pass.stripe == 0 ? kWhite : kStripeGrey);
    pass.stripe ^= 1;
  }
  if (hasPicture) {
    // Comes after the fill, which would cover it; over a background picture the transparent pixels
    // also take their colour from what is already on the image.
    DrawItemPicture(p, it, tr, pass.stripe);
    tr.left += L + 3;
    // The right side moves too, so the text area keeps its width, unlike in the current selected
    // row.
    tr.right += L + 3;
  }
  if (it.UseProgressBar) {
    DrawProgressBar(p, tr, pass, it.ProgressBarValue, it.ProgressBarMax,
                    it.ProgressBarProgressColor, 0);
    tr.left += 2;
  }
  // Disabled wins over selected: a disabled row keeps the grey text even when highlighted.
  const int colour = it.Enabled ? (it.Selected ? it.HTEXT : it.FCOLOR) : SystemColor(17);
  // The current selected row has returned above, so this frame marks a current row that is not
  // selected.
  if (i == ListIndex() && it.HideFocus == 0) DrawFocusRect(p, tr);
  DrawRowText(p, it, tr, colour);
}
