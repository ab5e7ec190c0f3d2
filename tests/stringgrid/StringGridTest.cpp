// The grid widget on the offscreen platform: every cell is painted in a colour
// that encodes its column and row, so the pixels of a grab tell which cell lies
// where.

#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/RedrawSuspension.h"
#include "platform/stringgrid/StringGridAccessible.h"
#include "support/Offscreen.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const QColor gridColor(183, 0, 0);

// Green is never 0, so no cell colour equals the grid's colour.
QColor cellColor(int col, int row)
{
    return QColor(10 + col * 20, 1 + row % 250, row / 250 % 250);
}

struct CellAt {
    int col;
    int row;
    bool operator==(const CellAt &) const = default;
};

std::ostream &operator<<(std::ostream &out, const CellAt &cell)
{
    return out << "(" << cell.col << ", " << cell.row << ")";
}

// The cell whose colour a pixel has; col -1 for any other colour.
CellAt cellOf(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    if (c.green() == 0 || (c.red() - 10) % 20 != 0)
        return {-1, -1};
    return {(c.red() - 10) / 20, c.green() - 1 + 250 * c.blue()};
}

// Repaints are scheduled through the window's update timer: give them time.
void settle()
{
    QTest::qWait(20);
}

class GridTest : public ::testing::Test {
protected:
    // The smallest model will do: the shape is all the widget reads.
    class Model : public GridModel {};

    void SetUp() override
    {
        grid = std::make_unique<StringGrid>(model);
        grid->setColor(gridColor);
        grid->onDrawCell = [this](QPainter &painter, int col, int row, const QRect &rect) {
            ++drawn;
            cells.push_back({col, row});
            painter.fillRect(rect, cellColor(col, row));
        };
    }

    // columns, rows and fixed rows, then the viewport's size in pixels.
    void shape(std::vector<int> widths, int rows, int fixed)
    {
        model.setColCount(static_cast<int>(widths.size()));
        for (std::size_t c = 0; c < widths.size(); ++c)
            model.setColWidth(static_cast<int>(c), widths[c]);
        model.setRowCount(rows);
        model.setFixedRows(fixed);
    }

    void show(int width, int height)
    {
        grid->resize(width, height);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        settle();
        drawn = 0;
        cells.clear();
    }

    QImage shot() { return grid->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // What is on the screen now, painted or not.
    QImage screen()
    {
        const QImage window = grid->screen()->grabWindow(grid->winId()).toImage();
        return window.copy(grid->viewport()->geometry()).convertToFormat(QImage::Format_RGB32);
    }
    QImage viewportShot() { return shot().copy(grid->viewport()->geometry()); }
    // What a tick does: one row more, selected, then a repaint from it; the
    // cells painted for it.
    int growByATick()
    {
        drawn = 0;
        grid->suspendRedraw();
        model.setRowCount(model.rowCount() + 1);
        model.setRow(model.rowCount() - 1);
        grid->resumeRedraw();
        grid->invalidateFrom(model.rowCount() - 1);
        settle();
        return drawn;
    }

    QWidget *port() const { return grid->viewport(); }

    // Cells painted from `top` pixels below their top edge down to 2 pixels
    // past their bottom edge, as text may overflow.
    void paintOverflowingCells(int top)
    {
        grid->onDrawCell = [this, top](QPainter &painter, int col, int row, const QRect &rect) {
            ++drawn;
            painter.fillRect(rect.adjusted(0, top, 0, 0), cellColor(col, row));
            painter.fillRect(QRect(rect.left() + 3, rect.bottom() - 1, 5, 4), QColor(0, 0, 10 + row % 200));
        };
    }

    // Twelve ticks on a viewport that shows the fixed row, 5 whole rows and 17
    // pixels of a sixth: after each, the screen holds what a full repaint
    // draws, and once the rows scroll each tick paints `cellsOnceScrolling`.
    void tickTwelveTimes(int cellsOnceScrolling)
    {
        shape({40, 30}, 2, 1);
        show(150, 125);
        for (int tick = 0; tick < 12; ++tick) {
            const int drawnByTick = growByATick();
            ASSERT_EQ(screen(), viewportShot()) << "tick " << tick;
            if (tick > 6) {
                EXPECT_EQ(drawnByTick, cellsOnceScrolling) << "tick " << tick;
            }
        }
    }

    Model model;
    std::unique_ptr<StringGrid> grid;
    int drawn = 0;
    std::vector<CellAt> cells;
};

// --- Layout -------------------------------------------------------------------

TEST_F(GridTest, CellsLieByWidthAndFixedRowsStayAtTheTop)
{
    // Columns 1 (width 0) and 2 (negative) are hidden and take no space.
    shape({30, 0, -5, 40, 20}, 50, 1);
    show(200, 100);

    EXPECT_EQ(grid->cellRect(3, 1), QRect(30, 18, 40, 18));
    EXPECT_TRUE(grid->cellRect(1, 0).isEmpty());
    EXPECT_TRUE(grid->cellRect(2, 0).isEmpty());

    grid->setTopRow(10);
    EXPECT_EQ(grid->topRow(), 10);
    const QImage image = viewportShot();
    const struct {
        int x, y;
        CellAt cell;
    } probes[] = {
        {0, 0, {0, 0}},   {29, 17, {0, 0}},  {30, 0, {3, 0}},   {69, 17, {3, 0}},
        {70, 0, {4, 0}},  {89, 0, {4, 0}},   {0, 18, {0, 10}},  {30, 35, {3, 10}},
        {0, 36, {0, 11}}, {89, 99, {4, 14}}, {90, 0, {-1, -1}}, {90, 50, {-1, -1}},
    };
    for (const auto &p : probes)
        EXPECT_EQ(cellOf(image, p.x, p.y), p.cell) << "at " << p.x << ", " << p.y;
    EXPECT_EQ(image.pixelColor(90, 50), gridColor);
    for (const CellAt &cell : cells)
        EXPECT_TRUE(cell.col != 1 && cell.col != 2) << "hidden column painted: " << cell;
}

TEST_F(GridTest, FixedRowsScrollSidewaysWithTheColumns)
{
    shape({150, 150}, 20, 1);
    show(200, 120);
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);

