// The main window on the offscreen platform, fed by a scripted interface table.

#include "myForm.h"
#include "platform/forms/Application.h"
#include "platform/stringgrid/StringGrid.h"
#include "support/ScriptedIfTable.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The interface table the window reads: names and counters set by the test.
std::vector<std::string> g_names = {"eth0", "wlan0", "lo"};
// Added up since the start like an interface's own counters, so a test sets totals and the window
// works out the rises between readings.
DWORD g_packets = 0;

// Plugged into the window in place of the system's table call. The globals are read afresh at each
// call, so a test changes the next reading by setting them before a tick.
DWORD scriptedTable(MIB_IFTABLE *table, DWORD *size, BOOL)
{
    return answerIfTable(table, size, g_names.size(), [](std::size_t i, MIB_IFROW &row) {
        describeRow(row, g_names[i]);
        // Each interface receives a different multiple while all send the same: at g_packets 100
        // the received counts are 100, 200 and 300, so swapped columns would show different
        // figures.
        row.dwInUcastPkts = g_packets * static_cast<DWORD>(i + 1);
        row.dwOutUcastPkts = g_packets;
    });
}

// Gives each test a fresh, exposed window over the scripted table and helpers to drive it without
// waiting for its timer.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals outlive a test, and the form takes its first reading while it is
        // constructed, so both must be reset before the form is made.
        g_names = {"eth0", "wlan0", "lo"};
        g_packets = 0;
        form = std::make_unique<TForm1>(scriptedTable);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Takes the new total, not an increase: tick(100) followed by tick(300) is a rise of 200 on
    // eth0's received packets. The counter is set first because timerTimer() reads the table at
    // once.
    void tick(DWORD packets)
    {
        g_packets = packets;
        form->timerTimer();
    }
    std::vector<int> widths() const
    {
        std::vector<int> w;
        for (int c = 0; c < form->Cells.colCount(); ++c)
            w.push_back(form->Cells.colWidth(c));
        return w;
    }
    // Closes the next modal box and returns its caption and text.
    static void closeNextBox(QString *caption, QString *text)
    {
        // Call this before the action that opens the box: that action blocks in the box's own
        // event loop, and only there does this shot fire. The pointers are copied but the strings
        // belong to the caller, who finds them filled once the action returns.
        QTimer::singleShot(0, [=] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // An ASSERT here leaves only the lambda, not the test that queued it.
            ASSERT_NE(box, nullptr);
            *caption = box->windowTitle();
            *text = box->text();
            box->accept();
        });
    }
    std::unique_ptr<TForm1> form;
};

