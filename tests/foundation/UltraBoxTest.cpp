// The UltraBox widget offscreen: what its rows look like in the kept image, and how
// mouse, keys, focus and the scroll bars reach the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "foundation/UltraBox.h"

namespace {

// Surface size in pixels. Corner, alignment, progress bar and scroll bar checks below are worked
// out from these two numbers, while many background samples use a fixed x of 300, near the right
// edge and clear of the short row texts.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The box is never shown. Events are sent to it directly, the kept image is read instead of the
// screen, and the visibility of the scroll bars is asked with isVisibleTo, since isVisible is
// false for a child of a hidden window. The caller owns the box.
std::unique_ptr<UltraBox> MakeBox() {
  auto box = std::make_unique<UltraBox>();
  box->resize(kWidth, kHeight);
  box->SetFont(QFont(QStringLiteral("Liberation Sans"), 10));
  box->SetStyle(7);  // no border: the rows' edges are plain to see
  return box;
}

// List colours keep red in the lowest byte and blue in the highest: 0x0000FF is red and 0xFF0000
// is blue, the reverse of the usual web order.
QColor Vb(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Adds up the differences of the three channels. The default of 40 lets slightly blended text
// edges through; a tolerance of 0 asks for the exact colour.
bool Near(QColor a, QColor b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <=
         tolerance;
}

// Pixel rows of visible row r (text rectangle height).
int RowTop(const UltraBox& box, int r) { return box.LineHeightPixels() * r + 3; }
// Exclusive, and the same as RowTop of the next row, so a scan of one row never counts a pixel
// line of another.
int RowBottom(const UltraBox& box, int r) { return RowTop(box, r) + box.LineHeightPixels(); }

// The columns of row r holding a pixel near the colour.
std::vector<int> ColumnsNear(const UltraBox& box, int r, QColor colour, int tolerance = 40) {
  const QImage& img = box.SurfaceImage();
  std::vector<int> cols;
  for (int x = 0; x < img.width(); ++x)
    for (int y = RowTop(box, r); y < RowBottom(box, r); ++y)
      if (Near(QColor(img.pixel(x, y)), colour, tolerance)) {
        // Each column is entered once and in rising order, so front() is the leftmost match and
        // back() the rightmost.
        cols.push_back(x);
        break;
      }
  return cols;
}

// Columns of row r holding dark (text) pixels.
std::vector<int> InkColumns(const UltraBox& box, int r) {
  const QImage& img = box.SurfaceImage();
  std::vector<int> cols;
  for (int x = 0; x < img.width(); ++x)
    for (int y = RowTop(box, r); y < RowBottom(box, r); ++y)
      if (QColor(img.pixel(x, y)).lightness() < 110) {
        cols.push_back(x);
        break;
      }
  return cols;
}

// Counts pixels and not columns, because an underline beneath text adds ink without having to add
// columns.
int InkCount(const UltraBox& box, int r) {
  const QImage& img = box.SurfaceImage();
  int n = 0;
  for (int x = 0; x < img.width(); ++x)
    for (int y = RowTop(box, r); y < RowBottom(box, r); ++y)
      if (QColor(img.pixel(x, y)).lightness() < 110) ++n;
  return n;
}

QColor At(const UltraBox& box, int x, int y) { return QColor(box.SurfaceImage().pixel(x, y)); }

// A point in the middle of row r's text, in surface pixels (hit testing works from
// the row zones that start one twip below each row's top in twips).
QPointF RowPoint(const UltraBox& box, int r) {
  // x = 100 is clear of the glyph box at the left. The height is worked out in twips and divided
  // by 15, so it can fall between two pixels.
  return QPointF(100, (box.LineHeightTwips() * r + box.LineHeightTwips() / 2) / 15.0);
}
QPointF GlyphPoint(const UltraBox& box, int r) {
  return QPointF(9, RowTop(box, r) + box.LineHeightPixels() / 2.0);
}

// Sends a press and then a release at the same point. sendEvent delivers each before it returns,
// so the list and the event log are up to date when this function ends.
void Press(UltraBox& box, QPointF at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent press(QEvent::MouseButtonPress, at, box.picMain()->mapToGlobal(at), button, button, mods);
  QApplication::sendEvent(box.picMain(), &press);
  // The second button argument is the set of buttons still down after the event, which is none
  // once the only button is released.
  QMouseEvent release(QEvent::MouseButtonRelease, at, box.picMain()->mapToGlobal(at), button,
                      Qt::NoButton, mods);
  QApplication::sendEvent(box.picMain(), &release);
}

void Key(UltraBox& box, int key, QEvent::Type type = QEvent::KeyPress,
         Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent ev(type, key, mods);
  QApplication::sendEvent(box.picMain(), &ev);
}

// Records the signals in the order they arrive. The connected functions hold the address of this
// object, so it must not be copied or moved and has to exist for as long as the box may raise
// signals. Pointer positions are left out of the log.
struct Events {
  std::vector<std::string> log;
  explicit Events(UltraBox& box) {
    QObject::connect(&box, &UltraBox::Click, [this] { log.push_back("Click"); });
    QObject::connect(&box, &UltraBox::DoubleClick, [this] { log.push_back("DoubleClick"); });
    QObject::connect(&box, &UltraBox::MouseDown,
                     [this](int i) { log.push_back("MouseDown " + std::to_string(i)); });
    QObject::connect(&box, &UltraBox::ItemChecked,
                     [this](int i) { log.push_back("ItemChecked " + std::to_string(i)); });
    QObject::connect(&box, &UltraBox::ItemClicked, [this](int b, int s, float, float) {
      log.push_back("ItemClicked " + std::to_string(b) + " " + std::to_string(s));
    });
    QObject::connect(&box, &UltraBox::MouseUp, [this](int b, int, float, float) {
      log.push_back("MouseUp " + std::to_string(b));
    });
    QObject::connect(&box, &UltraBox::VerticalScroll,
                     [this](int v) { log.push_back("VerticalScroll " + std::to_string(v)); });
    QObject::connect(&box, &UltraBox::ItemAdded, [this] { log.push_back("ItemAdded"); });
    QObject::connect(&box, &UltraBox::Ctrl,
                     [this](int v) { log.push_back("Ctrl " + std::to_string(v)); });
  }
};

}  // namespace

TEST(UltraBoxWidget, EmptyListDrawsBackgroundAndBorderOnly) {
  auto box = MakeBox();
  box->SetStyle(4);
  box->SetColor(0x00FFFF);
  EXPECT_EQ(box->SurfaceImage().size(), QSize(kWidth, kHeight));
  EXPECT_EQ(At(*box, 0, 0), QColor(Qt::black)) << "Style 4: a black frame";
  EXPECT_EQ(At(*box, kWidth - 1, kHeight - 1), QColor(Qt::black));
  // One pixel in from the corner is already background, so the frame is a single pixel wide.
  EXPECT_EQ(At(*box, 1, 1), Vb(0x00FFFF));
  EXPECT_EQ(At(*box, kWidth / 2, kHeight / 2), Vb(0x00FFFF));
  EXPECT_FALSE(box->VS()->isVisibleTo(box.get()));
  EXPECT_FALSE(box->HS()->isVisibleTo(box.get()));

  box->SetStyle(7);
  EXPECT_EQ(At(*box, 0, 0), Vb(0x00FFFF)) << "Style 7: no border";
  box->SetStyle(1);
  EXPECT_NE(At(*box, 0, 0), Vb(0x00FFFF)) << "Style 1: a sunken edge";

  // Colour 0 is not drawn as black here: the background comes from the Base colour of the palette.
  box->SetColor(0);
  EXPECT_EQ(At(*box, kWidth / 2, kHeight / 2), box->palette().color(QPalette::Base))
      << "Color 0 leaves the surface's own background";
}

TEST(UltraBoxWidget, RowsUseTheirTextAndBackgroundColours) {
  auto box = MakeBox();
  box->AddItem("Red on yellow", {.FCOLOR = 0x0000FF, .BCOLOR = 0x00FFFF});
  box->AddItem("Plain");
  EXPECT_EQ(At(*box, 300, RowTop(*box, 0) + 2), Vb(0x00FFFF));
  EXPECT_EQ(At(*box, 300, RowTop(*box, 1) + 2), QColor(Qt::white));
  // More than 20 columns with red in them means the text itself was drawn in FCOLOR, not just a
  // stray pixel.
  EXPECT_GT(ColumnsNear(*box, 0, Vb(0x0000FF)).size(), 20u);
  EXPECT_TRUE(ColumnsNear(*box, 1, Vb(0x0000FF)).empty());

  box->SetSelected(2, true);
  const int hcolor = box->Item(2).HCOLOR;
  EXPECT_EQ(At(*box, 300, RowTop(*box, 1) + 4), Vb(hcolor)) << "the current selected row";
  // The second argument picks the colour to change. 2 is the background, and the highlight test
  // further down uses 0 for HCOLOR.
  box->SetItemColors(1, 2, 0x0000FF);
  EXPECT_EQ(At(*box, 300, RowTop(*box, 0) + 2), Vb(0x0000FF));
}

TEST(UltraBoxWidget, FormatCodesChangeColourAndStyle) {
  auto box = MakeBox();
  // Code 3 gives red and "}r" goes back to the item's own colour. The blue columns must therefore
  // begin before the red ones and end after them.
  box->AddItem("a}3red}rback", {.FCOLOR = 0xFF0000});  // blue text, red in the middle
  box->AddItem("}bMMMMMMMM");
  box->AddItem("MMMMMMMM");
  box->AddItem("}uMMMMMMMM");
  box->AddItem("x}zy");
  box->AddItem("x}nzy");  // the same two pieces, joined by a code

  const auto red = ColumnsNear(*box, 0, Vb(0x0000FF));
  const auto blue = ColumnsNear(*box, 0, Vb(0xFF0000));
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(blue.empty());
  EXPECT_LT(blue.front(), red.front()) << "a before red";
  EXPECT_GT(blue.back(), red.back()) << "back after red, in FCOLOR again";

  const auto bold = InkColumns(*box, 1);
  const auto plain = InkColumns(*box, 2);
  ASSERT_FALSE(bold.empty());
  ASSERT_FALSE(plain.empty());
  EXPECT_GT(bold.back(), plain.back()) << "the bold run is wider";
  EXPECT_GT(InkCount(*box, 3), InkCount(*box, 2)) << "the underline adds ink";
  // An unknown code still splits the text. Row 5 makes the same split with a real code that only
  // sets plain style, so both rows must put ink in the same columns.
  EXPECT_EQ(InkColumns(*box, 4), InkColumns(*box, 5)) << "x}zy draws x and zy";

  // The next item after a bold one starts plain.
  box->Clear();
  // Style must not leak from one item to the next. The row after the bold one has to end in the
  // same column as the plain row measured earlier, and a code at the very end must not widen the
  // text.
  box->AddItem("}bMMMMMMMM");
  box->AddItem("MMMMMMMM");
  box->AddItem("MMMMMMMM}n");
  EXPECT_EQ(InkColumns(*box, 1).back(), plain.back());
  EXPECT_EQ(InkColumns(*box, 2).back(), plain.back());
}

TEST(UltraBoxWidget, AlignmentPlacesTheText) {
  auto box = MakeBox();
  box->AddItem("left");
  box->AddItem("right", {.Alignment = 1});
  box->AddItem("centred", {.Alignment = 2});
  const auto left = InkColumns(*box, 0);
  const auto right = InkColumns(*box, 1);
  const auto centre = InkColumns(*box, 2);
  ASSERT_FALSE(left.empty() || right.empty() || centre.empty());
  EXPECT_LT(left.front(), 10);
  // Alignment 1 places the text at the right and 2 in the centre. The limits leave a few pixels
  // for margins and for the empty space around the letters.
  EXPECT_GT(right.back(), kWidth - 12);
  const int mid = (centre.front() + centre.back()) / 2;
  EXPECT_NEAR(mid, kWidth / 2, 8);
}

TEST(UltraBoxWidget, CheckAndOptionGlyphsShowTheirState) {
  auto box = MakeBox();
  box->AddItemCheck("unchecked");
  box->AddItemCheck("checked");
  box->AddItemOption("off");
  box->AddItemOption("on");
  // Selecting ticks item 2 and chooses item 4 but also highlights them. The two calls with
  // justselect take the highlight away and keep the values, so the glyph images below differ by
  // their state and not by the row colour.
  box->SetSelected(2, true, false, false);
  box->SetSelected(4, true, false, false);
  box->SetSelected(4, false, false, true);  // keep the option, drop the highlight
  box->SetSelected(2, false, false, true);
  const int L = box->LineHeightPixels();
  // Rows overlap the next row's glyph box by three pixels; compare the top rows.
  auto top = [&](int r) { return box->SurfaceImage().copy(3, L * r + 3, 12, L - 1); };
  EXPECT_NE(top(0), top(1)) << "a checked box differs from an unchecked one";
  EXPECT_NE(top(2), top(3)) << "a chosen option differs from one not chosen";
  EXPECT_NE(top(0), top(2)) << "a check box differs from an option button";

  box->Clear();
  box->AddItem("same text");
  box->AddItemCheck("same text");
  const auto plain = InkColumns(*box, 0);
  const auto checked = InkColumns(*box, 1);
  ASSERT_FALSE(plain.empty() || checked.empty());
  // Both rows hold the same text, so the distance between their last ink columns is exactly the
  // indent that the glyph adds.
  EXPECT_EQ(checked.back() - plain.back(), 13) << "the text starts after the glyph box";
}

TEST(UltraBoxWidget, ProgressBarFillsItsShare) {
  auto box = MakeBox();
  // The text is empty so that no letters break up the fill. The tolerance of 0 below then measures
  // only pixels of the pure bar colour.
  box->AddItemProgressBar("", 0, true, -1, -1, -1, -1, 100, 50, 0x00FF00);
  box->AddItemProgressBar("", 0, true, -1, -1, -1, -1, 100, 100, 0x00FF00);
  const auto half = ColumnsNear(*box, 0, Vb(0x00FF00), 0);
  const auto full = ColumnsNear(*box, 1, Vb(0x00FF00), 0);
  ASSERT_FALSE(half.empty());
  ASSERT_FALSE(full.empty());
  const int fullWidth = full.back() - full.front() + 1;
  const int halfWidth = half.back() - half.front() + 1;
  EXPECT_EQ(half.front(), full.front());
  // 50 of 100 should fill half of what 100 of 100 fills. One pixel is allowed for rounding.
  EXPECT_NEAR(halfWidth, fullWidth / 2, 1);
  EXPECT_GT(fullWidth, kWidth - 20);
}

TEST(UltraBoxWidget, ProgressBarWithNoMaximumStopsTheRowsBelow) {
  auto box = MakeBox();
  box->AddItem("above", {.BCOLOR = 0x0000FF});
  box->AddItemProgressBar("broken", 0, true, -1, -1, -1, -1, 0, 0, 0x00FF00);
  box->AddItem("below", {.BCOLOR = 0x0000FF});
  // Brings back a border and with it a repaint. The bar with a maximum of 0 ends the painting of
  // rows at its own place: the row above is complete and the row below is missing, but the frame
  // still appears.
  box->SetStyle(4);
  EXPECT_EQ(At(*box, 300, RowTop(*box, 0) + 2), Vb(0x0000FF));
  EXPECT_NE(At(*box, 300, RowTop(*box, 2) + 2), Vb(0x0000FF)) << "not drawn";
  EXPECT_EQ(At(*box, 0, 0), QColor(Qt::black)) << "the border is still drawn";
  EXPECT_TRUE(box->Paint()) << "a failed repaint still leaves Paint True";
}

TEST(UltraBoxWidget, StripesAndHighlightStyles) {
  auto box = MakeBox();
  for (int i = 0; i < 5; ++i) box->AddItem("row", {.BCOLOR = 0x0000FF});
  // FillView 2 puts white and grey stripes over the items' own red backgrounds. Stripes go by
  // position, white on rows 0, 2 and 4, so the highlighted row 1 uses up its turn and row 3 is the
  // first to show grey.
  box->SetFillView(2);
  box->SetSelected(2, true);
  const QColor white(Qt::white), grey = Vb(0xEFEFEF);
  const int hcolor = box->Item(2).HCOLOR;
  EXPECT_EQ(At(*box, 300, RowTop(*box, 0) + 4), white);
  EXPECT_EQ(At(*box, 300, RowTop(*box, 1) + 4), Vb(hcolor)) << "current row: HCOLOR";
  EXPECT_EQ(At(*box, 300, RowTop(*box, 2) + 4), white) << "the highlighted row counts";
  EXPECT_EQ(At(*box, 300, RowTop(*box, 3) + 4), grey);
  EXPECT_EQ(At(*box, 300, RowTop(*box, 4) + 4), white);

  box->SetFillView(0);
  box->SetSelectStyle(1);
  box->SetColor(0x0000FF);
  box->SetItemColors(2, 0, 0xFF0000);  // blue highlight over a red list
  // SelectStyle 1 joins the two colours bit by bit: 0xFF0000 | 0x0000FF = 0xFF00FF.
  EXPECT_EQ(At(*box, 300, RowTop(*box, 1) + 4), Vb(0xFF00FF)) << "highlight OR background";
}

TEST(UltraBoxWidget, PictureWithTransparentColour) {
  auto box = MakeBox();
  QImage pic(16, 16, QImage::Format_RGB32);
  // A green field with a red square of 8 x 8 in the middle. Green is the transparent colour of the
  // first item only, so the second must still show it.
  pic.fill(QColor(0, 255, 0));
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) pic.setPixel(x, y, qRgb(255, 0, 0));
  box->AddItem("picture", {.pPicture = pic, .TRANSColor = 0x00FF00, .BCOLOR = 0xFFFF00});
  box->AddItem("picture, no transparency", {.pPicture = pic});
  const int L = box->LineHeightPixels();
  // Counts matching pixels in the square at the left of the row where the picture is drawn, one
  // row height wide and high. The wider tolerance allows for colours blended when the picture is
  // scaled.
  auto countNear = [&](int r, QColor c) {
    int n = 0;
    for (int y = RowTop(*box, r); y < RowTop(*box, r) + L; ++y)
      for (int x = 3; x < 3 + L; ++x) n += Near(At(*box, x, y), c, 60);
    return n;
  };
  EXPECT_GT(countNear(0, QColor(255, 0, 0)), 10);
  EXPECT_EQ(countNear(0, QColor(0, 255, 0)), 0) << "the transparent colour is replaced";
  EXPECT_GT(countNear(0, Vb(0xFFFF00)), 10) << "by the row's background";
  EXPECT_GT(countNear(1, QColor(0, 255, 0)), 10);
  EXPECT_TRUE(box->Item(1).TransparentPixelsReady);
  const size_t found = box->Item(1).TransparentPixels.size();
  // The transparent pixels are searched for once and kept with the item. A repaint that searched
  // again and appended would make the list grow.
  box->Redraw();
  EXPECT_EQ(box->Item(1).TransparentPixels.size(), found) << "found once, then reused";
  const auto text = InkColumns(*box, 0);
  ASSERT_FALSE(text.empty());
  // Text begins after the picture and a gap. One dark column further left is tolerated.
  EXPECT_GE(std::count_if(text.begin(), text.end(), [&](int x) { return x >= 3 + L + 3; }),
            static_cast<long>(text.size()) - 1)
      << "the text follows the picture";
}