    grid->horizontalScrollBar()->setValue(10);
    EXPECT_EQ(grid->cellRect(0, 0), QRect(-10, 0, 150, 18));
    const QImage image = viewportShot();
    EXPECT_EQ(cellOf(image, 139, 0), (CellAt{0, 0}));
    EXPECT_EQ(cellOf(image, 140, 0), (CellAt{1, 0}));
    EXPECT_EQ(cellOf(image, 140, 18), (CellAt{1, 1}));
}

TEST_F(GridTest, AreaRightAndBelowTheCellsHasTheGridColour)
{
    shape({40, 30}, 3, 1);
    show(120, 100);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());

    QImage image = viewportShot();
    EXPECT_EQ(cellOf(image, 69, 53), (CellAt{1, 2}));
    for (const QPoint p : {QPoint(70, 0), QPoint(119, 53), QPoint(0, 54), QPoint(119, 99)})
        EXPECT_EQ(image.pixelColor(p), gridColor) << p.x() << ", " << p.y();

    grid->setColor(Qt::blue);
    image = viewportShot();
    EXPECT_EQ(image.pixelColor(0, 54), QColor(Qt::blue));
}

TEST_F(GridTest, SelectedRowLooksLikeAnyOther)
{
    shape({40, 40}, 10, 1);
    show(120, 200);
    model.setRow(2);
    const QImage withTwo = shot();
    model.setRow(5);
    grid->setFocus();
    EXPECT_EQ(shot(), withTwo);
}

// --- Scrolling and selection ----------------------------------------------------

// 100 rows, one fixed; a viewport of 115 pixels holds the fixed row and five
// whole rows, so a page is five rows.
class NavigationTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        shape({40, 40}, 100, 1);
        show(150, 115);
    }
    void expectInView(int row)
    {
        EXPECT_GE(row, grid->topRow());
        EXPECT_LT(row, grid->topRow() + grid->visibleRowCount());
    }
};

