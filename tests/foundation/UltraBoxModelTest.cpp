// The list behind UltraBox, without a widget: fixed text metrics (6 pixels a character,
// 8 in bold), a surface of 300 x 200 pixels, rows of 16 pixels (240 twips).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "foundation/UltraBoxModel.h"
#include "platform/RuntimeError.h"

namespace {

// Stands in for the widget so that the list logic can be tested without drawing. It supplies fixed
// text widths, counts repaints, notes which items a repaint paints and logs raised events as
// strings. Tests act through the public calls, mouse and key handlers included, and then compare
// the log, the selection and the scroll bar state. As AddItem logs events too, a test that
// compares the whole log clears it just before the action it is about.
class TestList : public UltraBoxModel {
 public:
  // The model takes its size in twips, 15 to a pixel, so the default surface is 4500 x 3000. The
  // size is set before Start.
  explicit TestList(int widthPx = 300, int heightPx = 200) {
    SetSurfaceSize(widthPx * 15, heightPx * 15);
    Start();
  }
  std::vector<std::string> events;
  std::vector<int> painted;  // items painted by the last repaint
  int repaints = 0;

  // Twips of a click in the middle of the text of visible row r.
  static float RowX() { return 1500; }
  // Row r counts from 0 at the top of the view, whatever is scrolled there. With 240 twips a row,
  // row 1 gives 240 + 120 = 360.
  float RowY(int r) const { return static_cast<float>(LineHeightTwips() * r + LineHeightTwips() / 2); }
  // A point inside the glyph box of visible row r.
  float GlyphY(int r) const { return static_cast<float>((LineHeightPixels() * r + 3 + 8) * 15); }
  static float GlyphX() { return 9 * 15; }

 protected:
  double ListTextWidthTwips(std::string_view t) const override { return 90.0 * t.size(); }
  // Bold has to be wider than plain here, or the width test could not tell whether a bold code was
  // taken into account while measuring.
  double MeasuringTextWidthTwips(std::string_view t, TextStyle s) const override {
    return (s.bold ? 120.0 : 90.0) * t.size();
  }
  double FontLineHeightTwips() const override { return 14 * 15; }
  // The list is emptied before the base class draws, since drawing calls PaintRow for each row.
  // Emptied later, or not at all, it would no longer hold just the items of the last repaint.
  void RenderSurface() override {
    ++repaints;
    painted.clear();
    UltraBoxModel::RenderSurface();
  }
  // Replaces the real painting and draws nothing; only the item number matters to these tests.
  void PaintRow(DrawPass&, int, int i) override { painted.push_back(i); }
  void RaiseClick() override { events.push_back("Click"); }
  void RaiseMouseDown(int i) override { events.push_back("MouseDown " + std::to_string(i)); }
  void RaiseItemChecked(int i) override { events.push_back("ItemChecked " + std::to_string(i)); }
  void RaiseItemClicked(int b, int s, float, float) override {
    events.push_back("ItemClicked " + std::to_string(b) + " " + std::to_string(s));
  }
  void RaiseVerticalScroll(int v) override { events.push_back("VerticalScroll " + std::to_string(v)); }
  void RaiseItemAdded() override { events.push_back("ItemAdded"); }
  void RaiseCtrl(int v) override { events.push_back("Ctrl " + std::to_string(v)); }
};

void AddPlain(TestList& list, std::initializer_list<const char*> texts) {
  for (const char* t : texts) list.AddItem(t);
}

// IsSelected without flags also answers true for a ticked check box that is not selected, so on
// lists with check boxes this can return more than the highlighted items.
std::vector<int> SelectedItems(const UltraBoxModel& list) {
  std::vector<int> out;
  for (int i = 1; i <= list.ListCount(); ++i)
    if (list.IsSelected(i)) out.push_back(i);
  return out;
}

// Asks for the raw text with its codes, so that a sorting test can tell "}3Beta" from "Beta".
std::vector<std::string> Texts(const UltraBoxModel& list) {
  std::vector<std::string> out;
  for (int i = 1; i <= list.ListCount(); ++i) out.push_back(list.List(i, true));
  return out;
}

}  // namespace

TEST(UltraBoxModel, NewListIsEmptyWithNoCurrentItem) {
  TestList list;
  EXPECT_EQ(list.ListCount(), 0);
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(list.ItemText(), "");
  EXPECT_EQ(list.TopIndex(), 1);
  EXPECT_TRUE(list.Paint());
  EXPECT_EQ(list.LineHeightPixels(), 16) << "start-up rows: font height plus two pixels";
  EXPECT_EQ(list.LineHeightTwips(), 240);
}

TEST(UltraBoxModel, ItemsAreNumberedFromOneAndLoseTheirLineBreaks) {
  TestList list;
  list.AddItem("a\r\nb");
  list.AddItem("second");
  EXPECT_EQ(list.ListCount(), 2);
  EXPECT_EQ(list.List(1), "ab");
  EXPECT_EQ(list.List(2), "second");
  // Items run from 1 to ListCount, and the numbers just outside that range answer with an empty
  // text instead of failing.
  EXPECT_EQ(list.List(0), "") << "slot 0 never holds an item";
  EXPECT_EQ(list.List(3), "");
  list.SetItemText(1, "a\r\nb");
  EXPECT_EQ(list.List(1), "a\r\nb") << "SetItemText keeps the text unchanged";
  list.SetItemText(7, "ignored");  // a bad index changes nothing
  EXPECT_EQ(list.ListCount(), 2);
  // Two events for two AddItem calls: neither SetItemText call, with a good index or a bad one,
  // counts as adding.
  EXPECT_EQ(std::count(list.events.begin(), list.events.end(), "ItemAdded"), 2);
}

