// The window beside the mouse, on the offscreen platform: the accessible tree
// and its events, the Press actions, the keys, the clipboard and the header
// tooltips, on the real TForm1 fed by a scripted interface table.

#include "myForm.h"
#include "platform/forms/AccessibleUpdate.h"
#include "platform/forms/Application.h"
#include "platform/forms/CaretBlink.h"
#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessible.h"
#include "support/ScriptedIfTable.h"
#include "support/TickedWindow.h"
#include "window/ColumnTip.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Interface i counts i + 1 packets in and one out per step.
struct Script {
    std::vector<std::string> names = {"eth0", "wlan0", "lo"};
    DWORD step = 0;
};
Script g_script;

DWORD scriptedIfTable(MIB_IFTABLE *table, DWORD *size, BOOL)
{
    return answerIfTable(table, size, g_script.names.size(), [](std::size_t i, MIB_IFROW &row) {
        describeRow(row, g_script.names[i]);
        row.dwInUcastPkts = g_script.step * static_cast<DWORD>(i + 1);
        row.dwOutUcastPkts = g_script.step;
    });
}

// A table model change as a tool would hear it.
struct Heard {
    QAccessibleTableModelChangeEvent::ModelChangeType change;
    int firstRow, lastRow;
    bool operator==(const Heard &o) const
    {
        return change == o.change && firstRow == o.firstRow && lastRow == o.lastRow;
    }
};
std::vector<Heard> g_heard;

// A focus or selection event as a tool hears it: its kind and the text of the
// cell it names (with the cell's column header for the focus).
struct Told {
    QAccessible::Event type;
    QString text;
    bool operator==(const Told &o) const { return type == o.type && text == o.text; }
};
std::ostream &operator<<(std::ostream &out, const Told &t)
{
    return out << "{" << t.type << ", " << t.text.toStdString() << "}";
}
std::vector<Told> g_told;

// A state change as a tool hears it: the item's name, and whether it said it
// checked and focused when told.
struct StateTold {
    QString name;
    bool checked, focused;
    bool operator==(const StateTold &o) const
    {
        return name == o.name && checked == o.checked && focused == o.focused;
    }
};
std::vector<StateTold> g_states;
void tellStates(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::StateChanged ||
        !static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked)
        return;
    QAccessibleInterface *item = event->accessibleInterface();
    g_states.push_back(
        {item->text(QAccessible::Name), bool(item->state().checked), bool(item->state().focused)});
}

// A tool as QAccessible would serve it: the table hears of its model's change
// first, then the tool is told.
bool g_toolActive = false;
bool toolActive()
{
    return g_toolActive;
}
void tellTool(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::DescriptionChanged) {
        g_told.push_back({event->type(), event->accessibleInterface()->text(QAccessible::Description)});
        return;
    }
    if (event->type() == QAccessible::Focus || event->type() == QAccessible::SelectionAdd ||
        event->type() == QAccessible::SelectionRemove) {
        QAccessibleInterface *cell = event->accessibleInterface();
        QString text = cell->text(QAccessible::Name);
        if (event->type() == QAccessible::Focus && cell->tableCellInterface())
            text = cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name) + " " +
                   text;
        g_told.push_back({event->type(), text});
    }
    if (event->type() != QAccessible::TableModelChanged)
        return;
    auto *e = static_cast<QAccessibleTableModelChangeEvent *>(event);
    event->accessibleInterface()->tableInterface()->modelChange(e);
    g_heard.push_back({e->modelChangeType(), e->firstRow(), e->lastRow()});
}

class Access : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_script = Script{};
        form = std::make_unique<TForm1>(scriptedIfTable, secondsApart);
        form->timer->stop(); // rows come from the test alone, a second apart
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->grid->setFocus();
    }
    void TearDown() override
    {
        GridAccessibility::setClient({QAccessible::isActive, QAccessible::updateAccessibility});
        accessibleUpdate() = QAccessible::updateAccessibility;
        g_states.clear();
        g_toolActive = false;
        g_heard.clear();
        g_told.clear();
    }
    void tick(DWORD step)
    {
        g_script.step = step;
        form->timerTimer();
    }
    QAccessibleInterface *table() const { return QAccessible::queryAccessibleInterface(form->grid); }
    static QString name(QAccessibleInterface *iface)
    {
        return iface ? iface->text(QAccessible::Name) : "(none)";
    }
    QString cellName(int row, int col) const { return name(table()->tableInterface()->cellAt(row, col)); }
    static QString header(QAccessibleInterface *cell)
    {
        const auto headers = cell->tableCellInterface()->columnHeaderCells();
        return headers.size() == 1 ? name(headers[0]) : QString("%1 headers").arg(headers.size());
    }
    std::string time(int row) const { return form->Cells.cell(0, row); }
    std::unique_ptr<TForm1> form;
};