TEST(UltraBoxWidget, ClickSelectsAndRaisesEventsInOrder) {
  auto box = MakeBox();
  box->AddItem("one");
  box->AddItem("two");
  box->AddItem("three");
  Events events(*box);
  Press(*box, RowPoint(*box, 1));
  EXPECT_EQ(box->ListIndex(), 2);
  EXPECT_EQ(box->ItemText(), "two");
  EXPECT_TRUE(box->IsSelected(2));
  // The first two events belong to the press and the last two follow with the release. Code that
  // listens for Click can therefore rely on ListIndex being set already.
  EXPECT_EQ(events.log, (std::vector<std::string>{"MouseDown 2", "ItemClicked 1 0", "MouseUp 1",
                                                  "Click"}));
  const QPointF at = RowPoint(*box, 0);
  // Sent without a press before it, to show that the double click event alone raises its signal
  // and leaves the selection alone.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(box->picMain(), &dbl);
  EXPECT_EQ(events.log.back(), "DoubleClick");
  EXPECT_EQ(box->ListIndex(), 2) << "a double click selects nothing by itself";
}

TEST(UltraBoxWidget, ClickOnAGlyphTicksIt) {
  auto box = MakeBox();
  box->AddItemCheck("check");
  box->AddItem("plain");
  Events events(*box);
  Press(*box, GlyphPoint(*box, 0));
  EXPECT_EQ(box->Item(1).CheckValue, 1);
  EXPECT_EQ(events.log.front(), "ItemChecked 1");
  // A press on the text goes through the same handler as one on the glyph, and only the position
  // decides whether the tick changes.
  Press(*box, RowPoint(*box, 0));
  EXPECT_EQ(box->Item(1).CheckValue, 1) << "a click on the text does not toggle";
  EXPECT_EQ(box->ListIndex(), 1);
}