TEST(UltraBoxModel, AddItemFillsDefaultsFromTheListAndTheSystemColours) {
  TestList list;
  list.AddItem("plain");
  // Each colour given here differs from its default, so a value that was dropped and replaced by
  // the default would show.
  list.AddItem("own", {.FCOLOR = 255, .BCOLOR = 0x00FF00, .HCOLOR = 0x123456, .HTEXT = 0x654321});
  list.AddItemProgressBar("bar");
  const UltraBoxItem& a = list.Item(1);
  EXPECT_EQ(a.BCOLOR, 0xFFFFFF);
  EXPECT_EQ(a.FCOLOR, 0x000000);
  EXPECT_EQ(a.HTEXT, 0xFFFFFF);
  EXPECT_EQ(a.HCOLOR, 0xD77800);
  EXPECT_TRUE(a.Enabled);
  EXPECT_EQ(a.TRANSColor, -1);
  const UltraBoxItem& b = list.Item(2);
  EXPECT_EQ(b.FCOLOR, 255);
  EXPECT_EQ(b.BCOLOR, 0x00FF00);
  EXPECT_EQ(b.HCOLOR, 0x123456);
  EXPECT_EQ(b.HTEXT, 0x654321);
  const UltraBoxItem& c = list.Item(3);
  EXPECT_EQ(c.ProgressBarMax, 100);
  EXPECT_EQ(c.ProgressBarValue, 1);
  // No progress colour was given, so the bar takes the highlight colour of its own item.
  EXPECT_EQ(c.ProgressBarProgressColor, c.HCOLOR);
}

TEST(UltraBoxModel, AlignmentBecomesTheDrawingFormat) {
  // Pairs of the Alignment asked for and the TextFormat stored. The values 1 and 2 change places
  // on the way, and a value outside the known ones, such as 7, falls back to 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 2}, {2, 1}, {7, 0}};
  TestList list;
  for (auto [alignment, format] : cases) {
    list.AddItem("x", {.Alignment = alignment});
    EXPECT_EQ(list.Item(list.ListCount()).TextFormat, format) << "Alignment " << alignment;
  }
}

TEST(UltraBoxModel, ItemKindsAndMakeItemX) {
  TestList list;
  // The kinds as ItemTypeX reports them are 0 for an option, 1 for a check box, 2 for a progress
  // bar and 3 for a plain item. The last argument of AddItemOption is the option's group.
  list.AddItem("both", {.UseCheckBox = true, .UseOptionBox = true});
  list.AddItemOption("opt", 0, true, -1, -1, -1, -1, 4);
  list.AddItemProgressBar("bar");
  list.AddItem("plain");
  EXPECT_EQ(list.ItemTypeX(1), 1) << "a check box wins when both are asked for";
  EXPECT_FALSE(list.Item(1).UseOptionBox);
  EXPECT_EQ(list.ItemTypeX(2), 0);
  EXPECT_EQ(list.GetItemOptGrp(2), 4);
  EXPECT_EQ(list.ItemTypeX(3), 2);
  EXPECT_EQ(list.ItemTypeX(4), 3);

  list.MakeItemX(3, 3);
  EXPECT_EQ(list.ItemTypeX(3), 2) << "plain keeps the progress bar";
  list.MakeItemX(4, 0, 9);
  EXPECT_EQ(list.ItemTypeX(4), 0);
  EXPECT_EQ(list.GetItemOptGrp(4), 9);
  // Choosing the option first gives the next conversion something to reset: turning the item into
  // a check box must bring OptionValue back to 0.
  list.SetSelected(4, true);
  EXPECT_EQ(list.Item(4).OptionValue, 1);
  list.MakeItemX(4, 1);
  EXPECT_EQ(list.ItemTypeX(4), 1);
  EXPECT_EQ(list.Item(4).OptionValue, 0);
  // For a progress bar the fourth argument is the maximum and the fifth the colour; the group in
  // between plays no part in what is checked here.
  list.MakeItemX(4, 2, 0, 50, 0x0000FF);
  EXPECT_EQ(list.ItemTypeX(4), 2);
  EXPECT_EQ(list.GetProgressMax(4), 50);
  list.MakeItemX(4, 9);  // no such kind: nothing
  EXPECT_EQ(list.ItemTypeX(4), 2);
}