TEST_F(NavigationTest, KeysMoveTheSelectedRow)
{
    ASSERT_EQ(grid->visibleRowCount(), 5);
    const struct {
        int start;
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } cases[] = {
        {1, Qt::Key_Up, {}, 1},
        {5, Qt::Key_Up, {}, 4},
        {1, Qt::Key_Down, {}, 2},
        {99, Qt::Key_Down, {}, 99},
        {10, Qt::Key_PageDown, {}, 15},
        {97, Qt::Key_PageDown, {}, 99},
        {10, Qt::Key_PageUp, {}, 5},
        {3, Qt::Key_PageUp, {}, 1},
        {50, Qt::Key_Home, {}, 1},
        {50, Qt::Key_End, {}, 99},
        {50, Qt::Key_Home, Qt::ControlModifier, 1},
        {50, Qt::Key_End, Qt::ControlModifier, 99},
    };
    for (const auto &c : cases) {
        model.setRow(c.start);
        QTest::keyClick(grid.get(), static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(model.row(), c.expected) << "key " << c.key << " from row " << c.start;
        expectInView(model.row());
    }
}

TEST_F(NavigationTest, PageDownMovesTheViewByAPage)
{
    model.setRow(3);
    QTest::keyClick(grid.get(), Qt::Key_PageDown);
    EXPECT_EQ(model.row(), 8);
    EXPECT_EQ(grid->topRow(), 6);
}

TEST_F(NavigationTest, SettingRowScrollsOnlyWhenNeeded)
{
    model.setRow(50); // last whole row at the bottom
    EXPECT_EQ(grid->topRow(), 46);
    EXPECT_EQ(cellOf(viewportShot(), 0, 18 + 4 * 18), (CellAt{0, 50}));
    model.setRow(47);
    EXPECT_EQ(grid->topRow(), 46);
    model.setRow(10);
    EXPECT_EQ(grid->topRow(), 10);
    model.setRow(0); // fixed: always in view
    EXPECT_EQ(grid->topRow(), 10);
    model.setRow(99);
    EXPECT_EQ(grid->topRow(), 95);
    grid->setTopRow(1000);
    EXPECT_EQ(grid->topRow(), 95);
}

// A tick's auto scroll selects the newest row under a hold: the keys go on
// from the row the person moved to, until its rows are gone.
TEST_F(NavigationTest, AHeldCurrentRowStaysWhileTheSelectionMoves)
{
    model.setRow(50);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    ASSERT_EQ(grid->currentRow(), 49);
    {
        const CurrentRowHold held(*grid);
        model.setRow(99);
    }
    EXPECT_EQ(model.row(), 99) << "the selection moved";
    EXPECT_EQ(grid->currentRow(), 49) << "the current row did not";
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(model.row(), 48);
    expectInView(48);

    model.setRow(70); // unheld: the current row goes with it
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(model.row(), 71);

    model.setRowCount(60); // its row is gone: the selection stands for it again
    {
        const CurrentRowHold held(*grid);
        model.setRow(30);
    }
    EXPECT_EQ(grid->currentRow(), 30);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(model.row(), 29);
}

TEST_F(NavigationTest, PressSelectsANonFixedRowOnly)
{
    model.setRow(5);
    QTest::mouseClick(port(), Qt::LeftButton, {}, QPoint(10, 18 + 2 * 18 + 5));
    EXPECT_EQ(model.row(), 3);
    QTest::mouseClick(port(), Qt::LeftButton, {}, QPoint(10, 5)); // the fixed row
    EXPECT_EQ(model.row(), 3);
    QTest::mouseClick(port(), Qt::LeftButton, {}, QPoint(100, 40)); // right of the cells
    EXPECT_EQ(model.row(), 3);
    QTest::mouseClick(port(), Qt::RightButton, {}, QPoint(10, 40));
    EXPECT_EQ(model.row(), 3);
}

TEST_F(GridTest, PaintCostsOnlyTheVisibleCells)
{
    shape({40, 40, 40}, 1000000, 1);
    show(300, 200);
    const int viewportHeight = port()->height();
    const int displayRows = (viewportHeight + 17) / 18;

    grid->invalidate();
    settle();
    EXPECT_EQ(drawn, displayRows * 3);

    model.setRow(999999);
    cells.clear();
    grid->invalidate();
    settle();
    const int shownBelowFixed = (viewportHeight - 18) / 18;
    EXPECT_EQ(grid->topRow(), 1000000 - shownBelowFixed);
    EXPECT_EQ(static_cast<int>(cells.size()), (1 + shownBelowFixed) * 3);
    for (const CellAt &cell : cells)
        EXPECT_TRUE(cell.row == 0 || cell.row >= grid->topRow()) << cell;
}

// --- Column sizing ----------------------------------------------------------------

// Column 0 is 64 wide, column 1 hidden right after it (its edge falls on the
// same x, 64), column 2 is 50 wide.
class SizingTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        shape({64, 0, 50}, 5, 1);
        show(200, 150);
    }
    void drag(QPoint from, std::initializer_list<int> xs)
    {
        QTest::mousePress(port(), Qt::LeftButton, {}, from);
        for (int x : xs)
            QTest::mouseMove(port(), QPoint(x, from.y()));
        QTest::mouseRelease(port(), Qt::LeftButton, {}, QPoint(*(xs.end() - 1), from.y()));
    }
};

