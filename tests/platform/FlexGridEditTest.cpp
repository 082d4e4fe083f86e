// Cells the user types into: only the columns made editable, only below the heading
// rows, and CellChanged only when an entry changes the cell.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTableView>
#include <vector>

#include "platform/widgets/FlexGrid.h"

TEST(FlexGridEdit, OnlyEditableColumnsTakeEntriesAndAChangeIsReported) {
  FlexGrid g;
  g.SetCols(3);
  g.SetRows(1);
  g.SetFixedRows(1);
  g.AddItem("a\tb\tc");
  g.AddItem("d\te\tf");
  QCoreApplication::processEvents();  // the view learns of new rows when events run
  std::vector<std::pair<long, long>> changed;
  QObject::connect(&g, &FlexGrid::CellChanged, [&](long r, long c) { changed.emplace_back(r, c); });
  QAbstractItemModel* model = g.View()->model();
  EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);

  g.SetEditableCols({1});
  EXPECT_TRUE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
  EXPECT_EQ(model->data(model->index(1, 1), Qt::EditRole).toString(), "e");

  EXPECT_FALSE(model->setData(model->index(1, 0), "x"));  // not editable
  EXPECT_TRUE(model->setData(model->index(1, 1), "e"));   // unchanged: no report
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(model->setData(model->index(1, 1), "12.5"));
  EXPECT_EQ(g.TextMatrix(2, 1), "12.5");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], std::make_pair(2L, 1L));
  EXPECT_EQ(g.Row(), 2);  // the changed cell is the current one
  EXPECT_EQ(g.Col(), 1);
}