// Members fall into two groups when an index names no item. Some raise RuntimeError number 9,
// others return 0, false or an empty text, or do nothing. Callers can come to depend on either
// answer, so moving a member from one group to the other changes behaviour.
TEST(UltraBoxModel, BadIndexesFailOrAnswerQuietlyByMember) {
  TestList list;
  list.AddItemProgressBar("bar");
  // True only for a RuntimeError numbered 9. A call that returns normally, or fails with another
  // number, gives false; an exception of another type is not caught here and fails the test.
  auto fails = [](auto&& call) {
    try {
      call();
    } catch (const RuntimeError& e) {
      return e.Number() == 9;
    }
    return false;
  };
  EXPECT_TRUE(fails([&] { list.GetItemOptGrp(2); }));
  EXPECT_TRUE(fails([&] { list.ItemEnabled(0); }));
  EXPECT_TRUE(fails([&] { list.ItemTypeX(-1); }));
  EXPECT_TRUE(fails([&] { list.MakeItemX(5, 1); }));
  EXPECT_TRUE(fails([&] { list.SetItemColors(5, 0, 1); }));
  EXPECT_TRUE(fails([&] { list.SetItemPicture(5, QImage()); }));
  EXPECT_EQ(list.GetProgressMax(5), 0);
  EXPECT_EQ(list.GetProgressValue(5), 0);
  EXPECT_FALSE(list.IsSelected(5));
  EXPECT_EQ(list.List(5), "");
  list.SetSelected(5, true);
  EXPECT_EQ(list.ListIndex(), -1) << "a bad index to SetSelected changes nothing";
  list.SetEnabled(5, false);
  list.SetProgressValue(5, 3);
  list.RemoveItem(5);
  list.RemoveItem(-2);
  EXPECT_EQ(list.ListCount(), 1) << "an index naming no item removes nothing";

  // ItemText fails when ListIndex names an item that is gone.
  list.SetSelected(1, true);
  // RemoveItem leaves ListIndex at 1 although the list is now empty. That is unlike a new list,
  // where ListIndex is -1 and ItemText answers with an empty text.
  list.RemoveItem(1);
  EXPECT_TRUE(fails([&] { list.ItemText(); }));
}

// Only a brace followed by a known lower-case letter or digit is removed, together with that
// character. In "a}}b" the first brace is followed by another brace and stays, then "}b" goes,
// which leaves "a}". In "}}00" the same reading leaves "}0".
TEST(UltraBoxModel, StripCodesRemovesOnlyTheKnownCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"a}3red}rback", "aredback"}, {"}bBold}n plain", "Bold plain"}, {"x}zy", "x}zy"},
      {"a}}b", "a}"},               {"}B upper", "}B upper"},        {"}}00", "}0"},
      {"}0}1}2}3}4}5}6}7}8}9}i}b}u}n}r", ""}, {"no codes", "no codes"}};
  for (auto [in, out] : cases) EXPECT_EQ(UltraBoxModel::StripCodes(in), out) << in;
}

// The text is cut at each brace. The first piece is plain text with code -1; in each later piece
// the first character is looked up, and it is dropped from the text only if it is a known code.
// Colour codes give the colour itself, zero or above, while style codes give negative numbers.
TEST(UltraBoxModel, FormattedTextSplitsIntoCodedPieces) {
  auto pieces = UltraBoxModel::SplitFormatted("a}3red}rback");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].code, -1);
  EXPECT_EQ(pieces[0].text, "a");
  EXPECT_EQ(pieces[1].code, 0x0000FF);
  EXPECT_EQ(pieces[1].text, "red");
  EXPECT_EQ(pieces[2].code, -6);
  EXPECT_EQ(pieces[2].text, "back");

  pieces = UltraBoxModel::SplitFormatted("x}zy");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].code, -1);
  EXPECT_EQ(pieces[1].text, "zy") << "an unknown code is drawn whole, its brace lost";

  pieces = UltraBoxModel::SplitFormatted("a}}b");
  ASSERT_EQ(pieces.size(), 2u) << "the empty piece is skipped";
  EXPECT_EQ(pieces[1].code, -3);
  EXPECT_EQ(pieces[1].text, "") << "b after }} is read as the bold code";

  pieces = UltraBoxModel::SplitFormatted("3}B");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text, "3") << "the first piece is never a code";
  EXPECT_EQ(pieces[1].code, -1);
  // Codes are case-sensitive: 'I' is unknown here, although StripCodes removes "}i".
  EXPECT_EQ(UltraBoxModel::CodeValue('0'), 0x808000);
  EXPECT_EQ(UltraBoxModel::CodeValue('9'), 0x800080);
  EXPECT_EQ(UltraBoxModel::CodeValue('u'), -4);
  EXPECT_EQ(UltraBoxModel::CodeValue('n'), -5);
  EXPECT_EQ(UltraBoxModel::CodeValue('I'), -1);
}

TEST(UltraBoxModel, ItemTextAndListStripCodesUnlessTagsAreKept) {
  TestList list;
  list.AddItem("a}3red}rback");
  EXPECT_EQ(list.List(1), "aredback");
  EXPECT_EQ(list.List(1, true), "a}3red}rback");
  list.SetSelected(1, true);
  EXPECT_EQ(list.ItemText(), "aredback");
  EXPECT_EQ(list.ItemText(true), "a}3red}rback");
}