TEST_F(SizingTest, PressWithinThreeLeftAndFourRightOfAnEdgeDrags)
{
    const struct {
        int x;
        bool grabs;
    } cases[] = {{60, false}, {61, true}, {63, true}, {64, true}, {67, true}, {68, false}};
    for (const auto &c : cases) {
        model.setColWidth(0, 64);
        drag({c.x, 5}, {c.x + 10});
        EXPECT_EQ(model.colWidth(0), c.grabs ? 74 : 64) << "press at " << c.x;
        EXPECT_EQ(model.colWidth(1), 0);
    }
}

TEST_F(SizingTest, WidthUnderTwoIsNotTaken)
{
    drag({64, 5}, {30, 10, 1, -40});
    EXPECT_EQ(model.colWidth(0), 10);
    drag({10, 5}, {2});
    EXPECT_EQ(model.colWidth(0), 2);
}

TEST_F(SizingTest, NoSizingOutsideAFixedRow)
{
    drag({64, 18 + 5}, {80}); // an ordinary row
    EXPECT_EQ(model.colWidth(0), 64);
    model.setFixedRows(0);
    drag({64, 5}, {80});
    EXPECT_EQ(model.colWidth(0), 64);
}

TEST_F(SizingTest, CursorShowsWhereAnEdgeCanBeGrabbed)
{
    QTest::mouseMove(port(), QPoint(65, 5));
    EXPECT_EQ(port()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(port(), QPoint(40, 5));
    EXPECT_EQ(port()->cursor().shape(), Qt::ArrowCursor);
}

// --- Events -----------------------------------------------------------------------

TEST_F(SizingTest, MouseUpComesAfterTheDraggedWidthIsApplied)
{
    std::vector<int> widthsSeen;
    grid->onMouseUp = [&](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        EXPECT_EQ(button, Qt::LeftButton);
        EXPECT_EQ(pos, QPoint(90, 5));
        widthsSeen.push_back(model.colWidth(0));
    };
    drag({64, 5}, {90});
    EXPECT_EQ(widthsSeen, std::vector<int>{90});
}

TEST_F(GridTest, DoubleClickAndMouseUpReachTheirHandlers)
{
    shape({40}, 5, 1);
    show(100, 100);
    int doubleClicks = 0;
    struct Up {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QPoint pos;
    };
    std::vector<Up> ups;
    grid->onDblClick = [&] { ++doubleClicks; };
    grid->onMouseUp = [&](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) { ups.push_back({b, m, p}); };

    QTest::mouseDClick(port(), Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_EQ(doubleClicks, 1);
    QTest::mouseDClick(port(), Qt::RightButton, {}, QPoint(10, 30));
    EXPECT_EQ(doubleClicks, 1);
    ups.clear();
    // Released over the area outside the cells, with Shift held.
    QTest::mouseClick(port(), Qt::MiddleButton, Qt::ShiftModifier, QPoint(90, 95));
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].button, Qt::MiddleButton);
    EXPECT_EQ(ups[0].modifiers, Qt::ShiftModifier);
    EXPECT_EQ(ups[0].pos, QPoint(90, 95));
}