TEST_F(Window, LayoutAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), " Zelvo - UDP packet statistics - 1.0");
    EXPECT_EQ(form->windowType(), ExpectedWindowType)
        << "a tool window on Windows, an ordinary one elsewhere";
    EXPECT_EQ(form->size(), QSize(256, 150));
    EXPECT_EQ(form->pnlGrid->geometry(), QRect(0, 0, 256, 150));
    // The grid and the strip sit one pixel inside the panel: 1 + 118 = 119 is where the strip
    // begins, and 119 + 30 = 149 leaves the last of the 150 rows as the border.
    EXPECT_EQ(form->grid->geometry(), QRect(1, 1, 254, 118));
    EXPECT_EQ(form->Panel2->geometry(), QRect(1, 119, 254, 30));
    struct Place {
        QWidget *w;
        QRect rect;
    };
    for (const Place &p :
         {Place{form->chkAutoScroll, {2, -1, 70, 17}}, Place{form->chkAutoFit, {80, -1, 59, 17}},
          Place{form->lblClear, {139, 0, 46, 14}}, Place{form->Label3, {192, 1, 52, 13}},
          Place{form->Label1, {3, 16, 98, 14}}, Place{form->txtInterval, {101, 17, 30, 13}},
          Place{form->Label2, {131, 17, 82, 14}}, Place{form->re, {80, -50, 121, 17}}}) {
        // A caption may grow where it does not fit (CaptionsStayApart).
        EXPECT_EQ(p.w->pos(), p.rect.topLeft()) << p.w->metaObject()->className();
        EXPECT_EQ(p.w->height(), p.rect.height());
        EXPECT_GE(p.w->width(), p.rect.width());
        // Only labels and check boxes may be wider than designed; the two remaining controls must
        // match exactly.
        if (!qobject_cast<QLabel *>(p.w) && !qobject_cast<QCheckBox *>(p.w)) {
            EXPECT_EQ(p.w->width(), p.rect.width());
        }
    }
    EXPECT_TRUE(form->chkAutoScroll->isChecked());
    EXPECT_TRUE(form->chkAutoFit->isChecked());
    EXPECT_EQ(form->chkAutoScroll->text(), "Auto scroll");
    EXPECT_EQ(form->lblClear->text(), "Clear grid");
    EXPECT_EQ(form->Label3->text(), "Show/hide");
    EXPECT_EQ(form->Label1->text(), "Refresh every (ms):");
    EXPECT_EQ(form->Label2->text(), "(100<ms<10000)");
    EXPECT_EQ(form->txtInterval->text(), "1000");
    EXPECT_EQ(form->txtInterval->maxLength(), 5);
    EXPECT_EQ(form->timer->interval(), 1000);
    EXPECT_TRUE(form->timer->isActive());
    // The first sample only gives later ticks something to compare with. It writes no row and adds
    // no interface column, so the grid starts with a single cell.
    EXPECT_EQ(form->Cells.colCount(), 1);
    EXPECT_EQ(form->Cells.rowCount(), 1);
    EXPECT_EQ(form->FPrevIfTable.size(), 3u) << "the first sample is taken while the window is made";
}

// Where a control draws its caption, in its parent's coordinates: the text's
// box as the style places it in the check box's label area or the label's
// contents.
QRect captionRect(QWidget *w)
{
    QRect area;
    // The default for check boxes; a label brings its own alignment below.
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString text;
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        // initFrom() copies the widget's general state but not its caption, so the text has to be
        // set before the style is asked for the contents area.
        option.text = text = box->text();
        area = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        area = label->contentsRect();
        alignment = label->alignment();
        text = label->text();
    }
    // The style answers in the widget's own coordinates. Adding pos() puts captions of sibling
    // widgets in one system, so that their boxes can be compared.
    return w->style()->itemTextRect(w->fontMetrics(), area, alignment, true, text).translated(w->pos());
}

// Every strip caption in a face of the designed metrics: none runs into
// another, and one that fits its designed box stays inside it. Run at 96 dpi
// and, as a second CTest entry, at QT_SCALE_FACTOR=2.
TEST_F(Window, CaptionsStayApart)
{
    // A scale factor raises the device pixel ratio and leaves the logical dpi at 96, so the
    // designed coordinates hold in both runs.
    EXPECT_EQ(form->logicalDpiY(), 96);
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_EQ(form->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    // All the widths below depend on the font, so a substituted face is reported here, on one
    // check box and one label, and not only as puzzling overlaps.
    for (QWidget *w : {static_cast<QWidget *>(form->chkAutoScroll), static_cast<QWidget *>(form->Label1)})
        EXPECT_EQ(QFontInfo(w->font()).family(), "Liberation Sans") << w->metaObject()->className();

    struct Caption {
        QWidget *w;
        QRect designed;
    };
    const Caption captions[] = {
        {form->chkAutoScroll, {2, -1, 70, 17}}, {form->chkAutoFit, {80, -1, 59, 17}},
        {form->lblClear, {139, 0, 46, 14}},     {form->Label3, {192, 1, 52, 13}},
        {form->Label1, {3, 16, 98, 14}},        {form->Label2, {131, 17, 82, 14}},
    };
    QList<QWidget *> strip = form->Panel2->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const Caption &c : captions) {
        const QString name = c.w->property("text").toString();
        const QRect caption = captionRect(c.w);
        EXPECT_TRUE(c.w->geometry().contains(caption)) << qPrintable(name) << ": caption shown whole";
        // A caption that needs no more than its designed width must leave the control exactly as
        // designed; only a wider one may have grown, and then just the overlap checks bind it.
        if (c.w->sizeHint().width() <= c.designed.width()) {
            EXPECT_EQ(c.w->geometry(), c.designed) << qPrintable(name);
            EXPECT_TRUE(c.designed.contains(caption)) << qPrintable(name);
        }
        // Compares whole controls, including those without a caption here. Touching is allowed:
        // Label1, designed at x 3 and 98 wide, ends at 100, and the edit starts at 101.
        for (QWidget *other : strip) {
            if (other == c.w)
                continue;
            EXPECT_FALSE(c.w->geometry().intersects(other->geometry()))
                << qPrintable(name) << " covers " << other->metaObject()->className() << " at " << other->x();
        }
        for (const Caption &d : captions) {
            if (d.w != c.w) {
                EXPECT_FALSE(caption.intersects(captionRect(d.w)))
                    << qPrintable(name) << " runs into another caption";
            }
        }
    }
}