// The width is kept in twips as a running maximum over the items added. The braces and code
// letters must not count: "}bABCD}nx" measures as four bold characters and one plain, 480 + 90 =
// 570.
TEST(UltraBoxModel, MaxItemWidthGrowsWithTheWidestMeasuredItem) {
  TestList list;
  list.AddItem("abcd");  // 4 x 90
  EXPECT_EQ(list.MaxItemWidth(), 360);
  list.AddItem("ab");
  EXPECT_EQ(list.MaxItemWidth(), 360) << "it only grows";
  list.AddItem("}bABCD}nx");  // bold in the measuring font: 4 x 120 + 90
  EXPECT_EQ(list.MaxItemWidth(), 570);
  QImage pic(8, 8, QImage::Format_RGB32);
  // A picture takes two row heights less three pixels, 29 px or 435 twips, and the six characters
  // add 540, giving 975.
  list.AddItem("abcdef", {.pPicture = pic});  // (2 x 16 - 3) px + 540
  EXPECT_EQ(list.MaxItemWidth(), 29 * 15 + 540);
  list.Clear();
  EXPECT_EQ(list.MaxItemWidth(), 0);
}

// With Paint on, each AddItem to a sorted list puts the new item in its place. With Paint off the
// item goes to the end, and only Refresh sorts it in; turning Paint back on is not enough.
TEST(UltraBoxModel, SortingWhilePaintIsOffWaitsForRefresh) {
  TestList list;
  list.SetSorted(true);
  list.AddItem("b");
  list.AddItem("a");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b"}));
  list.SetPaint(false);
  list.AddItem("0first");
  EXPECT_EQ(list.List(3), "0first") << "with Paint off the new item stays last";
  list.SetPaint(true);
  EXPECT_EQ(list.List(3), "0first") << "painting does not sort";
  list.Refresh();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"0first", "a", "b"}));
}

// The sort key is the text without codes, in upper case, while the item keeps its raw text.
// "}bALPHB" is compared as ALPHB and so follows "alpha", which is compared as ALPHA.
TEST(UltraBoxModel, SortedOrdersByStrippedUpperCaseText) {
  TestList list;
  AddPlain(list, {"zeta", "}3Beta", "alpha", "}bALPHB", "Gamma"});
  list.SetSorted(true);
  EXPECT_EQ(Texts(list),
            (std::vector<std::string>{"alpha", "}bALPHB", "}3Beta", "Gamma", "zeta"}));
  // Two items are the smallest list that needs a swap, so an off-by-one slip at the ends of the
  // sorting loop would show here.
  TestList two;
  AddPlain(two, {"b", "a"});
  two.SetSorted(true);
  EXPECT_EQ(Texts(two), (std::vector<std::string>{"a", "b"}));
  list.SetSorted(false);
  list.AddItem("aaa");
  EXPECT_EQ(list.List(6), "aaa") << "Sorted False does not reorder";
}

TEST(UltraBoxModel, SortingManyItemsGivesKeysInOrder) {
  TestList list;
  std::mt19937 rng(7);
  // Paint stays off until the end of the test, so the 2000 additions cause no repaints. SetSorted
  // still sorts at once, unlike AddItem, which leaves a new item at the end while Paint is off.
  list.SetPaint(false);
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    // The length is drawn afresh on each pass of the loop, which gives 1 to 6 letters with short
    // texts the more common. Adding 32 turns an ASCII capital into its small letter. Short texts
    // make duplicate keys likely.
    for (int k = 0; k < 1 + static_cast<int>(rng() % 6); ++k) s.push_back(static_cast<char>('A' + rng() % 26 + (rng() % 2) * 32));
    list.AddItem(s);
  }
  list.SetSorted(true);
  ASSERT_EQ(list.ListCount(), 2000);
  for (int i = 1; i < list.ListCount(); ++i) {
    std::string a = list.List(i), b = list.List(i + 1);
    std::transform(a.begin(), a.end(), a.begin(), ::toupper);
    std::transform(b.begin(), b.end(), b.begin(), ::toupper);
    // Less-or-equal, because equal keys are allowed; the order among them is not checked.
    ASSERT_LE(a, b) << "at " << i;
  }
}

TEST(UltraBoxModel, ChangingColorRepaintsOnlyDefaultBackgrounds) {
  TestList list;
  list.AddItem("default");
  list.AddItem("own", {.BCOLOR = 0x00FF00});
  // An item still showing the list's default background follows the new colour, while the one
  // given its own background keeps it. Items added afterwards start with the new colour.
  list.SetColor(0xFF0000);
  EXPECT_EQ(list.Color(), 0xFF0000);
  EXPECT_EQ(list.Item(1).BCOLOR, 0xFF0000);
  EXPECT_EQ(list.Item(2).BCOLOR, 0x00FF00);
  list.AddItem("new");
  EXPECT_EQ(list.Item(3).BCOLOR, 0xFF0000);
  EXPECT_FALSE(list.SettingsChanged()) << "Color does not mark the settings";
  list.SetFillView(2);
  EXPECT_TRUE(list.SettingsChanged());
}

TEST(UltraBoxModel, SetSelectedSingleAndMultipleSelection) {
  TestList list;
  AddPlain(list, {"1", "2", "3", "4"});
  list.SetMultiSelect(true);
  list.SetSelected(1, true);
  list.SetSelected(2, true);
  list.SetSelected(3, true);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{3})) << "no key held: one item";
  EXPECT_EQ(list.ListIndex(), 3);

  // Key code 17 with shift state 2 is Ctrl. The model remembers the key as held until the matching
  // KeyUp, and SetSelected looks at that state; without the KeyUp below, later selections would go
  // on adding.
  list.KeyDown(17, 2);  // Ctrl held
  EXPECT_EQ(list.ModifierHeld(), 1);
  list.SetSelected(1, true);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1, 3})) << "Ctrl adds to the selection";
  list.KeyUp(17, 0);

  list.SetSelected(3, false);
  EXPECT_EQ(list.ListIndex(), 3) << "current but not selected";
  EXPECT_FALSE(list.IsSelected(3));
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1})) << "the rest is left as it was";
}

