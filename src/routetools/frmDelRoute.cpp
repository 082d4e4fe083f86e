#include "routetools/frmDelRoute.h"

#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "platform/widgets/TabColumns.h"
#include "platform/Ui.h"
#include "resultgrid/frmListRS.h"
#include "routetools/RouteCheck.h"
#include "routetools/RouteWindowPacks.h"
#include "routetools/RouteStock.h"

frmDelRoute* frmDelRoute::Instance() { return ui::LoadWindow<frmDelRoute>(); }

bool frmDelRoute::IsLoaded() { return ui::OpenWindow<frmDelRoute>() != nullptr; }

namespace {
std::vector<frmDelRoute::Attach>& AttachedCommands() {
  static std::vector<frmDelRoute::Attach> attached;
  return attached;
}
}  // namespace

frmDelRoute::frmDelRoute(const Request& request) : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose);
  // The load lets events run; an opening that arrives meanwhile finds this window.
  ui::WindowSlot<frmDelRoute>() = this;
  setWindowTitle("Select Route");
  c_ = RouteWindowControls::Create(this);
  logic_ = std::make_unique<RouteWindow>(c_, request);
  logic_->CloseWhenIdle = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
  LayOut();

  logic_->Form_Load();

  // A click or a key on a route lists its scenarios; a click on the route already
  // listed lists it again. A mouse press changes the row before the click arrives, so
  // the click alone runs the listing then.
  connect(c_.List1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && QApplication::mouseButtons() == Qt::NoButton) logic_->List1_Click();
  });
  connect(c_.List1, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { logic_->List1_Click(); });
  connect(c_.Command[1], &QPushButton::clicked, this, [this] { logic_->Command1_Click(); });
  connect(c_.Command[12], &QPushButton::clicked, this, [this] { logic_->Command12_Click(); });
  connect(c_.Command[26], &QPushButton::clicked, this, [this] { logic_->Command26_Click(); });
  connect(c_.Command[11], &QPushButton::clicked, this, [this] { logic_->Command11_Click(); });
  connect(c_.Command[2], &QPushButton::clicked, this, [this] { logic_->Command2_Click(); });
  connect(c_.Command[8], &QPushButton::clicked, this, [this] { logic_->Command8_Click(); });
  connect(c_.Command[9], &QPushButton::clicked, this, [this] { logic_->Command9_Click(); });
  logic_->AttachTrackTools();
  check_ = std::make_unique<RouteCheck>(*logic_);
  connect(c_.Command[4], &QPushButton::clicked, this, [this] { check_->Command4_Click(); });
  connect(c_.Command[10], &QPushButton::clicked, this, [this] { check_->Command10_Click(); });
  connect(c_.Command[17], &QPushButton::clicked, this, [this] { check_->Command17_Click(); });
  packs_ = std::make_unique<RoutePacks>(*logic_, *check_);
  packs_->Attach();
  stock_ = std::make_unique<RouteStock>(*logic_);
  stock_->Attach();
  connect(c_.CancelButton, &QPushButton::clicked, this, [this] {
    if (logic_->CancelButton_Click()) close();
  });
  for (Attach attach : AttachedCommands()) attach(*this);
}

frmDelRoute::~frmDelRoute() = default;

frmDelRoute::Commands::Commands(Attach attach) { AttachedCommands().push_back(attach); }

void frmDelRoute::closeEvent(QCloseEvent* event) {
  // Never unloaded under a running command: it is asked to stop, and the window closes
  // when it has ended.
  if (logic_->Busy()) {
    logic_->CancelButton_Click();
    event->ignore();
    return;
  }
  if (!unloaded_) {
    unloaded_ = true;
    logic_->Form_Unload();
  }
  event->accept();
}

void frmDelRoute::LayOut() {
  auto* outer = new QVBoxLayout(this);
  outer->setMenuBar(c_.MenuBar);
  auto* main = new QHBoxLayout;
  outer->addLayout(main);

  // Left: the route list over the scenario grid, each with its headings and count.
  auto* lists = new QGridLayout;
  // The folder heading stands over the list's tab stop: the headings start where the
  // rows' text starts, the first as wide as the column before the stop.
  auto* headings = new QHBoxLayout;
  ui::HeadingsOverPaddedColumn(headings, c_.List1, c_.Label[1], kRouteListTabColumn);
  headings->addWidget(c_.Label[1]);
  headings->addWidget(c_.Label[2]);
  headings->addStretch();
  lists->addLayout(headings, 0, 0, 1, 4);
  lists->addWidget(c_.List1, 1, 0, 1, 4);
  auto* routeCount = new QHBoxLayout;
  routeCount->addWidget(c_.Label[6]);
  routeCount->addWidget(c_.Label[7]);
  routeCount->addStretch();
  lists->addLayout(routeCount, 2, 0, 1, 4);
  auto* gridHeadings = new QHBoxLayout;
  c_.Label[3]->setFixedWidth(ui::TwipsToPixels(4800));
  gridHeadings->addWidget(c_.Label[3]);
  gridHeadings->addWidget(c_.Label[4]);
  gridHeadings->addStretch();
  lists->addLayout(gridHeadings, 3, 0, 1, 4);
  lists->addWidget(c_.List3, 4, 0, 1, 4);
  auto* scenarioCount = new QHBoxLayout;
  scenarioCount->addWidget(c_.Label[8]);
  scenarioCount->addWidget(c_.Label[9]);
  scenarioCount->addStretch();
  auto* legend = new QGridLayout(c_.Frame1);
  const int keys[] = {15, 14, 13, 12, 10, 11};
  for (int i = 0; i < 6; ++i) legend->addWidget(c_.Label[static_cast<size_t>(keys[i])], i / 3, i % 3);
  scenarioCount->addWidget(c_.Frame1);
  for (QLabel* count : {c_.Label[7], c_.Label[9]}) count->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  scenarioCount->setAlignment(c_.Label[9], Qt::AlignTop);
  scenarioCount->setAlignment(c_.Label[8], Qt::AlignTop);
  lists->addLayout(scenarioCount, 5, 0, 1, 4);
  lists->addWidget(c_.Label[5], 6, 0, 1, 4);
  lists->addWidget(c_.el, 7, 0, 1, 4);
  // The status panel and "&Abort" show only while a scan runs: their room is kept while
  // they are hidden, so a window at its smallest neither grows nor moves when they show.
  for (QWidget* shownByScans : {static_cast<QWidget*>(c_.el), static_cast<QWidget*>(c_.Command[10])}) {
    QSizePolicy policy = shownByScans->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    shownByScans->setSizePolicy(policy);
  }
  lists->setRowStretch(1, 1);
  lists->setRowStretch(4, 1);
  main->addLayout(lists, 3);

  // Right: the command buttons, route commands first, then scenario commands and lists.
  auto* buttons = new QVBoxLayout;
  const int order[] = {4, 11, 25, 9, 7, 17, 14, 22, 23, 16, 1, 3, 19, 15, 21, 18, 8, 2, 5, 6, 12, 26, 20, 24, 10};
  for (int n : order) buttons->addWidget(c_.Command[static_cast<size_t>(n)]);
  buttons->addStretch();
  buttons->addWidget(c_.OKButton);
  buttons->addWidget(c_.CancelButton);
  main->addLayout(buttons, 1);
  c_.List3->SetColWidth(0, 4800);
  c_.List3->SetColWidth(1, 5400);
  resize(1200, 720);
}
