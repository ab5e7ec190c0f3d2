// The Show/hide menu on its own, without a window: its items, what choosing
// one does to its column, and where the keyboard opens it.

#include "window/ShowHideMenu.h"
#include "platform/stringgrid/StringGrid.h"
#include "support/GridWidths.h"
#include "table/ColumnFit.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(ShowHideMenu, MenuHidesAndShowsColumns)
{
    TrafficTable t;
    t.setColCount(4);
    for (int c = 1; c < 4; ++c)
        t.setHeader(c, "eth&" + std::to_string(c));
    t.setColWidth(2, 0);
    const auto items = showHideItems(t);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, "eth&1");
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);
    EXPECT_EQ(items[2].tag, 3);

    toggleColumn(t, items[0].tag, items[0].checked);
    toggleColumn(t, items[1].tag, items[1].checked);
    fitColumns(t, true, FitWidth, FitArrow);
    EXPECT_EQ(widths(t), (std::vector<int>{64, 0, 86, 86}));

    t.setColCount(2); // rebuilt with fewer columns while the menu was open
    EXPECT_THROW(toggleColumn(t, items[2].tag, items[2].checked), GridError);
    EXPECT_EQ(widths(t), (std::vector<int>{64, 0}));
}

// Opened from the keyboard below the selected row, its first item active; an
// item calls the handler with its column and the state it was filled with.
TEST(ShowHideMenu, OpensBelowTheSelectedRowAndCallsTheHandler)
{
    TrafficTable table;
    table.setColCount(3);
    table.setHeader(1, "eth0");
    table.setHeader(2, "lo");
    table.setColWidth(2, 0);
    table.setRowCount(3);
    table.setRow(2);
    QWidget window;
    window.resize(300, 200);
    auto *grid = new StringGrid(table, &window);
    grid->setGeometry(0, 0, 300, 200);
    auto *menu = new QMenu(&window);
    std::vector<std::pair<int, bool>> chosen;
    ShowHideMenu showHide(*menu, *grid, table,
                          [&](int tag, bool checked) { chosen.emplace_back(tag, checked); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    showHide.popupBelowSelectedRow();
    ASSERT_TRUE(menu->isVisible());
    const QRect row = grid->cellRect(0, 2);
    EXPECT_EQ(menu->pos(), grid->viewport()->mapToGlobal(QPoint(row.left(), row.bottom() + 1)));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->activeAction(), menu->actions()[0]);
    menu->actions()[1]->trigger();
    menu->actions()[0]->trigger();
    menu->hide();
    EXPECT_EQ(chosen, (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));
}

} // namespace