// Choosing an option clears the others with the same group number and no more: item 3 is in group
// 2 and keeps its value when item 2 replaces item 1 in group 1.
TEST(UltraBoxModel, SetSelectedOnAnOptionClearsItsGroup) {
  TestList list;
  list.AddItemOption("a", 0, true, -1, -1, -1, -1, 1);
  list.AddItemOption("b", 0, true, -1, -1, -1, -1, 1);
  list.AddItemOption("other group", 0, true, -1, -1, -1, -1, 2);
  list.AddItemCheck("check");
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  EXPECT_EQ(list.Item(1).OptionValue, 1);
  EXPECT_EQ(list.Item(3).OptionValue, 1);
  list.SetSelected(2, true);
  EXPECT_EQ(list.Item(1).OptionValue, 0);
  EXPECT_EQ(list.Item(2).OptionValue, 1);
  EXPECT_EQ(list.Item(3).OptionValue, 1);
  list.SetSelected(4, true);
  EXPECT_EQ(list.Item(4).CheckValue, 1);
  // The third argument asks for the item to be scrolled to the top, the fourth to select it
  // without touching its tick or option value.
  list.SetSelected(4, true, false, true);  // justselect leaves the tick alone
  EXPECT_EQ(list.Item(4).CheckValue, 1);
  list.SetSelected(4, false);
  EXPECT_EQ(list.Item(4).CheckValue, 0);
}

TEST(UltraBoxModel, IsSelectedFlags) {
  TestList list;
  list.AddItemCheck("ticked, not selected");
  list.AddItem("selected");
  list.SetSelected(1, true);
  // Moves the selection away and leaves the tick behind, so that item 1 is ticked only and item 2
  // selected only. The table below needs the two states apart.
  list.SetSelected(2, true);  // unselects item 1, keeps its tick
  ASSERT_EQ(list.Item(1).CheckValue, 1);
  ASSERT_FALSE(list.Item(1).Selected);
  struct Case { int index; bool checkOnly, noCheck, expected; };
  // With no flag, a tick or a selection is enough. checkOnly looks at the tick alone and noCheck
  // at the selection alone. With both set checkOnly wins, as item 1 is ticked but not selected and
  // still answers true.
  const Case cases[] = {{1, false, false, true}, {1, true, false, true}, {1, false, true, false},
                        {1, true, true, true},   {2, false, false, true}, {2, true, false, false},
                        {2, false, true, true}};
  for (const Case& c : cases)
    EXPECT_EQ(list.IsSelected(c.index, c.checkOnly, c.noCheck), c.expected)
        << c.index << " " << c.checkOnly << c.noCheck;
}

TEST(UltraBoxModel, ProgressValues) {
  TestList list;
  list.AddItemProgressBar("bar", 0, true, -1, -1, -1, -1, 40, 5);
  list.AddItem("plain");
  EXPECT_EQ(list.GetProgressMax(1), 40);
  EXPECT_EQ(list.GetProgressValue(1), 5);
  // Values are held to the maximum at the upper end only: 99 becomes 40, while -3 is stored as it
  // is.
  list.SetProgressValue(1, 99);
  EXPECT_EQ(list.GetProgressValue(1), 40);
  list.SetProgressValue(1, -3);
  EXPECT_EQ(list.GetProgressValue(1), -3);
  list.SetProgressValue(2, 10);
  // The stored field keeps its default of 1, while GetProgressValue answers 0 for an item without
  // a bar.
  EXPECT_EQ(list.Item(2).ProgressBarValue, 1) << "an item without a bar is not changed";
  EXPECT_EQ(list.GetProgressValue(2), 0);
}

TEST(UltraBoxModel, RemoveItemKeepsListIndexWhereItWas) {
  TestList list;
  AddPlain(list, {"a", "b", "c"});
  list.RemoveItem(0);
  EXPECT_EQ(list.ListCount(), 3);
  list.SetSelected(2, true);
  // ListIndex is a position and does not follow an item. After item 2 goes, position 2 names "c".
  list.RemoveItem(2);
  EXPECT_EQ(list.ListCount(), 2);
  EXPECT_EQ(list.ListIndex(), 2);
  EXPECT_EQ(list.ItemText(), "c") << "the item that moved into its place";
}

TEST(UltraBoxModel, DisablingTheListKeepsEachItemsOwnState) {
  TestList list;
  list.AddItem("on");
  list.AddItem("off", {.Enabled = false});
  list.SetSelected(1, true);
  list.SetEnabled(false);
  // The first call saves each item's own state and disables it. If the second call saved again, it
  // would record item 1 as disabled, and enabling the list would not bring it back.
  list.SetEnabled(false);  // twice: the saved states survive
  EXPECT_FALSE(list.Enabled());
  EXPECT_FALSE(list.ItemEnabled(1));
  list.SetEnabled(true);
  EXPECT_TRUE(list.ItemEnabled(1));
  EXPECT_FALSE(list.ItemEnabled(2));
  EXPECT_FALSE(list.IsSelected(1)) << "the selection is not restored";

  list.AddItemCheck("c");
  list.SetSelected(3, true);
  // With an index, SetEnabled acts on one item, and disabling it also clears its tick and its
  // selection.
  list.SetEnabled(3, false);
  EXPECT_EQ(list.Item(3).CheckValue, 0);
  EXPECT_FALSE(list.Item(3).Selected);
}