// The window has no minimum size: it shrinks to any size, the strip keeps its
// 30 pixels at the bottom while they fit and the grid takes what is left,
// down to nothing.
TEST_F(Window, ShrinksToAnySize)
{
    EXPECT_EQ(form->minimumSize(), QSize(0, 0));
    for (const QSize size : {QSize(60, 40), QSize(20, 32), QSize(1, 1)}) {
        form->resize(size);
        QApplication::processEvents();
        EXPECT_EQ(form->size(), size);
        EXPECT_EQ(form->pnlGrid->geometry(), QRect(QPoint(0, 0), size));
        EXPECT_EQ(form->Panel2->height(), 30);
        // 32 is the 30 pixel strip plus a border pixel above and below. At height 40 the strip's
        // last row is 38 and the grid gets 8; at 32 the grid gets 0. Below that the strip keeps
        // its height and is cut off.
        if (size.height() >= 32) {
            EXPECT_EQ(form->Panel2->geometry().bottom(), size.height() - 2) << size.height();
            EXPECT_EQ(form->grid->height(), size.height() - 32) << size.height();
        }
    }
}

TEST_F(Window, TabOrder)
{
    // The re control belongs to the order although it is placed above its parent's visible area,
    // at y -50.
    QWidget *expected[] = {form->grid, form->chkAutoScroll, form->chkAutoFit, form->txtInterval, form->re};
    QWidget *w = form->grid;
    for (QWidget *next : expected) {
        EXPECT_EQ(w, next);
        // Steps to the next widget that Tab can reach. The focus chain also holds labels, panels
        // and the grid's viewport, which are passed over; as the chain is a ring, the walk ends at
        // the latest at a stop already seen.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus) ||
               w == form->grid->viewport());
    }
}

TEST_F(Window, TicksAddRowsAndTheColumnsFit)
{
    tick(100);
    tick(300);
    // The time column and three interfaces; below, the header and one row for each tick.
    EXPECT_EQ(form->Cells.colCount(), 4);
    EXPECT_EQ(form->Cells.rowCount(), 3);
    EXPECT_EQ(form->Cells.cell(1, 0), "eth0");
    const int arrow = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The time column keeps 64 pixels, and room for a scroll bar and one more pixel is set aside
    // before the rest is split evenly. With a scroll bar of 16 that is 173 / 3 = 57, the remainder
    // left unused.
    const int share = (254 - 64 - arrow - 1) / 3;
    EXPECT_EQ(widths(), (std::vector<int>{64, share, share, share}));

    form->resize(400, 200);
    QApplication::processEvents();
    const int wider = (form->grid->width() - 64 - arrow - 1) / 3;
    EXPECT_EQ(widths(), (std::vector<int>{64, wider, wider, wider})) << "a resize refits";
}