TEST(UltraBoxWidget, KeysMoveTheSelectionAndTickItems) {
  auto box = MakeBox();
  box->AddItem("one");
  box->AddItemCheck("two");
  box->AddItem("three");
  box->SetMultiSelect(true);
  Events events(*box);
  Press(*box, RowPoint(*box, 0));
  Key(*box, Qt::Key_Down);
  EXPECT_EQ(box->ListIndex(), 2);
  EXPECT_EQ(box->ItemText(), "two");
  Key(*box, Qt::Key_Space);
  EXPECT_EQ(box->Item(2).CheckValue, 1);
  EXPECT_EQ(events.log.back(), "Click");
  EXPECT_NE(std::find(events.log.begin(), events.log.end(), "ItemChecked 2"), events.log.end());

  // The Ctrl key is sent as a key of its own, because the list learns of it from key events. The
  // modifier flag on the later events only matches what a keyboard would send.
  Key(*box, Qt::Key_Control);
  Key(*box, Qt::Key_Up, QEvent::KeyPress, Qt::ControlModifier);
  EXPECT_EQ(box->ListIndex(), 1);
  EXPECT_TRUE(box->IsSelected(1, false, true));
  EXPECT_TRUE(box->IsSelected(2, false, true)) << "Ctrl held: added to the selection";
  Press(*box, RowPoint(*box, 2), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_TRUE(box->IsSelected(3, false, true));
  Key(*box, Qt::Key_Control, QEvent::KeyRelease);
  EXPECT_EQ(box->ModifierHeld(), 0);
  // With Ctrl released, a plain press drops the whole multiple selection and keeps only the row
  // pressed.
  Press(*box, RowPoint(*box, 0));
  EXPECT_TRUE(box->IsSelected(1, false, true));
  EXPECT_FALSE(box->IsSelected(2, false, true));
  EXPECT_FALSE(box->IsSelected(3, false, true));
  EXPECT_NE(std::find(events.log.begin(), events.log.end(), "Ctrl 1"), events.log.end());
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "Ctrl 0"), 1);
}