// Find matches the start of the text and FindInStr matches anywhere, both ignoring case. The codes
// are part of the text compared, so "ab" passes over "}3ABC" and "xabc" and finds item 3, while
// "}3a" finds item 1. An empty search matches the first item.
TEST(UltraBoxModel, FindMatchesEnabledItemsByTheirRawText) {
  TestList list;
  AddPlain(list, {"}3ABC", "xabc", "ABC"});
  list.AddItem("abd", {.Enabled = false});
  EXPECT_EQ(list.Find("ab"), 3);
  EXPECT_EQ(list.FindInStr("bc"), 1);
  EXPECT_EQ(list.Find("abd"), -1) << "disabled items are passed over";
  EXPECT_EQ(list.Find("none"), -1);
  EXPECT_EQ(list.Find(""), 1);
  EXPECT_EQ(list.Find("}3a"), 1);
}

TEST(UltraBoxModel, ClearEmptiesTheListAndResetsTheView) {
  TestList list;
  for (int i = 0; i < 50; ++i) list.AddItem("row " + std::to_string(i));
  // Scrolls away from the top, so that Clear has a view to reset.
  list.SetSelected(40, true, true);
  ASSERT_GT(list.TopIndex(), 1);
  list.Clear();
  EXPECT_EQ(list.ListCount(), 0);
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(list.TopIndex(), 1);
  EXPECT_EQ(list.VerticalBarState().value, 0);
  EXPECT_FALSE(list.VerticalBarState().visible);
  EXPECT_FALSE(list.HorizontalBarState().visible);
}

TEST(UltraBoxModel, RepaintDrawsOnlyTheRowsThatFit) {
  TestList list;  // 200 px: (3000 - 90) \ 240 = 12 rows
  EXPECT_EQ(list.VisibleRows(false), 12);
  for (int i = 0; i < 11; ++i) list.AddItem("r");
  EXPECT_FALSE(list.NeedsVerticalBar(false));
  EXPECT_FALSE(list.VerticalBarState().visible);
  EXPECT_EQ(list.painted.size(), 11u);
  // 100 items with 12 visible rows give a bar from 0 to 88. A bar value v puts item v + 1 at the
  // top, so 30 shows item 31 first.
  for (int i = 0; i < 89; ++i) list.AddItem("r");
  EXPECT_TRUE(list.VerticalBarState().visible);
  EXPECT_EQ(list.VerticalBarState().max, 100 - 12);
  EXPECT_EQ(list.painted.size(), 12u);
  EXPECT_EQ(list.painted.front(), 1);

  list.events.clear();
  list.SetVerticalPosition(30);
  EXPECT_EQ(list.TopIndex(), 31);
  EXPECT_EQ(list.painted.front(), 31);
  EXPECT_EQ(list.events, (std::vector<std::string>{"VerticalScroll 30"}));
  list.SetVerticalPosition(500);
  EXPECT_EQ(list.VerticalBarState().value, 88) << "held inside the bar's range";

  list.SetPaint(false);
  // Taken after Paint is switched off, so a repaint caused by the switch itself would not disturb
  // the count.
  const int before = list.repaints;
  list.AddItem("quiet");
  list.SetSelected(2, true);
  EXPECT_EQ(list.repaints, before) << "Paint off suspends drawing";
}

TEST(UltraBoxModel, HorizontalBarAppearsForWideItems) {
  TestList list;
  list.AddItem(std::string(30, 'w'));  // 30 x 6 px fits in 300 px
  EXPECT_FALSE(list.HorizontalBarState().visible);
  list.AddItem(std::string(60, 'w'));  // 360 px does not
  EXPECT_TRUE(list.HorizontalBarState().visible);
  // The range is the 60 px of overhang, plus the width of the vertical bar and 8 px more, so that
  // the end of the widest text can be scrolled clear of the bar.
  EXPECT_EQ(list.HorizontalBarState().max, 360 - 300 + list.VerticalBarWidth() + 8);
}

TEST(UltraBoxModel, SetSelectedScrollsToTheItem) {
  TestList list;
  for (int i = 0; i < 100; ++i) list.AddItem("row");
  list.SetSelected(20, true);
  EXPECT_EQ(list.VerticalBarState().value, 0) << "without MoveSelectionToTop it stays";
  list.SetSelected(20, true, true);
  EXPECT_EQ(list.TopIndex(), 20);
  // Item 95 at the top would need a bar value of 94, but 100 items with 12 rows allow only 88.
  list.SetSelected(95, true);
  EXPECT_EQ(list.VerticalBarState().value, 88) << "beyond the range: to the end";
  list.SetSelected(50, true);
  EXPECT_EQ(list.TopIndex(), 50) << "above the top: it becomes the top";
}

