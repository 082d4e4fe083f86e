/*
 * Builds a small notice window from a label and an OK button, with the text kept in a static
 * function so that it can be read without making the window.
 */
#include "utilities/dlgIncremental.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Cp1252.h"
#include "platform/SingleWindow.h"
#include "platform/WindowExit.h"

dlgIncremental::dlgIncremental() : QWidget(nullptr) {
  // Qt deletes the window when it closes, so it has to be created with new and its pointer must
  // not be used after OK is pressed. The layout, label and button are its children and go with it.
  setAttribute(Qt::WA_DeleteOnClose);
  ui::WindowSlot<dlgIncremental>() = this;
  setObjectName("dlgIncremental");
  setWindowTitle("Important Notice:");
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setText(cp1252::ToQStringLineFeeds(Notice()));
  layout->addWidget(Label1, 1);
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  layout->addWidget(OKButton, 0, Qt::AlignHCenter);
  ui::ClosesItsWindow(OKButton);
}

// The literals join into one string of static storage, so the caller never frees it.
const char* dlgIncremental::Notice() {
  return "This appears to be the first time you have used this option. Before using\r\n"
         "Incremental Backup for the first time, you must set up the archive attributes\r\n"
         "of your files as follows:-\r\n"
         "In your file manager (e.g. Windows Explorer), go to your Assets folder, \r\n"
         "RIGHT click on it and then click 'Properties' in the popup menu.\r\n"
         "On the 'General' tab, click the 'Advanced' button and CHECK the option 'Folder is ready for Archiving'\r\n"
         "Click 'OK' and if a popup asks you if you '...want to apply setting to \r\n"
         "all files and subfolders...', answer Yes.  Now do the same thing to your Routes folder.\r\n"
         "You will NOT need to do this again unless, if for some reason you ever delete \r\n"
         "part or all of the backup folders, then you must set this archive attribute before that first run.\r\n";
}