TEST(UltraBoxWidget, ScrollBarsFollowTheList) {
  auto box = MakeBox();
  // With Paint off the 201 rows are added without drawing. Turning it on repaints and brings the
  // scroll bars up to date, which the checks below read.
  box->SetPaint(false);
  for (int i = 1; i <= 200; ++i) box->AddItem("row " + std::to_string(i));
  // 120 wide letters cannot fit into 320 pixels, so the horizontal bar has to appear as well.
  box->AddItem(std::string(120, 'W'));
  box->SetPaint(true);
  EXPECT_TRUE(box->VS()->isVisibleTo(box.get()));
  EXPECT_TRUE(box->HS()->isVisibleTo(box.get()));
  EXPECT_EQ(box->VS()->maximum(), box->VerticalBarState().max);
  EXPECT_EQ(box->VS()->x(), kWidth - box->VS()->width() - 2);
  EXPECT_EQ(box->HS()->y(), kHeight - box->HS()->height() - 3);

  Events events(*box);
  // setValue sends the same change signal as a drag. A single VerticalScroll in the log shows that
  // moving the bar and updating the list do not set each other off again.
  box->VS()->setValue(20);  // the user drags the bar
  EXPECT_EQ(box->TopIndex(), 21);
  EXPECT_EQ(events.log, (std::vector<std::string>{"VerticalScroll 20"}));
  Press(*box, RowPoint(*box, 0));
  EXPECT_EQ(box->ListIndex(), 21);

  box->SetSelected(150, true, true);
  EXPECT_EQ(box->VS()->value(), 149) << "the bar widget follows the list";
  box->Clear();
  EXPECT_FALSE(box->VS()->isVisibleTo(box.get()));
  EXPECT_EQ(box->VS()->value(), 0);
}