// With auto scroll each tick moves the painted rows up and paints only the new
// one; the window shows what a full repaint of the real cells would.
TEST_F(Window, ScrollingTicksPaintOnlyTheNewRow)
{
    const StringGrid::DrawCellHandler draw = form->grid->onDrawCell;
    int drawn = 0;
    // Wraps the form's own handler, so cells are still painted as usual while each call is
    // counted.
    form->grid->onDrawCell = [&](QPainter &painter, int col, int row, const QRect &rect) {
        ++drawn;
        draw(painter, col, row, rect);
    };
    QWidget *port = form->grid->viewport();
    // Reads the pixels the window already shows, without asking for a paint. A row moved to the
    // wrong place therefore stays visible here, while a fresh repaint would hide it.
    const auto windowShows = [&] {
        return form->screen()
            ->grabWindow(form->winId())
            .toImage()
            .copy(QRect(port->mapTo(form.get(), QPoint(0, 0)), port->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    // A full repaint of the real cells, which the count of drawn cells leaves out.
    const auto repaintShows = [&] {
        const int before = drawn;
        const QImage image = port->grab().toImage().convertToFormat(QImage::Format_RGB32);
        drawn = before;
        return image;
    };
    DWORD packets = 0;
    for (int tick = 0; tick < 14; ++tick) {
        // Uneven rises, 997, 1994, 4985 and so on, give the rows varying figures, so a misplaced
        // row can be told from its neighbours.
        packets += 997u * static_cast<DWORD>(tick * tick % 7 + 1);
        drawn = 0;
        // The loop variable hides the fixture's method of the same name, hence this->.
        this->tick(packets);
        // The repaint the tick asked for, however long a busy machine takes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn > 0; }, 10000))
            << "tick " << tick << " painted nothing";
        // Saved now, because any later paint while waiting would add to the count.
        const int drawnByTick = drawn;
        const int topByTick = form->grid->topRow();
        // On a busy machine the view may scroll once more after that paint,
        // and paint again: the window shows the whole once that is done.
        QTest::qWaitFor([&] { return windowShows() == repaintShows(); }, 10000);
        ASSERT_EQ(windowShows(), repaintShows()) << "tick " << tick;
        // The first ticks may paint more, as the view has not yet begun to move steadily. After
        // that a tick may draw exactly one row, which is one call per column.
        if (topByTick > 2) {
            EXPECT_EQ(drawnByTick, form->Cells.colCount()) << "tick " << tick;
        }
    }
    // Without this the count check above could have been skipped on every tick and the test would
    // still pass.
    EXPECT_GT(form->grid->topRow(), 2) << "the ticks scrolled";
}

TEST_F(Window, ShowHideMenu)
{
    // The interface columns appear with the first tick; a new form has only the time column.
    tick(0);
    form->Label3Click();
    const auto actions = form->mnuShowHide->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[1]->text(), "wlan0");
    EXPECT_TRUE(actions[1]->isChecked());
    // An action carries its grid column, which is one more than its place in the menu because
    // column 0 is the time.
    EXPECT_EQ(actions[2]->data().toInt(), 3);
    actions[1]->trigger(); // hide
    form->mnuShowHide->hide();
    EXPECT_EQ(form->Cells.colWidth(2), 0);
    // With auto fit on, the columns still shown are stretched past the plain width of 40.
    EXPECT_GT(form->Cells.colWidth(1), 40);

    // The actions are fetched again after each opening, since the ticks must reflect the widths at
    // that moment.
    form->Label3Click();
    EXPECT_FALSE(form->mnuShowHide->actions()[1]->isChecked());
    form->chkAutoFit->setChecked(false);
    form->mnuShowHide->actions()[1]->trigger(); // shown again at 40, no fit
    form->mnuShowHide->hide();
    EXPECT_EQ(form->Cells.colWidth(2), 40);
}

TEST_F(Window, MenuShowsAmpersands)
{
    g_names = {"a&b"};
    tick(0);
    form->Label3Click();
    ASSERT_EQ(form->mnuShowHide->actions().size(), 1);
    EXPECT_EQ(form->mnuShowHide->actions()[0]->text(), "a&&b") << "doubled, so Qt shows one";
    form->mnuShowHide->hide();
}

TEST_F(Window, StaleMenuItemShowsTheGridError)
{
    tick(0);
    form->Label3Click();
    // Stands for column 3, which no longer exists after the next tick leaves only columns 0 and 1.
    QAction *last = form->mnuShowHide->actions()[2];
    g_names = {"eth0"};
    tick(0); // rebuilt with fewer columns while the menu is open
    // Taken after the rebuild, so the comparison at the end shows that the refused click changed
    // no width.
    const auto before = widths();
    QString caption, text;
    closeNextBox(&caption, &text);
    last->trigger();
    form->mnuShowHide->hide();
    EXPECT_EQ(caption, "Zelvo - UDP Packet counter");
    EXPECT_EQ(text, "Grid index out of range");
    EXPECT_EQ(widths(), before);
}

// The steps run in order on one form, so a refused text expects the interval left by the last
// accepted one.
struct IntervalStep {
    const char *text;
    int interval;   // expected afterwards
    bool restarted; // the countdown began again
};

TEST_F(Window, IntervalEdit)
{
    // Both limits are accepted: 99 is refused and 100 taken, 10000 taken and 10001 refused. Blanks
    // may lead but not trail. Setting "250" a second time changes no text, so the edit signals
    // nothing and the countdown runs on.
    const IntervalStep steps[] = {
        {"2", 1000, false},   {"25", 1000, false},   {"250", 250, true},     {"250", 250, false},
        {"99", 250, false},   {"100", 100, true},    {"10000", 10000, true}, {"10001", 10000, false},
        {"", 10000, false},   {"abc", 10000, false}, {"500 ", 10000, false}, {"  500", 500, true},
        {"$1F4", 500, false}, {"0x1F4", 500, false}, {"x1f4", 500, false},   {"-0", 500, false},
        {"+100", 100, true},  {"$FFFF", 100, false},
    };
    for (const IntervalStep &s : steps) {
        // A countdown 60 ms under way; a restart begins it again at the new interval.
        form->timer->start();
        QTest::qWait(60);
        const int before = form->timer->remainingTime();
        form->txtInterval->setText(QString::fromLatin1(s.text));
        const int after = form->timer->remainingTime();
        EXPECT_EQ(form->timer->interval(), s.interval) << '"' << s.text << '"';
        EXPECT_EQ(form->txtInterval->text(), QString::fromLatin1(s.text)) << "the text stays as typed";
        // Decides by which value the remaining time is nearer to, since timers are not exact. From
        // 1000 to "250", before is about 940 and after about 250, so it restarted; with "2" both
        // are about 940, nearer to before than to 1000.
        const bool restarted = std::abs(after - s.interval) < std::abs(after - before);
        EXPECT_EQ(restarted, s.restarted) << '"' << s.text << "\" remaining " << before << " then " << after;
        EXPECT_TRUE(form->timer->isActive());
    }
    form->txtInterval->setText(QStringLiteral("123456"));
    EXPECT_EQ(form->txtInterval->text(), "12345") << "at most 5 characters";
    EXPECT_TRUE(form->timer->isActive());
}

TEST_F(Window, HoverColours)
{
    const auto colour = [](QWidget *w) { return w->palette().color(QPalette::WindowText); };
    // Sent straight to the labels, so the result doesn't depend on where a real pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->lblClear, &enter);
    EXPECT_EQ(colour(form->lblClear), QColor(0, 255, 0));
    QApplication::sendEvent(form->lblClear, &leave);
    QApplication::sendEvent(form->Label3, &enter);
    // The first label is checked only now: it must be back to yellow while the second is green, so
    // the two don't share a highlight.
    EXPECT_EQ(colour(form->lblClear), QColor(255, 255, 0));
    EXPECT_EQ(colour(form->Label3), QColor(0, 255, 0));
}

TEST_F(Window, ClearKeepsTheHeader)
{
    tick(0);
    tick(10);
    QTest::mouseClick(form->lblClear, Qt::LeftButton);
    EXPECT_EQ(form->Cells.rowCount(), 1);
    EXPECT_EQ(form->Cells.cell(1, 0), "eth0");
    // Sampling goes on after a clear, and the new row follows directly below the kept header.
    tick(20);
    EXPECT_EQ(form->Cells.rowCount(), 2);
}

TEST_F(Window, MouseUpTakesTheFocusFromTheGrid)
{
    // A widget gets the keyboard focus only in an active window. The ASSERT below makes sure the
    // grid had it, or losing it would prove nothing.
    form->activateWindow();
    form->grid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form->grid->hasFocus());
    QTest::mouseClick(form->grid->viewport(), Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_FALSE(form->grid->hasFocus());
    EXPECT_TRUE(form->grid->isVisible());
}

TEST_F(Window, DoubleClickShowsTheAbout)
{
    QString caption, text;
    // Queued first, because the double click doesn't return until the box is closed.
    closeNextBox(&caption, &text);
    QTest::mouseDClick(form->grid->viewport(), Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_EQ(caption, "Zelvo - UDP Packet counter");
    EXPECT_TRUE(text.startsWith("Zelvo - UDP packet statistics - 1.0"));
}

// A source that refuses every reading leaves one warning in "zelvo.sampling",
// with the call and its code; the later failures are debug lines, which the
// logging rules turn on.
std::vector<std::pair<QtMsgType, QString>> g_sampling;
// Qt takes a plain function pointer here, which can capture nothing, so the messages go to a
// global. Those of other categories are dropped while this handler is installed.
void keepSamplingMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (qstrcmp(context.category, "zelvo.sampling") == 0)
        g_sampling.emplace_back(type, text);
}

// Fails before touching the table or the size, with the code the warning must quote as 31.
DWORD refusingTable(MIB_IFTABLE *, DWORD *, BOOL)
{
    return ERROR_GEN_FAILURE;
}

TEST(WindowFailures, AFailingSourceWarnsOnceAndDebugLinesFollow)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepSamplingMessages);
    // Makes three failing readings: one in the constructor and two by hand. The timer is stopped
    // so that it can't add a fourth. Each call uses a new form, which warns afresh.
    const auto readTwiceMore = [] {
        g_sampling.clear();
        TForm1 form(refusingTable); // its first reading
        form.timer->stop();
        form.timerTimer();
        form.timerTimer();
    };
    readTwiceMore();
    ASSERT_EQ(g_sampling.size(), 1u);
    EXPECT_EQ(g_sampling[0].first, QtWarningMsg);
    // A null table and size 0 mark the opening call that asks how much room is needed, so the
    // failure comes before any row is read.
    EXPECT_TRUE(g_sampling[0].second.startsWith("GetIfTable(nullptr, size 0) failed with 31"))
        << g_sampling[0].second.toStdString();

    QLoggingCategory::setFilterRules(QStringLiteral("zelvo.sampling.debug=true"));
    readTwiceMore();
    // Rules and handler are global to the process, so both are put back before the ASSERT below
    // can leave the test.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // The same three failures now all show: one warning and two debug lines, the last numbered 3.
    ASSERT_EQ(g_sampling.size(), 3u);
    EXPECT_EQ(g_sampling[0].first, QtWarningMsg);
    EXPECT_EQ(g_sampling[2].first, QtDebugMsg);
    EXPECT_TRUE(g_sampling[2].second.contains("failure 3 of its kind")) << g_sampling[2].second.toStdString();
}

} // namespace