TEST_F(GridTest, CallbackFailuresGoToItsRunner)
{
    shape({40, 40}, 5, 1);
    std::vector<std::string> errors;
    grid->runCallback = [&](const std::function<void()> &call) {
        try {
            call();
            return true;
        } catch (const std::exception &e) {
            errors.push_back(e.what());
            return false;
        }
    };
    grid->onMouseUp = [](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { throw std::runtime_error("up"); };
    grid->onDblClick = [] { throw GridError(GridModel::indexOutOfRange()); };
    grid->onDrawCell = [&](QPainter &, int, int, const QRect &) {
        ++drawn;
        throw std::runtime_error("draw");
    };
    show(100, 100);
    EXPECT_EQ(errors, std::vector<std::string>{"draw"}); // the first cell ends the paint

    errors.clear();
    QTest::mouseDClick(port(), Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mouseClick(port(), Qt::RightButton, {}, QPoint(10, 30));
    EXPECT_EQ(errors, (std::vector<std::string>{"Grid index out of range", "up"}));
}

// --- Lifetime -------------------------------------------------------------------

// Either the model or the grid may be destroyed first; the sanitizer build
// catches any later touch of the one that went.
TEST(GridLifetime, ModelDestroyedFirstLeavesAnEmptyGrid)
{
    auto model = std::make_unique<GridModel>();
    model->setColCount(3);
    model->setRowCount(20);
    model->setFixedRows(1);
    StringGrid grid(*model);
    grid.setColor(gridColor);
    int drawn = 0;
    grid.onDrawCell = [&](QPainter &, int, int, const QRect &) { ++drawn; };
    grid.resize(120, 100);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // A column drag is under way when the model goes.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(63, 5));

    model.reset();
    drawn = 0;
    const QImage image = grid.grab().toImage();
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(image.pixelColor(10, 10), gridColor);
    EXPECT_TRUE(grid.cellRect(0, 0).isEmpty());
    QTest::mouseMove(grid.viewport(), QPoint(80, 5));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(80, 5));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(10, 40));
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home})
        QTest::keyClick(&grid, key);
    settle();
}

TEST(GridLifetime, GridDestroyedFirstLeavesTheModelUnobserved)
{
    GridModel model;
    model.setRowCount(20);
    {
        StringGrid grid(model);
        EXPECT_EQ(model.observers(), std::vector<GridObserver *>{&grid});
    }
    EXPECT_EQ(model.observers(), std::vector<GridObserver *>{});
    model.setColCount(4);
    model.setRow(7);
    model.setColWidth(2, 30);
}

// The accessible table observes the model beside the grid; it goes with the
// grid, and a model that goes first leaves it an empty table.
TEST(GridLifetime, AnAccessibleGridGoesInEitherOrder)
{
    const auto cellText = [](int col, int row) { return QString::number(col * 100 + row); };
    GridModel model;
    model.setColCount(3);
    model.setRowCount(5);
    model.setFixedRows(1);
    {
        StringGrid grid(model);
        GridAccessibility::install(&grid, QStringLiteral("grid"), cellText);
        EXPECT_EQ(model.observers().size(), 2u);
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->cellAt(3, 2)->text(QAccessible::Name), "204");
    }
    EXPECT_EQ(model.observers(), std::vector<GridObserver *>{});
    model.setRowCount(9);

    auto goesFirst = std::make_unique<GridModel>();
    goesFirst->setRowCount(3);
    StringGrid grid(*goesFirst);
    GridAccessibility::install(&grid, QStringLiteral("grid"), cellText);
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    QAccessibleInterface *cell = table->cellAt(0, 0);
    goesFirst.reset();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(table->columnCount(), 0);
    EXPECT_EQ(table->cellAt(0, 0), nullptr);
    EXPECT_TRUE(cell->state().invalid);
}