TEST_F(Access, TheGridIsATableOfHeadersAndRates)
{
    tick(0);
    tick(5);
    QAccessibleInterface *t = table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->role(), QAccessible::Table);
    EXPECT_EQ(name(t), "UDP packet statistics");
    QAccessibleTableInterface *cells = t->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->columnCount(), 4);
    EXPECT_EQ(cells->rowCount(), 2) << "one row per data row; the headers are no row";
    EXPECT_EQ(cellName(1, 0), QString::fromStdString(time(2)));
    EXPECT_EQ(cellName(1, 1), "in: 5; out: 5");
    EXPECT_EQ(cellName(1, 3), "in: 15; out: 5");
    EXPECT_EQ(cellName(0, 2), "in: 0; out: 0");
    EXPECT_EQ(cells->cellAt(2, 0), nullptr);
    EXPECT_EQ(header(cells->cellAt(1, 2)), "wlan0");
    EXPECT_EQ(cells->cellAt(1, 2)->role(), QAccessible::Cell);
    EXPECT_EQ(cells->cellAt(1, 2)->tableCellInterface()->columnHeaderCells()[0]->role(),
              QAccessible::ColumnHeader);
    EXPECT_EQ(cells->cellAt(1, 2), cells->cellAt(1, 2)) << "a cell is made once and kept";

    // The children: the header cells, then row by row.
    EXPECT_EQ(t->childCount(), 12);
    EXPECT_EQ(name(t->child(0)), "Time");
    EXPECT_EQ(name(t->child(11)), "in: 15; out: 5");
    EXPECT_EQ(t->indexOfChild(cells->cellAt(1, 1)), 9);
    const QRect r = cells->cellAt(0, 1)->rect();
    EXPECT_EQ(t->childAt(r.center().x(), r.center().y()), cells->cellAt(0, 1));

    // The newest row is selected (auto scroll); the selection follows the grid.
    EXPECT_EQ(cells->selectedRows(), QList<int>{1});
    EXPECT_TRUE(cells->cellAt(1, 0)->state().selected);
    form->Cells.setRow(1);
    EXPECT_EQ(cells->selectedRows(), QList<int>{0});
    EXPECT_FALSE(cells->cellAt(1, 0)->tableCellInterface()->isSelected());

    // A hidden column is left out.
    form->Cells.setColWidth(2, 0);
    EXPECT_EQ(cells->columnCount(), 3);
    EXPECT_EQ(header(cells->cellAt(1, 2)), "lo");
    EXPECT_EQ(cellName(1, 2), "in: 15; out: 5");
}

TEST_F(Access, AnnouncesChangesOnlyWhileAToolListens)
{
    GridAccessibility::setClient({toolActive, tellTool});
    using C = QAccessibleTableModelChangeEvent;
    tick(0);
    tick(1);
    EXPECT_TRUE(g_heard.empty()) << "no tool active";

    g_toolActive = true;
    tick(2);
    tick(3);
    QTest::mouseClick(form->lblClear, Qt::LeftButton);
    tick(4);
    g_script.names.pop_back();
    tick(5);                                                        // the columns are rebuilt
    EXPECT_EQ(g_heard, (std::vector<Heard>{{C::ModelReset, -1, -1}, // the first change a tool hears
                                           {C::RowsInserted, 3, 3},
                                           {C::ModelReset, -1, -1}, // the clear
                                           {C::RowsInserted, 0, 0},
                                           {C::ModelReset, -1, -1}, // the rebuild drops the rows,
                                           {C::ModelReset, -1, -1}, // then the columns
                                           {C::RowsInserted, 0, 0}}));
    EXPECT_EQ(table()->tableInterface()->columnCount(), 3);
    EXPECT_EQ(cellName(0, 2), "in: 2; out: 1");

    g_toolActive = false;
    g_heard.clear();
    tick(6);
    QTest::mouseClick(form->lblClear, Qt::LeftButton);
    EXPECT_TRUE(g_heard.empty());
}