// HitTest answers with an item number, or 0 when no usable item is under the point. The tested
// misses are a disabled row, both side edges and the space below the last full row: 4480 twips
// lies inside the 4500 wide surface, and row 12 would be the thirteenth. After scrolling by 10,
// visible row 0 is item 11.
TEST(UltraBoxModel, HitTestFindsTheRowUnderThePoint) {
  TestList list;
  for (int i = 0; i < 30; ++i) list.AddItem("row");
  list.SetEnabled(3, false);
  EXPECT_EQ(list.HitTest(TestList::RowX(), list.RowY(0)), 1);
  EXPECT_EQ(list.HitTest(TestList::RowX(), list.RowY(4)), 5);
  EXPECT_EQ(list.HitTest(TestList::RowX(), list.RowY(2)), 0) << "disabled";
  EXPECT_EQ(list.HitTest(0.5f, list.RowY(0)), 0) << "left of the zone";
  EXPECT_EQ(list.HitTest(4480, list.RowY(0)), 0) << "under the vertical bar";
  EXPECT_EQ(list.HitTest(TestList::RowX(), list.RowY(12)), 0) << "below the rows that fit";
  list.SetVerticalPosition(10);
  EXPECT_EQ(list.HitTest(TestList::RowX(), list.RowY(0)), 11);
}

TEST(UltraBoxModel, MousePressSelectsAndRaisesMouseDownThenItemClicked) {
  TestList list;
  AddPlain(list, {"a", "b", "c"});
  list.SetMultiSelect(true);
  list.events.clear();
  list.MousePress(1, 0, TestList::RowX(), list.RowY(1));
  EXPECT_EQ(list.ListIndex(), 2);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{2}));
  EXPECT_EQ(list.events, (std::vector<std::string>{"MouseDown 2", "ItemClicked 1 0"}));

  // The held state comes from KeyDown. Both presses that follow therefore toggle the row they hit
  // and leave the other rows alone, where a plain press would select that row only.
  list.KeyDown(16, 1);  // Shift acts as Ctrl
  list.MousePress(1, 1, TestList::RowX(), list.RowY(0));
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1, 2}));
  list.MousePress(1, 1, TestList::RowX(), list.RowY(1));
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1})) << "a second press toggles it off";
  EXPECT_EQ(list.ListIndex(), 2);
  list.KeyUp(16, 0);

  list.events.clear();
  // Visible row 8 lies below the three items. The press changes no selection, but the events are
  // still raised, and MouseDown carries the current ListIndex.
  list.MousePress(2, 0, TestList::RowX(), list.RowY(8));  // below the items
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1}));
  EXPECT_EQ(list.events, (std::vector<std::string>{"MouseDown 2", "ItemClicked 2 0"}));
}

TEST(UltraBoxModel, PressingGlyphsTogglesChecksAndChoosesOptions) {
  TestList list;
  list.AddItemCheck("check");
  list.AddItemOption("a", 0, true, -1, -1, -1, -1, 1);
  list.AddItemOption("b", 0, true, -1, -1, -1, -1, 1);
  list.events.clear();

  // A press in the glyph box flips the tick, and ItemChecked comes before MouseDown. Unticking is
  // silent, so a listener that needs to know about it has to read CheckValue.
  list.MousePress(1, 0, TestList::GlyphX(), list.GlyphY(0));
  EXPECT_EQ(list.Item(1).CheckValue, 1);
  EXPECT_EQ(list.events.front(), "ItemChecked 1");
  list.events.clear();
  list.MousePress(1, 0, TestList::GlyphX(), list.GlyphY(0));
  EXPECT_EQ(list.Item(1).CheckValue, 0);
  EXPECT_EQ(list.events.front(), "MouseDown 1") << "unchecking raises nothing";

  list.MousePress(1, 0, TestList::RowX(), list.RowY(0));
  EXPECT_EQ(list.Item(1).CheckValue, 0) << "the text beside the box only selects";
  EXPECT_TRUE(list.Item(1).Selected);

  list.MousePress(1, 0, TestList::GlyphX(), list.GlyphY(1));
  // Options a and b share group 1, so choosing b clears a. Pressing b again leaves it chosen,
  // unlike a check box, and raises no ItemChecked.
  list.MousePress(1, 0, TestList::GlyphX(), list.GlyphY(2));
  EXPECT_EQ(list.Item(1 + 1).OptionValue, 0);
  EXPECT_EQ(list.Item(3).OptionValue, 1);
  EXPECT_EQ(list.ListIndex(), 3);
  list.events.clear();
  list.MousePress(1, 0, TestList::GlyphX(), list.GlyphY(2));
  EXPECT_EQ(list.Item(3).OptionValue, 1) << "a chosen option stays chosen";
  EXPECT_EQ(list.events, (std::vector<std::string>{"MouseDown 3", "ItemClicked 1 0"}));
}

// Down steps over disabled items but stops on the last item whether it is enabled or not. Up stops
// on enabled items only, and with none above it the current item stays where it is.
TEST(UltraBoxModel, ArrowKeysMoveOverDisabledItems) {
  TestList list;
  AddPlain(list, {"1", "2"});
  list.AddItem("3", {.Enabled = false});
  list.AddItem("4", {.Enabled = false});
  list.AddItem("5", {.Enabled = false});
  list.SetSelected(2, true);
  list.events.clear();
  list.KeyDown(40, 0);
  EXPECT_EQ(list.ListIndex(), 5) << "Down takes the last item even when it is disabled";
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{5}));
  EXPECT_EQ(list.events, (std::vector<std::string>{"Click"}));
  list.KeyDown(38, 0);
  EXPECT_EQ(list.ListIndex(), 2) << "Up never lands on a disabled item";
  list.SetEnabled(1, false);
  list.KeyDown(38, 0);
  EXPECT_EQ(list.ListIndex(), 2) << "nothing enabled above";
  list.KeyDown(65, 0);  // any other key: nothing but the Click
  EXPECT_EQ(list.ListIndex(), 2);
}