TEST(UltraBoxWidget, FocusFrameFollowsTheFocus) {
  auto box = MakeBox();
  box->AddItem("one");
  box->SetSelected(1, true);
  // A window that is not shown does not receive the focus, so the focus events are sent to the
  // surface by hand.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(box->picMain(), &out);
  EXPECT_EQ(box->Item(1).HideFocus, 1);
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(box->picMain(), &in);
  EXPECT_EQ(box->Item(1).HideFocus, 0);
}

TEST(UltraBoxWidget, DisablingTheControlDisablesTheSurface) {
  auto box = MakeBox();
  box->AddItem("one");
  box->SetEnabled(false);
  EXPECT_FALSE(box->picMain()->isEnabled());
  EXPECT_FALSE(box->Enabled());
  EXPECT_FALSE(box->ItemEnabled(1));
  const QColor grey = box->palette().color(QPalette::Disabled, QPalette::Text);
  // The grey comes from the disabled text colour of the palette. The rows must be redrawn with it
  // when the control is switched off.
  EXPECT_FALSE(ColumnsNear(*box, 0, grey, 30).empty()) << "disabled rows in grey text";
  box->SetEnabled(true);
  EXPECT_TRUE(box->picMain()->isEnabled());
  EXPECT_TRUE(box->ItemEnabled(1));
}