// The window's table goes before its grid and the grid's accessible relay;
// nothing reads it after (the sanitizer build checks), and no tool is told.
TEST_F(Access, TheWindowGoesWhileAToolListens)
{
    GridAccessibility::setClient({toolActive, tellTool});
    g_toolActive = true;
    tick(0);
    tick(1);
    EXPECT_EQ(table()->tableInterface()->rowCount(), 2);
    EXPECT_NE(cellName(0, 1), "(none)");
    g_heard.clear();
    form.reset();
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(Access, CaptionsArePushButtonsThatPress)
{
    tick(0);
    tick(1);
    QAccessibleInterface *clear = QAccessible::queryAccessibleInterface(form->lblClear);
    QAccessibleInterface *showHide = QAccessible::queryAccessibleInterface(form->Label3);
    for (auto [iface, caption] : {std::pair{clear, "Clear grid"}, std::pair{showHide, "Show/hide"}}) {
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::PushButton);
        EXPECT_EQ(name(iface), caption);
        ASSERT_NE(iface->actionInterface(), nullptr);
        EXPECT_EQ(iface->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
    }
    clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form->Cells.rowCount(), 1);
    showHide->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(form->mnuShowHide->isVisible());
    EXPECT_EQ(form->mnuShowHide->actions().size(), 3);
    form->mnuShowHide->hide();

    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(form->txtInterval);
    EXPECT_EQ(name(edit), "Refresh every (ms)");
    EXPECT_EQ(edit->text(QAccessible::Description), "From 100 to 10000 milliseconds");
    EXPECT_EQ(name(QAccessible::queryAccessibleInterface(form->chkAutoScroll)), "Auto scroll");
    EXPECT_EQ(name(QAccessible::queryAccessibleInterface(form->chkAutoFit)), "Auto fit");
}

// What a screen reader finds to say of the controls that are no grid: the
// captions' keys, the renderer's stop, the keys in the grid's description.
TEST_F(Access, EveryControlSaysWhatItIsAndItsKeys)
{
    const auto keysOf = [](QWidget *w) {
        QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(w)->actionInterface();
        return actions->keyBindingsForAction(QAccessibleActionInterface::pressAction());
    };
    EXPECT_EQ(keysOf(form->lblClear), QStringList{";;<Control>l"});
    EXPECT_EQ(keysOf(form->Label3), QStringList{";;<Shift>F10"});
    QAccessibleInterface *renderer = QAccessible::queryAccessibleInterface(form->re);
    EXPECT_TRUE(name(renderer).startsWith("Cell renderer"));
    EXPECT_TRUE(renderer->text(QAccessible::Description).contains("Tab goes on to the grid"));
    const QString keys = table()->text(QAccessible::Description);
    for (const char *key : {"F2", "Menu or Shift+F10", "Control+C", "Control+L", "F1", "Home"})
        EXPECT_TRUE(keys.contains(key)) << key;
}

// The Show/hide menu's items are check boxes, checked while their column
// shows, each at its index in the menu; choosing one from the keyboard tells
// its new state while it still has the focus, and the column goes as ever.
TEST_F(Access, TheShowHideItemsAreCheckBoxesThatTellTheirNewState)
{
    tick(0);
    tick(1);
    accessibleUpdate() = tellStates;
    const auto openMenu = [&] {
        QTest::keyClick(form->grid, Qt::Key_Menu);
        return QAccessible::queryAccessibleInterface(form->mnuShowHide);
    };
    QAccessibleInterface *menu = openMenu();
    ASSERT_EQ(menu->childCount(), 3);
    const QStringList names = {"eth0", "wlan0", "lo"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *item = menu->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::CheckBox);
        EXPECT_EQ(name(item), names[i]);
        EXPECT_TRUE(item->state().checkable && item->state().checked);
        EXPECT_EQ(menu->indexOfChild(item), i);
        EXPECT_EQ(item->parent(), menu);
    }
    EXPECT_EQ(menu->focusChild(), menu->child(0)) << "the first item active";

    QTest::keyClick(form->mnuShowHide, Qt::Key_Down);
    QTest::keyClick(form->mnuShowHide, Qt::Key_Space);
    EXPECT_EQ(g_states, (std::vector<StateTold>{{"wlan0", false, true}}));
    EXPECT_FALSE(form->mnuShowHide->isVisible());
    EXPECT_EQ(form->Cells.colWidth(2), 0) << "chosen as ever: its column hidden";

    g_states.clear();
    menu = openMenu();
    EXPECT_TRUE(menu->child(1)->state().checkable);
    EXPECT_FALSE(menu->child(1)->state().checked);
    QTest::keyClick(form->mnuShowHide, Qt::Key_Down);
    QTest::keyClick(form->mnuShowHide, Qt::Key_Return);
    EXPECT_EQ(g_states, (std::vector<StateTold>{{"wlan0", true, true}}));
    EXPECT_GT(form->Cells.colWidth(2), 0);
}

