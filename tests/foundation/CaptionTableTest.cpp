// A window's captions from one table by language number.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "foundation/Language.h"
#include "platform/RuntimeError.h"
#include "support/WindowHelpers.h"

// Loads a small text table, captions four widgets in one call and reads each back through its own
// getter: window title, text or group box title.
TEST(CaptionTable, EachControlGetsItsTextAsItShowsIt) {
  ResetSharedState();
  LoadTestLanguage({{9, "Exit"}, {226, "Report:-"}, {229, "Save"}, {421, "Time"}, {65, "Editor"}});
  QWidget window;
  // The window, as parent, deletes the three controls.
  auto* button = new QPushButton(&window);
  auto* label = new QLabel(&window);
  auto* frame = new QGroupBox(&window);
  SetCaptions({{&window, 226}, {button, 9}, {label, 421}, {frame, 65}});
  EXPECT_EQ(window.windowTitle(), "Report:-");
  EXPECT_EQ(button->text(), "Exit");
  EXPECT_EQ(label->text(), "Time");
  EXPECT_EQ(frame->title(), "Editor");
  // A number the table lacks changes no caption.
  try {
    // The valid pair stands first: 229 alone would turn Exit into Save, so the button still
    // reading Exit shows that 9999 stopped the whole call.
    SetCaptions({{button, 229}, {label, 9999}});
    FAIL() << "a missing text must raise error 9";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), errnum::kSubscriptOutOfRange);
  }
  EXPECT_EQ(button->text(), "Exit");
  ResetSharedState();
}