TEST(GridModelShape, ShownColumnsFollowTheWidths)
{
    GridModel model;
    EXPECT_EQ(model.shownColumns(), std::vector<int>{0});
    model.setColCount(4);
    model.setColWidth(1, 0);
    model.setColWidth(3, -5);
    EXPECT_EQ(model.shownColumns(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(model.isShown(1));
    EXPECT_TRUE(model.isShown(2));
    model.setColWidth(3, 1);
    model.setColCount(6); // added columns are shown at the default width
    EXPECT_EQ(model.shownColumns(), (std::vector<int>{0, 2, 3, 4, 5}));
    model.setColCount(3);
    EXPECT_EQ(model.shownColumns(), (std::vector<int>{0, 2}));
    EXPECT_THROW(model.isShown(3), GridError);
}

// --- Suspended redrawing ------------------------------------------------------------

TEST_F(GridTest, NothingIsPaintedWhileSuspended)
{
    shape({40, 40}, 10, 1);
    show(150, 115);
    const QImage before = screen();

    grid->suspendRedraw();
    grid->suspendRedraw();
    model.setRowCount(30);
    model.setRow(29);
    model.setColWidth(0, 60);
    grid->invalidate();
    port()->repaint();
    settle();
    grid->resumeRedraw(); // still suspended once
    grid->invalidate();
    settle();
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(screen(), before);

    grid->resumeRedraw();
    settle();
    EXPECT_EQ(drawn, 0) << "resuming paints nothing by itself";

    grid->invalidate();
    settle();
    // The fixed row and the last five rows; the rest is below the last row.
    EXPECT_EQ(drawn, 6 * 2) << "one paint of the visible cells";
    EXPECT_EQ(screen(), viewportShot());
    EXPECT_EQ(cellOf(screen(), 0, 18 + 4 * 18), (CellAt{0, 29}));
}

// A tick suspends the redraw as a scope: the suspension ends with it, also
// when the scope is left by a failure, and nested ones end with the outermost.
TEST_F(GridTest, SuspensionEndsWithItsScopeAlsoOnAFailure)
{
    shape({40, 40}, 10, 1);
    show(150, 115);
    try {
        const RedrawSuspension outer(*grid);
        {
            const RedrawSuspension inner(*grid);
        }
        model.setRowCount(30);
        grid->invalidate();
        settle();
        EXPECT_EQ(drawn, 0) << "still suspended by the outer scope";
        throw std::runtime_error("the tick failed");
    } catch (const std::runtime_error &) {
    }
    settle();
    EXPECT_EQ(drawn, 0) << "ending paints nothing by itself";
    grid->invalidate();
    settle();
    EXPECT_GT(drawn, 0) << "painting again";
    EXPECT_EQ(screen(), viewportShot());
}

// --- Moving painted pixels instead of repainting ----------------------------------------

// A cell painter that draws 2 pixels past its bottom edge, as text may: the
// moved pixels must still match a full repaint.
TEST_F(GridTest, ScrolledRepaintMatchesAFullOne)
{
    paintOverflowingCells(2);
    // Once scrolling: the first row below the fixed one and the new last row,
    // each with the row above it for its overflow.
    ASSERT_NO_FATAL_FAILURE(tickTwelveTimes(4 * 2));
    // Scrolling back by keyboard moves pixels the other way.
    QTest::keyClick(grid.get(), Qt::Key_PageUp);
    settle();
    EXPECT_EQ(screen(), viewportShot());
    QTest::keyClick(grid.get(), Qt::Key_Up);
    settle();
    EXPECT_EQ(screen(), viewportShot());
}

// Cells that cover their rects and overflow only downwards, as the traffic
// cells do: a tick paints the new row alone, and the last row's overflow into
// the strip below it still shows.
TEST_F(GridTest, CoveringCellsRepaintOnlyTheNewRow)
{
    grid->setCellsCoverTheirRects(true);
    paintOverflowingCells(0);
    // Once the scroll bar has come and the rows scroll: the new row alone.
    ASSERT_NO_FATAL_FAILURE(tickTwelveTimes(2));
    QTest::keyClick(grid.get(), Qt::Key_PageUp);
    settle();
    EXPECT_EQ(screen(), viewportShot());
}

// A grid that grows by a row a tick changes its scroll bar's range each time;
// the bar is repainted only when that moves a part of it, and what is on the
// screen is always what a fresh paint would draw.
TEST_F(GridTest, ScrollBarRepaintsOnlyWhenItsPartsMove)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QScrollBar *bar = grid->verticalScrollBar();
    bar->installEventFilter(&counter);
    const auto barOnScreen = [&] {
        const QImage window = grid->screen()->grabWindow(grid->winId()).toImage();
        return window.copy(QRect(bar->mapTo(grid.get(), QPoint(0, 0)), bar->size()));
    };

    shape({40, 30}, 2, 1);
    show(150, 200);
    int earlyPaints = 0;
    for (int tick = 0; tick < 120; ++tick) {
        counter.paints = 0;
        model.setRowCount(model.rowCount() + 1);
        model.setRow(model.rowCount() - 1);
        grid->invalidateFrom(model.rowCount() - 1);
        settle();
        if (tick >= 20 && tick < 40)
            earlyPaints += counter.paints;
        if (tick >= 100) {
            EXPECT_EQ(counter.paints, 0) << "tick " << tick;
        }
        const QImage shown = barOnScreen();
        bar->repaint();
        ASSERT_EQ(shown, barOnScreen()) << "tick " << tick;
    }
    // While the slider is long it shrinks with every row.
    EXPECT_GE(earlyPaints, 10);

    // A change that moves the slider is painted.
    counter.paints = 0;
    QTest::keyClick(grid.get(), Qt::Key_PageUp);
    settle();
    EXPECT_GT(counter.paints, 0);
    const QImage shown = barOnScreen();
    bar->repaint();
    EXPECT_EQ(shown, barOnScreen());
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