// The interval edit: its whole text in one run of attributes, and an invalid
// entry (not a number, or out of range) in its description while it lasts,
// told as the entry becomes invalid and as it becomes valid again.
TEST_F(Access, TheIntervalReadsWholeAndSaysWhenItIsInvalid)
{
    GridAccessibility::setClient({toolActive, tellTool});
    accessibleUpdate() = tellTool;
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(form->txtInterval);
    QAccessibleTextInterface *text = edit->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "1000");
    int start = -1;
    int end = -1;
    text->attributes(3, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 4));

    const auto description = [&] { return edit->text(QAccessible::Description).toStdString(); };
    const struct {
        const char *text;
        bool valid;
    } cases[] = {{"50", false},  {"5000", true},   {"abc", false}, {"", false},
                 {"$1F4", true}, {"10001", false}, {"100", true}};
    bool valid = true;
    for (const auto &c : cases) {
        g_told.clear();
        form->txtInterval->setText(c.text);
        const std::string expected =
            c.valid ? "From 100 to 10000 milliseconds" : "Invalid entry: from 100 to 10000 milliseconds";
        EXPECT_EQ(description(), expected) << c.text;
        const std::vector<Told> told = {{QAccessible::DescriptionChanged, QString::fromStdString(expected)}};
        EXPECT_EQ(g_told, c.valid == valid ? std::vector<Told>{} : told) << c.text;
        valid = c.valid;
    }
    EXPECT_EQ(form->timer->interval(), 100) << "the interval takes what it always took";
}

TEST_F(Access, CopiesTheSelectedRowOrEveryRow)
{
    tick(0);
    tick(10);
    const std::string header = "Time\teth0 in\teth0 out\twlan0 in\twlan0 out\tlo in\tlo out";
    const std::string first = time(1) + "\t0\t0\t0\t0\t0\t0";
    const std::string second = time(2) + "\t10\t10\t20\t10\t30\t10";
    QTest::keyClick(form->grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), header + "\n" + second);
    QTest::keyClick(form->grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), header + "\n" + first + "\n" + second);

    // Only with the grid focused: the edit copies its own text.
    QGuiApplication::clipboard()->clear();
    form->txtInterval->setFocus();
    form->txtInterval->selectAll();
    QTest::keyClick(form->txtInterval, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1000");
}