TEST(UltraBoxWidget, SavedSettingsAreWrittenAndReadByName) {
  auto box = MakeBox();
  PropertyBag bag;
  box->WriteProperties(bag);
  std::vector<std::string> names;
  for (const auto& [name, value] : bag.Values()) names.push_back(name);
  // The names are compared in the order they were written, so reordering the writes or renaming a
  // setting fails here. Settings saved earlier are found again by these names.
  EXPECT_EQ(names, (std::vector<std::string>{"Style", "Fill", "Font", "Mult", "Sort",
                                             "BACKPICTURE", "SELECTSTYLE"}))
      << "Color is left out while it is white";

  // The scenario editor's vehicle list.
  PropertyBag vsg2;
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(8.25);
  vsg2.Write("Style", 0);
  vsg2.Write("Color", 0);
  vsg2.Write("Fill", 0);
  vsg2.Write("Font", arial);
  vsg2.Write("Mult", true);
  vsg2.Write("Sort", false);
  vsg2.Write("SELECTSTYLE", 0);
  box->ReadProperties(vsg2);
  EXPECT_EQ(box->Style(), 0);
  EXPECT_EQ(box->Color(), 0);
  EXPECT_TRUE(box->MultiSelect());
  EXPECT_FALSE(box->Sorted());
  EXPECT_EQ(box->Font().family(), QStringLiteral("Arial"));
  // Reading a font sets the row height to its line spacing exactly, without the two pixels that a
  // new list adds.
  EXPECT_EQ(box->LineHeightPixels(), QFontMetrics(box->Font()).lineSpacing());
  PropertyBag again;
  box->WriteProperties(again);
  // Colour 0 differs from the white default, so this time it is written, in second place right
  // after Style.
  EXPECT_EQ(again.Read("Color").toInt(), 0);
  EXPECT_EQ(again.Values()[1].first, "Color");

  // Absent values take their defaults; a value that cannot be read is skipped.
  PropertyBag odd;
  // Three cases in one bag: a text that is no number leaves Style at 3, the text "True" is read as
  // a yes, and a missing Color goes back to white instead of keeping the earlier 0.
  odd.Write("Style", QStringLiteral("not a number"));
  odd.Write("Mult", QStringLiteral("True"));
  box->SetStyle(3);
  box->ReadProperties(odd);
  EXPECT_EQ(box->Style(), 3);
  EXPECT_EQ(box->Color(), 0xFFFFFF);
  EXPECT_TRUE(box->MultiSelect());
  EXPECT_EQ(box->Font().family(), QStringLiteral("Arial")) << "no Font: the font stays";
}

