#include "myForm.h"

#include "platform/forms/Application.h"
#include "platform/forms/CaptionFit.h"
#include "platform/forms/Desktop.h"
#include "platform/runtime/TextToInt.h"
#include "platform/stringgrid/RedrawSuspension.h"
#include "platform/stringgrid/StringGrid.h"
#include "sampling/InterfaceReader.h"
#include "table/ColumnFit.h"
#include "window/FormAccess.h"
#include "window/ShowHideMenu.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The grid's colour, which the cell painter fills its cells with too.
const QColor DarkRed = QColor::fromRgb(CellPainter::Background);
const QColor Yellow(255, 255, 0);
const QColor Lime(0, 255, 0);

// Faces as the layout names them; fontconfig picks what stands in for them.
QFont faceFont(const char *face, bool bold = false)
{
    QFont f(QString::fromLatin1(face));
    f.setPixelSize(11);
    f.setBold(bold);
    return f;
}

void colour(QWidget *w, const QColor &background, const QColor &text)
{
    QPalette p = w->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, background);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setTextColour(QWidget *w, const QColor &text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
}

template <typename W> W *place(W *w, const char *face, int left, int top, int width, int height)
{
    w->setFont(faceFont(face));
    w->setGeometry(left, top, width, height);
    return w;
}

Q_LOGGING_CATEGORY(samplingLog, "zelvo.sampling", QtWarningMsg)

// The first failure of each kind as a warning, the later ones as debug lines.
void logReadFailure(const FailureReport &failure)
{
    const QString call = QString::fromStdString(failure.call);
    if (failure.count == 1)
        qCWarning(samplingLog).noquote()
            << call << "failed with" << failure.code << "(later failures of this kind are debug lines)";
    else
        qCDebug(samplingLog).noquote()
            << call << "failed with" << failure.code << "- failure" << failure.count << "of its kind";
}

} // namespace

TForm1::TForm1(GetIfTableFn getIfTable, ClockFn clock, QWidget *parent)
    : QWidget(parent), m_failures(logReadFailure), m_getIfTable(getIfTable), m_clock(clock)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_pixelsPerInch = qRound(screen->logicalDotsPerInchY());
    Cells.setTimeFormat(LongTimeFormat::fromLocale());

    // The timer counts from here, as soon as its handler is attached.
    timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer); // rows evenly spaced
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, guardedHandler([this] { timerTimer(); }));
    timer->start();

    createLayout();
    wireEvents();
    addFormAccess({*this, *grid, Cells, FUdpTotals, *lblClear, *Label3, *txtInterval, *re, *m_showHide,
                   [this] { gridDblClick(); }, [this] { lblClearClick(); }});
    Application()->guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::createLayout()
{
    setWindowFlags(mainWindowFlags());
    addDesktopParts(*this, [this] { Cells.setTimeFormat(LongTimeFormat::fromLocale()); });
    setWindowTitle(QString::fromLatin1(Caption));
    colour(this, Qt::black, Qt::black);
    setFont(faceFont("MS Sans Serif"));
    move(4, 142);
    resize(256, 150);

    // No minimum size: neither layout holds the window or the panel at the
    // size its children would like, so the grid can shrink to nothing.
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSizeConstraint(QLayout::SetNoConstraint);
    pnlGrid = new TPanel(this);
    colour(pnlGrid, Qt::white, Qt::black);
    form->addWidget(pnlGrid);
    createPanel();

    // The renderer's control: a focus stop above the panel's visible area.
    re = new QWidget(pnlGrid);
    re->setGeometry(80, -50, 121, 17);
    re->setFocusPolicy(Qt::StrongFocus);
    colour(re, DarkRed, Qt::white);

    mnuShowHide = new QMenu(this);
    m_showHide = std::make_unique<ShowHideMenu>(
        *mnuShowHide, *grid, Cells, [this](int tag, bool checked) { ShowHideItemClick(tag, checked); });

    setTabOrder(grid, chkAutoScroll);
    setTabOrder(chkAutoScroll, chkAutoFit);
    setTabOrder(chkAutoFit, txtInterval);
    setTabOrder(txtInterval, re);
    grid->setFocus();
}