// The clipboard gets the text while the busy cursor shows; it goes after.
TEST_F(Access, CopyingShowsTheBusyCursorUntilDone)
{
    tick(0);
    tick(10);
    std::vector<int> shapes;
    const QMetaObject::Connection watch =
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] {
            const QCursor *c = QGuiApplication::overrideCursor();
            shapes.push_back(c ? c->shape() : -1);
        });
    QTest::keyClick(form->grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QObject::disconnect(watch);
    EXPECT_EQ(shapes, std::vector<int>{Qt::WaitCursor});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Access, Keys)
{
    tick(0);
    tick(1);
    tick(2);
    form->Cells.setRow(2);
    QTest::keyClick(form->grid, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(form->mnuShowHide->isVisible());
    EXPECT_EQ(form->mnuShowHide->actions().size(), 3);
    const QRect row = form->grid->cellRect(0, 2);
    const QPoint below = form->grid->viewport()->mapToGlobal(QPoint(row.left(), row.top() + row.height()));
    EXPECT_EQ(form->mnuShowHide->pos(), below);
    form->mnuShowHide->hide();
    QTest::keyClick(form->grid, Qt::Key_Menu);
    EXPECT_TRUE(form->mnuShowHide->isVisible());
    form->mnuShowHide->hide();

    QTest::mouseClick(form->grid->viewport(), Qt::RightButton, {}, QPoint(10, 30));
    EXPECT_FALSE(form->mnuShowHide->isVisible()) << "a right click opens nothing";

    form->txtInterval->setFocus();
    QTest::keyClick(form->txtInterval, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(form->Cells.rowCount(), 1) << "Ctrl+L clears from anywhere in the window";
    EXPECT_EQ(form->Cells.cell(1, 0), "eth0");

    QString caption, text;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    QTest::keyClick(form->txtInterval, Qt::Key_F1);
    EXPECT_EQ(caption, "Zelvo - UDP Packet counter");
    EXPECT_EQ(text, TForm1::AboutText());
}

// The interval's caret rests after a quiet spell: drawn, no longer blinking;
// a key starts the blink again at the platform's flash time.
TEST_F(Access, TheCaretRestsAfterAQuietSpell)
{
    QLineEdit *edit = form->txtInterval;
    ASSERT_NE(edit->findChild<CaretBlink *>(), nullptr) << "the window's edit rests its caret";
    const int flashTime = QApplication::cursorFlashTime();
    ASSERT_GT(flashTime, 0);
    // The same watch with a spell of 100 ms in place of the window's.
    delete edit->findChild<CaretBlink *>();
    const QImage unfocused = edit->grab().toImage(); // no caret
    auto *blink = new CaretBlink(edit, std::chrono::milliseconds(100));
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blink->blinking(); }, 30000));
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);

    // The caret shows as a difference inside its rectangle, within the frame,
    // once the edit has taken the steady caret (the blink may have stopped in
    // its dark half, and a busy machine handles the change late).
    const QRect caret =
        edit->inputMethodQuery(Qt::ImCursorRectangle).toRect() & unfocused.rect().adjusted(2, 2, -2, -2);
    ASSERT_FALSE(caret.isEmpty());
    QImage rested;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            rested = edit->grab().toImage();
            return rested.copy(caret) != unfocused.copy(caret);
        },
        30000))
        << "the caret stays drawn";
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(flashTime / 3);
        EXPECT_EQ(edit->grab().toImage(), rested) << "no blink over a whole flash period";
    }

    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_TRUE(blink->blinking());
    EXPECT_EQ(QApplication::cursorFlashTime(), flashTime);
}

// Hovers a cell; the header's tip if that opened it.
ColumnTip *hover(TForm1 &form, int col, int row)
{
    QWidget *viewport = form.grid->viewport();
    const QPoint at = form.grid->cellRect(col, row).center();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    auto *tip = form.findChild<ColumnTip *>();
    return tip && tip->isVisible() ? tip : nullptr;
}

TEST_F(Access, HeadersShowTheirWholeDescription)
{
    g_script.names = {"veth-a (Offloaded peer of the namespace)", "x"};
    tick(0);
    tick(1);
    EXPECT_EQ(hover(*form, 1, 1), nullptr) << "data cells have no tip";
    ColumnTip *tip = hover(*form, 1, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->description(), "veth-a (Offloaded peer of the namespace)");
    EXPECT_EQ(hover(*form, 1, 1), nullptr) << "and hovering one closes the header's";
    tip = hover(*form, 0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->description(), "Time");
    EXPECT_TRUE(tip->plotRect().isEmpty()) << "the time column has no plot";
}

// Distance of a pixel from a colour, at its nearest within 2 pixels.
int nearest(const QImage &image, QPoint at, const QColor &c)
{
    int best = 1 << 30;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (!image.rect().contains(p))
                continue;
            const QColor got = image.pixelColor(p);
            best = std::min(best, std::abs(got.red() - c.red()) + std::abs(got.green() - c.green()) +
                                      std::abs(got.blue() - c.blue()));
        }
    return best;
}