TEST(UltraBoxWidget, ScenarioEditorUse) {
  // Fill, repaint once, duplicate a row by shifting texts, remove one.
  auto box = MakeBox();
  Events events(*box);
  box->Clear();
  box->SetPaint(false);
  box->AddItem("Loco", {.FCOLOR = 0, .BCOLOR = 0xFFFFFF});
  box->AddItem("Missing wagon", {.FCOLOR = 255, .BCOLOR = 0xFFFFFF});
  box->AddItem("Van", {.FCOLOR = 0, .BCOLOR = 0xFFFFFF});
  box->SetPaint(true);
  EXPECT_FALSE(ColumnsNear(*box, 1, Vb(255)).empty());

  box->SetSelected(2, true, false, false);
  const std::string copied = box->ItemText();
  // Adds a fourth row to make room for the shifted texts.
  box->AddItem("  ");
  // Works from the bottom up, so each text is copied down before its row is overwritten. For j = 4
  // the target is row 5, which does not exist, and SetItemText ignores it; for j = 3 "Van" moves
  // to row 4. Row 3 is then free for the copy.
  for (int j = box->ListCount(); j >= 3; --j) {
    // ItemText reads the current item, so each row has to be made current before its text can be
    // copied.
    box->SetSelected(j, true, false, false);
    box->SetItemText(j + 1, box->ItemText());
  }
  box->SetItemText(3, copied);
  box->SetItemColors(box->ListCount(), 2, 0xFFFFFF);
  EXPECT_EQ(box->List(1), "Loco");
  EXPECT_EQ(box->List(2), "Missing wagon");
  EXPECT_EQ(box->List(3), "Missing wagon");
  EXPECT_EQ(box->List(4), "Van");

  Press(*box, RowPoint(*box, 3));
  // One press and release logs MouseDown, ItemClicked, MouseUp and Click, so MouseDown is the
  // fourth from the end. The earlier entries come from filling the list.
  EXPECT_EQ(events.log[events.log.size() - 4], "MouseDown 4");
  box->RemoveItem(box->ListIndex());
  EXPECT_EQ(box->ListCount(), 3);
}