// The grid over the strip of controls, inside the panel's border.
void TForm1::createPanel()
{
    auto *panel = new QVBoxLayout(pnlGrid);
    panel->setContentsMargins(1, 1, 1, 1); // the panel's border
    panel->setSpacing(0);
    panel->setSizeConstraint(QLayout::SetNoConstraint);
    grid = new StringGrid(Cells, pnlGrid);
    grid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // it gives way to the strip
    grid->setColor(DarkRed);
    grid->setFont(faceFont("Arial"));
    // The cell painter sets every pixel of a cell (its two lines, the rest
    // erased before the text), and its text overflows only downwards.
    grid->setCellsCoverTheirRects(true);
    setTextColour(grid, Qt::white);
    panel->addWidget(grid, 1);

    Panel2 = new QWidget(pnlGrid);
    Panel2->setFixedHeight(30);
    colour(Panel2, DarkRed, Qt::white);
    panel->addWidget(Panel2);
    createStrip();
}

void TForm1::createStrip()
{
    chkAutoScroll =
        place(new QCheckBox(QStringLiteral("Auto scroll"), Panel2), "MS Sans Serif", 2, -1, 70, 17);
    chkAutoFit = place(new QCheckBox(QStringLiteral("Auto fit"), Panel2), "MS Sans Serif", 80, -1, 59, 17);
    for (QCheckBox *c : {chkAutoScroll, chkAutoFit}) {
        c->setChecked(true);
        colour(c, DarkRed, Qt::white);
    }

    lblClear = place(new TLabel(QStringLiteral("Clear grid"), Panel2), "Arial", 139, 0, 46, 14);
    Label3 = place(new TLabel(QStringLiteral("Show/hide"), Panel2), "MS Sans Serif", 192, 1, 52, 13);
    for (TLabel *l : {lblClear, Label3})
        setTextColour(l, Yellow);

    Label1 = place(new QLabel(QStringLiteral("Refresh every (ms):"), Panel2), "Arial", 3, 16, 98, 14);
    Label2 = place(new QLabel(QStringLiteral("(100<ms<10000)"), Panel2), "Arial", 131, 17, 82, 14);
    for (QLabel *l : {Label1, Label2})
        setTextColour(l, Qt::white);

    txtInterval = place(new QLineEdit(QStringLiteral("1000"), Panel2), "Arial", 101, 17, 30, 13);
    txtInterval->setFont(faceFont("Arial", true));
    txtInterval->setFrame(false);
    txtInterval->setMaxLength(5);
    txtInterval->setTextMargins(0, 0, 0, 0);
    colour(txtInterval, DarkRed, Yellow);

    // A caption wider than its box in the face that stands in for the designed
    // one shows whole, as far as the next control allows.
    widenToFitCaption({chkAutoScroll, chkAutoFit, lblClear, Label3, Label1, Label2});
}

void TForm1::wireEvents()
{
    // Every handler runs through the application, so no exception reaches Qt.
    pnlGrid->OnResize = guardedHandler([this] { pnlGridResize(); });
    // The grid runs its callbacks through the application as well.
    grid->runCallback = [](const std::function<void()> &call) { return Application()->guarded(call); };
    grid->onDrawCell = [this](QPainter &canvas, int col, int row, const QRect &rect) {
        gridDrawCell(canvas, col, row, rect);
    };
    grid->onDblClick = [this] { gridDblClick(); };
    grid->onMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { gridMouseUp(); };

    lblClear->OnClick = guardedHandler([this] { lblClearClick(); });
    Label3->OnClick = guardedHandler([this] { Label3Click(); });
    for (TLabel *l : {lblClear, Label3}) {
        l->OnMouseEnter = guardedHandler([this](TLabel *sender) { lblClearMouseEnter(sender); });
        l->OnMouseLeave = guardedHandler([this](TLabel *sender) { lblClearMouseLeave(sender); });
    }
    connect(chkAutoFit, &QCheckBox::toggled, this, guardedHandler([this] { chkAutoFitClick(); }));
    connect(txtInterval, &QLineEdit::textChanged, this, guardedHandler([this] { txtIntervalChange(); }));
}

void TForm1::FormCreate()
{
    ReadInterfaceTable(FPrevIfTable, m_getIfTable, &m_failures);
    FPrevReadTime = m_clock();
    FUdpTotals.setBaseline(m_udpReader.read(FUdpTotals.nextReading()));
}