TEST_F(Access, TheTipPlotsTheColumnWithItsFigures)
{
    // wlan0 counts 2 in and 1 out a step: rows of 0, then one burst of 200 in
    // and 100 out, then 0 again.
    for (DWORD step : {0, 0, 0, 100, 100, 100})
        tick(step);
    ColumnTip *tip = hover(*form, 2, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->description(), "wlan0");
    const QString figures = tip->figuresText();
    EXPECT_TRUE(figures.startsWith("Peak: in 200, out 100 packets per second\n")) << figures.toStdString();
    EXPECT_TRUE(figures.contains("Total: in 200, out 100 packets\n")) << figures.toStdString();
    EXPECT_TRUE(figures.contains("6 rows over 6.0 s")) << figures.toStdString();
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(tip)->text(QAccessible::Description).contains(figures));

    const QRect plot = tip->plotRect();
    ASSERT_EQ(plot.size(), QSize(320, 120));
    const QImage image = tip->grab().toImage();
    // Where the tip's scale puts row i's rate v.
    const auto x = [&](int i) { return qRound(plot.left() + 1 + (i + 0.5) * (plot.width() - 2) / 6); };
    const auto y = [&](int v) { return qRound(plot.bottom() - 1 - v * (plot.height() - 3) / 200.0); };
    EXPECT_LT(nearest(image, {x(3), y(200)}, ColumnTip::InColour), 60) << "the burst's in";
    EXPECT_LT(nearest(image, {x(3), y(100)}, ColumnTip::OutColour), 60) << "the burst's out";
    EXPECT_GT(nearest(image, {x(3), y(150)}, ColumnTip::InColour), 60) << "nothing between them";
    EXPECT_LT(nearest(image, {x(0), y(0)}, ColumnTip::InColour), 60) << "the quiet rows at the bottom";

    // The tip follows new rows while it is open, within a second.
    tick(100);
    QTest::qWait(1200);
    EXPECT_TRUE(tip->figuresText().contains("7 rows")) << tip->figuresText().toStdString();
}

TEST_F(Access, F2StepsThroughTheInterfacesAndEscapeCloses)
{
    tick(0);
    tick(1);
    form->Cells.setColWidth(2, 0); // wlan0 hidden
    QTest::keyClick(form->grid, Qt::Key_F2);
    auto *tip = form->findChild<ColumnTip *>();
    ASSERT_TRUE(tip && tip->isVisible());
    EXPECT_EQ(tip->description(), "eth0");
    QTest::keyClick(form->grid, Qt::Key_F2);
    EXPECT_EQ(tip->description(), "lo");
    QTest::keyClick(form->grid, Qt::Key_F2);
    EXPECT_EQ(tip->description(), "Time") << "the host's UDP after the interfaces";
    QTest::keyClick(form->grid, Qt::Key_F2);
    EXPECT_EQ(tip->description(), "eth0");
    QTest::keyClick(form->grid, Qt::Key_Escape);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(Access, AnEmptyTableTipsItsDescriptionAlone)
{
    tick(0);
    QTest::mouseClick(form->lblClear, Qt::LeftButton);
    ColumnTip *tip = hover(*form, 1, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->description(), "eth0");
    EXPECT_TRUE(tip->plotRect().isEmpty());
}

// The current cell moves with the keys and a tool hears of every move as
// from an item view: the selection's change, then the focus on the cell.
TEST_F(Access, TheCurrentCellFollowsTheKeysAndTheTickStaysSilent)
{
    GridAccessibility::setClient({toolActive, tellTool});
    g_toolActive = true;
    for (DWORD step : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
        tick(step * step);
    ASSERT_EQ(form->Cells.row(), 10);
    for (int i = 0; i < 10; ++i)
        tick(100 + i);
    EXPECT_TRUE(g_told.empty()) << "the tick moves the current row silently";
    // 20 rows: the newest is 20; wlan0 moved 2 * 9 = 18 packets at row 20.
    const auto t = [&](int row) { return QString::fromStdString(time(row)); };
    using A = QAccessible;
    struct Step {
        Qt::Key key;
        std::vector<Told> told;
    };
    const Step steps[] = {
        {Qt::Key_Up, {{A::SelectionRemove, t(20)}, {A::SelectionAdd, t(19)}, {A::Focus, "Time " + t(19)}}},
        {Qt::Key_Right, {{A::Focus, "eth0 in: 1; out: 1"}}},
        {Qt::Key_Right, {{A::Focus, "wlan0 in: 2; out: 1"}}},
        {Qt::Key_Down,
         {{A::SelectionRemove, t(19)}, {A::SelectionAdd, t(20)}, {A::Focus, "wlan0 in: 2; out: 1"}}},
        {Qt::Key_Home,
         {{A::SelectionRemove, t(20)}, {A::SelectionAdd, t(1)}, {A::Focus, "wlan0 in: 0; out: 0"}}},
        {Qt::Key_PageDown, {}}, // checked by its row below
        {Qt::Key_End, {}},
        {Qt::Key_End, {{A::Focus, "wlan0 in: 2; out: 1"}}}, // heard again where it already is
        {Qt::Key_Left, {{A::Focus, "eth0 in: 1; out: 1"}}},
        {Qt::Key_Left, {{A::Focus, "Time " + t(20)}}},
        {Qt::Key_Left, {}}, // no column before the time: nothing moves
    };
    for (const Step &step : steps) {
        g_told.clear();
        const int before = form->Cells.row();
        QTest::keyClick(form->grid, step.key);
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        if (step.key == Qt::Key_PageDown || (step.key == Qt::Key_End && before != 20)) {
            ASSERT_EQ(g_told.size(), 3u);
            EXPECT_EQ(g_told[2].type, A::Focus);
            EXPECT_TRUE(g_told[2].text.startsWith("wlan0 ")) << g_told[2].text.toStdString();
            EXPECT_GT(form->Cells.row(), before);
            continue;
        }
        EXPECT_EQ(g_told, step.told);
    }
    QAccessibleInterface *focused = table()->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(name(focused), t(20));
    EXPECT_TRUE(focused->state().focused);
    EXPECT_FALSE(table()->tableInterface()->cellAt(19, 1)->state().focused);

    g_told.clear();
    tick(200);
    EXPECT_EQ(form->Cells.row(), 21) << "auto scroll";
    EXPECT_TRUE(g_told.empty());
    QAccessibleInterface *held = table()->focusChild();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(name(held), t(20)) << "the focus stays on the Time cell the keys left, on row 20";
    ASSERT_NE(held->tableCellInterface(), nullptr);
    EXPECT_EQ(held->tableCellInterface()->rowIndex(), 19) << "the tick held the current cell on row 20";
}

// With auto scroll on, a tick selects its new row but leaves the current
// cell where the keys put it: a tool hears nothing, and the next key goes on
// from the cell it heard.
TEST_F(Access, TheTickMovesTheSelectionNotTheCurrentCell)
{
    GridAccessibility::setClient({toolActive, tellTool});
    g_toolActive = true;
    for (DWORD step = 0; step < 10; ++step)
        tick(step);
    QTest::keyClick(form->grid, Qt::Key_Up);
    ASSERT_EQ(form->grid->currentRow(), 9);
    g_told.clear();
    tick(10);
    tick(11);
    EXPECT_TRUE(g_told.empty());
    EXPECT_EQ(form->Cells.row(), 12) << "auto scroll selected the newest row";
    QAccessibleInterface *focused = table()->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 8) << "the current cell stayed on grid row 9";
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(table()->tableInterface()->cellAt(11, 0)->state().selected);
    EXPECT_FALSE(table()->tableInterface()->cellAt(11, 0)->state().focused);

    QTest::keyClick(form->grid, Qt::Key_Up);
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back(), (Told{QAccessible::Focus, "Time " + QString::fromStdString(time(8))}));
    EXPECT_EQ(table()->focusChild()->tableCellInterface()->rowIndex(), 7);
}