TEST(UltraBoxModel, CtrlDownOntoASelectedItemUnselectsIt) {
  TestList list;
  AddPlain(list, {"1", "2", "3"});
  list.SetMultiSelect(true);
  list.SetSelected(1, true);
  list.KeyDown(17, 2);
  list.SetSelected(2, true);
  list.SetSelected(1, true);
  ASSERT_EQ(SelectedItems(list), (std::vector<int>{1, 2}));
  // Down moves from item 1 to item 2. As item 2 is already selected and Ctrl is held, arriving
  // there toggles it off, yet it becomes the current item.
  list.KeyDown(40, 2);
  EXPECT_EQ(list.ListIndex(), 2);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1})) << "toggled off, still current";
  list.KeyUp(17, 0);
  list.KeyDown(40, 0);
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{3})) << "without Ctrl: one item";
}

TEST(UltraBoxModel, CtrlEventAndKeyRepeat) {
  TestList list;
  list.AddItem("a");
  list.KeyDown(17, 2);
  EXPECT_TRUE(list.events.empty() || list.events.back() != "Ctrl 1") << "not in single mode";
  EXPECT_EQ(list.ModifierHeld(), 0);
  list.SetMultiSelect(true);
  list.events.clear();
  list.KeyDown(17, 2);
  // The third argument marks an automatic key repeat, which must not raise a second Ctrl event.
  list.KeyDown(17, 2, true);
  list.KeyUp(17, 0);
  EXPECT_EQ(list.events, (std::vector<std::string>{"Ctrl 1", "Ctrl 0"}))
      << "no current item: no Click; the repeat raises nothing";
}

TEST(UltraBoxModel, SpaceTicksTheCurrentItem) {
  TestList list;
  list.AddItemCheck("check");
  list.AddItemOption("a", 0, true, -1, -1, -1, -1, 1);
  list.AddItemOption("b", 0, true, -1, -1, -1, -1, 1);
  // Selecting with justselect makes the item current but leaves it unticked. Otherwise the first
  // Space would untick it.
  list.SetSelected(1, true, false, true);
  list.events.clear();
  list.KeyDown(32, 0);
  EXPECT_EQ(list.Item(1).CheckValue, 1);
  EXPECT_EQ(list.events, (std::vector<std::string>{"ItemChecked 1", "Click"}));
  list.KeyDown(32, 0);
  EXPECT_EQ(list.Item(1).CheckValue, 0);
  list.SetSelected(3, true);  // chooses b
  // Makes option a current without choosing it, so that b is still chosen when Space moves the
  // choice over.
  list.SetSelected(2, true, false, true);
  list.KeyDown(32, 0);
  EXPECT_EQ(list.Item(2).OptionValue, 1);
  EXPECT_EQ(list.Item(3).OptionValue, 0);
  list.SetPaint(false);
  list.KeyDown(40, 0);
  EXPECT_EQ(list.ListIndex(), 2) << "Paint off ignores keys";
}

TEST(UltraBoxModel, ArrowKeysScrollTheView) {
  TestList list;
  for (int i = 0; i < 40; ++i) list.AddItem("row");
  // Item 12 sits on the last of the 12 visible rows, so one step down has to scroll by one.
  // VerticalScroll is raised before Click.
  list.SetSelected(12, true);
  list.events.clear();
  list.KeyDown(40, 0);
  EXPECT_EQ(list.ListIndex(), 13);
  EXPECT_EQ(list.VerticalBarState().value, 1);
  EXPECT_EQ(list.TopIndex(), 2);
  EXPECT_EQ(list.events, (std::vector<std::string>{"VerticalScroll 1", "Click"}));
  // Item 6 is now at the top. Going up from 7 to 6 stays in view and leaves the bar at 5; the next
  // step to item 5 leaves the view and moves it to 4.
  list.SetVerticalPosition(5);
  list.SetSelected(7, true, false, true);
  list.KeyDown(38, 0);
  EXPECT_EQ(list.VerticalBarState().value, 5);
  list.KeyDown(38, 0);
  EXPECT_EQ(list.ListIndex(), 5);
  EXPECT_EQ(list.VerticalBarState().value, 4);
}

TEST(UltraBoxModel, FocusShowsAndHidesTheFocusFrame) {
  TestList list;
  AddPlain(list, {"a", "b"});
  list.SetSelected(2, true);
  list.FocusLost();
  EXPECT_EQ(list.Item(2).HideFocus, 1);
  list.FocusGained();
  EXPECT_EQ(list.Item(2).HideFocus, 0);
  // ListIndex still holds 2 while one item remains. FocusGained notices that and sets it to -1
  // instead of using an item that does not exist.
  list.RemoveItem(2);
  list.FocusGained();
  EXPECT_EQ(list.ListIndex(), -1) << "a current item that is gone is forgotten";
}