void TForm1::timerTimer()
{
    const int repaintFrom = tickWithRedrawSuspended();
    if (repaintFrom > 0)
        grid->invalidateFrom(repaintFrom);
    else
        grid->invalidate();
}

// The tick and, after a rebuild, the column fit, all while the grid does not
// redraw. Returns the row the grid repaints from (0: all of it).
int TForm1::tickWithRedrawSuspended()
{
    const RedrawSuspension suspended(*grid);
    // Auto scroll selects the new row; the keys go on from the person's.
    const CurrentRowHold held(*grid);
    const TickChange change =
        updateTrafficTable(Cells, FPrevIfTable, FPrevReadTime, FUdpTotals, m_tick, m_tick);
    if (!change.columnsRebuilt)
        return change.repaintFrom();
    try {
        fitGridColumns();
    } catch (...) {
        resetTrafficTable(Cells); // the fit is part of the tick, and fails it
    }
    return 0;
}

void TForm1::pnlGridResize()
{
    fitGridColumns();
    grid->invalidate();
}

void TForm1::fitGridColumns()
{
    fitColumns(Cells, chkAutoFit->isChecked(), grid->width(),
               style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TForm1::gridDrawCell(QPainter &canvas, int ACol, int ARow, const QRect &Rect)
{
    m_cellText.clear();
    if (cellKind(ACol, ARow) != CellKind::Rate)
        Cells.appendCell(m_cellText, ACol, ARow);
    else if (const std::optional<CellRates> rates = Cells.rates(ACol, ARow))
        appendRateFragment(m_cellText, rates->in, rates->out);
    m_painter.paint(canvas, ACol, ARow, Rect, m_cellText, m_pixelsPerInch);
}

QString TForm1::AboutText()
{
    return QStringLiteral(ZELVO_TITLE
                          "\n\n"
                          "Every refresh interval, each interface's column shows the unicast packets "
                          "per second that came in and went out since the previous reading.");
}

void TForm1::gridDblClick()
{
    QMessageBox box(QMessageBox::NoIcon, Application()->Title, AboutText(), QMessageBox::Ok, this);
    box.exec();
}

void TForm1::gridMouseUp()
{
    // Hidden, the grid gives its focus away: the focus moves on to "Auto
    // scroll", the next in the tab order, and stays there once the grid is
    // shown again (whole, erased and painted anew). The grid's keys work from
    // there (window/Keys.h).
    grid->hide();
    grid->show();
}

void TForm1::lblClearClick()
{
    clearTrafficTable(Cells);
}

void TForm1::lblClearMouseEnter(TLabel *Sender)
{
    setTextColour(Sender, Lime);
}

void TForm1::lblClearMouseLeave(TLabel *Sender)
{
    setTextColour(Sender, Yellow);
}

void TForm1::Label3Click()
{
    m_showHide->popupBelowPointer(QCursor::pos());
}

void TForm1::ShowHideItemClick(int Tag, bool Checked)
{
    m_showHide->toggle(Tag, Checked);
    pnlGridResize();
}

void TForm1::chkAutoFitClick()
{
    if (chkAutoFit->isChecked())
        pnlGridResize();
}

void TForm1::txtIntervalChange()
{
    const auto value = textToInt(txtInterval->text().toStdString());
    if (!value || !isRefreshInterval(*value))
        return;
    // Setting a new interval restarts the countdown; the same one changes nothing.
    if (*value != timer->interval())
        timer->setInterval(*value);
}

void TForm1::TickAdapter::readSample(TMIBIfArray &sample)
{
    ReadInterfaceTable(sample, m_form.m_getIfTable, &m_form.m_failures);
}

std::uint64_t TForm1::TickAdapter::clockMs() const
{
    return m_form.m_clock();
}

int TForm1::TickAdapter::secondsOfDay() const
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000;
}

bool TForm1::TickAdapter::autoScroll() const
{
    return m_form.chkAutoScroll->isChecked();
}

bool TForm1::TickAdapter::readUdpStatistics(UdpStatistics &statistics)
{
    return m_form.m_udpReader.read(statistics);
}

void TForm1::TickAdapter::tickFailed(const std::string &what)
{
    m_form.m_failures.failed(ReadFailure::Tick, "the tick (" + what + ")", 0);
}