// The children are the header cells and the rows the grid's height shows, so
// a tool that walks them (a review of the window) reads what is on screen at
// any number of rows. Each row in view keeps its index as the rows scroll; a
// cell scrolled away has an index of its own, and shows all the same.
TEST_F(Access, ChildrenAreTheRowsInViewAndEveryCellHasItsIndex)
{
    tick(0);
    tick(1);
    form->Cells.setRowCount(100001);
    form->Cells.setRow(100000);
    QAccessibleInterface *t = table();
    QAccessibleTableInterface *cells = t->tableInterface();
    const int cols = cells->columnCount();
    const int top = form->grid->topRow();
    const int shown = form->grid->visibleRowCount() + 1;
    ASSERT_EQ(t->childCount(), (shown + 1) * cols);
    for (int i = 0; i < t->childCount(); ++i) {
        QAccessibleInterface *child = t->child(i);
        ASSERT_NE(child, nullptr) << i;
        EXPECT_EQ(t->indexOfChild(child), i);
        const int row = child->tableCellInterface()->rowIndex() + 1;
        if (i >= cols) {
            EXPECT_TRUE(row >= top - 1 && row < top + shown) << "grid row " << row << " at index " << i;
        }
    }

    QAccessibleInterface *bottom = cells->cellAt(99999, 1);
    const int index = t->indexOfChild(bottom);
    form->grid->setTopRow(top - 1);
    EXPECT_EQ(t->indexOfChild(bottom), index) << "still in view, same index";
    EXPECT_EQ(t->child(index), bottom);

    QAccessibleInterface *first = cells->cellAt(0, 2);
    const int away = t->indexOfChild(first);
    EXPECT_GE(away, t->childCount());
    EXPECT_EQ(t->child(away), first);
    EXPECT_FALSE(first->state().invisible) << "showing, though scrolled away";
}

// A click hides and shows the grid (its full repaint), so the focus leaves
// it; the grid's keys still act from the rest of the window.
TEST_F(Access, TheGridsKeysWorkAfterAClick)
{
    tick(0);
    tick(3);
    tick(7);
    const QRect second = form->grid->cellRect(1, 2);
    QTest::mouseClick(form->grid->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(form->Cells.row(), 2);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_NE(focus, form->grid) << "the click gave the focus away, as designed";

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "Time\teth0 in\teth0 out\twlan0 in\twlan0 out\tlo in\tlo out\n" + time(2) +
                  "\t3\t3\t6\t3\t9\t3");
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 3);

    QTest::keyClick(focus, Qt::Key_F2);
    auto *tip = form->findChild<ColumnTip *>();
    ASSERT_TRUE(tip && tip->isVisible());
    EXPECT_EQ(tip->description(), "eth0");
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(tip->isVisible());

    int opened = 0;
    const auto counter = QObject::connect(form->mnuShowHide, &QMenu::aboutToShow, [&] { ++opened; });
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        opened = 0;
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        EXPECT_EQ(opened, 1) << "the menu opens once";
        EXPECT_TRUE(form->mnuShowHide->isVisible());
        EXPECT_EQ(form->mnuShowHide->activeAction(), form->mnuShowHide->actions().value(0));
        form->mnuShowHide->hide();
    }
    QObject::disconnect(counter);

    // In the interval edit the keys are the edit's own.
    form->txtInterval->setFocus();
    QTest::keyClick(form->txtInterval, Qt::Key_F2);
    EXPECT_FALSE(tip->isVisible());
}

// The mouse resting on a header opens its tip although another window is active.
TEST_F(Access, HeaderTipsOpenOnAnInactiveWindow)
{
    tick(0);
    tick(1);
    QWidget other;
    other.setGeometry(form->geometry().translated(form->width() + 20, 0));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(form->isActiveWindow());

    QWidget *viewport = form->grid->viewport();
    QTest::mouseMove(viewport, form->grid->cellRect(2, 0).center());
    auto *tip = form->findChild<ColumnTip *>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, 5000));
    EXPECT_EQ(tip->description(), "wlan0");
    QTest::mouseMove(viewport, form->grid->cellRect(2, 1).center());
    EXPECT_FALSE(tip->isVisible()) << "off the header it closes";
}

// The tip is a tool tip whose name is its text and whose description is its
// figures. F2 announces it under a new interface each time, so that a screen
// reader takes it for a new focus (the events are the Orca test's: offscreen,
// QAccessible is never active); the figures it follows change its texts.
TEST_F(Access, TheTipIsAToolTipNamedByItsText)
{
    for (DWORD step : {0, 0, 0, 100, 100, 100})
        tick(step);
    QTest::keyClick(form->grid, Qt::Key_F2);
    auto *tip = form->findChild<ColumnTip *>();
    ASSERT_TRUE(tip && tip->isVisible());
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(tip);
    EXPECT_EQ(first->role(), QAccessible::ToolTip);
    EXPECT_EQ(name(first), "eth0. " + tip->figuresText());
    EXPECT_TRUE(name(first).startsWith("eth0. Peak: in 100, out 100 packets per second\n"));
    EXPECT_EQ(first->text(QAccessible::Description), tip->figuresText());
    const QAccessible::Id eth0 = QAccessible::uniqueId(first);

    QTest::keyClick(form->grid, Qt::Key_F2);
    QAccessibleInterface *second = QAccessible::queryAccessibleInterface(tip);
    EXPECT_NE(QAccessible::uniqueId(second), eth0) << "a new interface for the next tip";
    EXPECT_TRUE(name(second).startsWith("wlan0. Peak: in 200, out 100 packets per second\n"))
        << name(second).toStdString();

    tick(100);
    QTest::qWait(1200); // the tip follows the new row
    EXPECT_TRUE(name(second).contains("7 rows")) << name(second).toStdString();

    // The time column's tip has the host's UDP as its figures.
    ASSERT_NE(hover(*form, 0, 0), nullptr);
    EXPECT_TRUE(name(QAccessible::queryAccessibleInterface(tip)).startsWith("Time. UDP on this host"))
        << name(QAccessible::queryAccessibleInterface(tip)).toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tip)->text(QAccessible::Description), tip->figuresText());
}

} // namespace
