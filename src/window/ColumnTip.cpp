#include "window/ColumnTip.h"

#include "platform/forms/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

// Blue and orange, each drawn over a white halo: readable on the window's dark
// red as on a light tooltip, and apart for most colour vision.
const QColor ColumnTip::InColour(0, 90, 220);
const QColor ColumnTip::OutColour(230, 110, 0);
// A dark red, which reads on the tip's light face as its text does.
const QColor ColumnTip::AccentColour(190, 0, 0);

namespace {

constexpr int Margin = 6;
constexpr int Gap = 3;
constexpr int FigureLines = 6;

QString duration(std::uint64_t ms)
{
    const std::uint64_t s = ms / 1000;
    if (s < 60)
        return QStringLiteral("%1.%2 s").arg(s).arg(ms % 1000 / 100);
    if (s < 3600)
        return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg(s / 60 % 60);
}

QString rate(double v)
{
    return QString::number(v, 'f', v < 100 ? 1 : 0);
}

// Where the plot puts a span and a rate: pixel column i of n across the
// area's inside, and rates scaled so that the highest touches its top.
struct PlotScale {
    PlotScale(const QRect &area, const std::vector<PlotSpan> &spans)
        : area(area), n(static_cast<int>(spans.size())), w(area.width() - 2), h(area.height() - 3)
    {
        for (const PlotSpan &s : spans)
            peak = std::max({peak, s.inMax, s.outMax});
    }
    double x(int i) const { return area.left() + 1 + (i + 0.5) * w / n; }
    double y(std::uint64_t v) const { return area.bottom() - 1 - static_cast<double>(v) * h / peak; }

    QRect area;
    int n;
    double w, h;
    std::uint64_t peak = 1;
};

std::uint64_t lowest(const PlotSpan &s, bool in)
{
    return in ? s.inMin : s.outMin;
}

std::uint64_t highest(const PlotSpan &s, bool in)
{
    return in ? s.inMax : s.outMax;
}

QColor rateColour(bool in)
{
    return in ? ColumnTip::InColour : ColumnTip::OutColour;
}

// The band from each pixel column's lowest to its highest rate.
void paintBand(QPainter &p, const PlotScale &scale, const std::vector<PlotSpan> &spans, bool in)
{
    QColor band = rateColour(in);
    band.setAlpha(70);
    p.setPen(QPen(band, std::max(1.0, scale.w / scale.n)));
    for (int i = 0; i < scale.n; ++i) {
        const PlotSpan &s = spans[static_cast<std::size_t>(i)];
        const std::uint64_t lo = lowest(s, in), hi = highest(s, in);
        if (hi > lo)
            p.drawLine(QPointF(scale.x(i), scale.y(lo)), QPointF(scale.x(i), scale.y(hi)));
    }
}

// The line through each pixel column's highest rate; a single column gets a
// dot's length, so that it shows.
QPainterPath peakLine(const PlotScale &scale, const std::vector<PlotSpan> &spans, bool in)
{
    QPainterPath path;
    for (int i = 0; i < scale.n; ++i) {
        const QPointF at(scale.x(i), scale.y(highest(spans[static_cast<std::size_t>(i)], in)));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    if (scale.n == 1)
        path.lineTo(path.currentPosition() + QPointF(1, 0));
    return path;
}

// The highest rates as lines over white halos. The out line is the wider
// one, under the in line, so that where the two rates are equal (as on
// loopback) it still shows as an edge on either side.
void paintPeakLines(QPainter &p, const PlotScale &scale, const std::vector<PlotSpan> &spans)
{
    const QPainterPath in = peakLine(scale, spans, true), out = peakLine(scale, spans, false);
    const auto pen = [](const QColor &c, double width) {
        return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(out, pen(Qt::white, 7));
    p.strokePath(in, pen(Qt::white, 5));
    p.strokePath(out, pen(ColumnTip::OutColour, 4.5));
    p.strokePath(in, pen(ColumnTip::InColour, 2));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// The peak on the axis, top left, and the legend, top right.
void paintPeakAndLegend(QPainter &p, const QRect &area, std::uint64_t peak, const QColor &text)
{
    const QFontMetrics fm(p.font());
    p.setPen(text);
    p.drawText(area.left() + 3, area.top() + 1 + fm.ascent(), QStringLiteral("%1/s").arg(peak));
    int lx = area.right() - 3 - fm.horizontalAdvance(QStringLiteral("in")) -
             fm.horizontalAdvance(QStringLiteral("out")) - 40;
    for (const bool in : {true, false}) {
        const QString label = in ? QStringLiteral("in") : QStringLiteral("out");
        const int ly = area.top() + 2 + fm.height() / 2;
        p.fillRect(QRect(lx, ly - 1, 12, 3), rateColour(in));
        p.setPen(text);
        p.drawText(lx + 15, area.top() + 2 + fm.ascent(), label);
        lx += 15 + fm.horizontalAdvance(label) + 8;
    }
}

// The average of `bytes` over spanMs in bits per second, in decimal units.
QString bitRate(std::uint64_t bytes, std::uint64_t spanMs)
{
    double bits = spanMs ? static_cast<double>(bytes) * 8000.0 / static_cast<double>(spanMs) : 0.0;
    if (bits < 1000)
        return QStringLiteral("%1 bit/s").arg(qRound64(bits));
    const char *units[] = {"kbit/s", "Mbit/s", "Gbit/s", "Tbit/s"};
    std::size_t unit = 0;
    bits /= 1000;
    while (bits >= 1000 && unit + 1 < std::size(units)) {
        bits /= 1000;
        ++unit;
    }
    return rate(bits) + ' ' + QLatin1String(units[unit]);
}

// The tip as a tool tip, the role Qt gives its own. Its texts are read when a
// tool asks, so that the figures the tip follows change them without an
// event that a screen reader would speak.
class TipInterface : public QAccessibleWidget {
public:
    explicit TipInterface(ColumnTip *tip) : QAccessibleWidget(tip, QAccessible::ToolTip) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *tip = static_cast<const ColumnTip *>(widget());
        if (tip->column() < 0)
            return QAccessibleWidget::text(t);
        const QString figures = tip->hasFigures() ? tip->figuresText() : QString();
        // Orca says a tool tip's name, then its description unless the name
        // holds it, and no description at all after another tip: with the
        // figures in the name they are said once, and every time.
        if (t == QAccessible::Name)
            return figures.isEmpty() ? tip->description()
                                     : tip->description() + QStringLiteral(". ") + figures;
        if (t == QAccessible::Description)
            return figures;
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *tipFactory(const QString &, QObject *object)
{
    auto *tip = qobject_cast<ColumnTip *>(object);
    return tip ? new TipInterface(tip) : nullptr;
}

} // namespace

ColumnTip::ColumnTip(const TrafficTable &table, QWidget *parent)
    // Transparent for input: the tip can lie over the strip below the grid,
    // and a click there, made before the tip has gone, belongs to the strip.
    : QWidget(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget | Qt::WindowTransparentForInput),
      m_table(table)
{
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Interface history"));
    answerWithFactory<tipFactory, TipInterface>(this);
    m_follow.setInterval(1000);
    connect(&m_follow, &QTimer::timeout, this, [this] { follow(); });
}

QSize ColumnTip::plotSize() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const double scale = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
    return QSize(qRound(320 * scale), qRound(120 * scale));
}

void ColumnTip::showFor(int col, QPoint at)
{
    const bool reopened = isVisible();
    m_col = col;
    m_rows = -1;
    compute();
    move(at);
    show();
    raise();
    m_follow.start();
    // Shown already, it is not shown again: a tool hears of the new tip as of
    // a tip that appears.
    if (reopened && isVisible()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

void ColumnTip::follow()
{
    if (!isVisible()) {
        m_follow.stop();
        return;
    }
    if (m_col < m_table.colCount() && m_table.rowCount() != m_rows)
        compute();
}

void ColumnTip::compute()
{
    if (m_col < 0 || m_col >= m_table.colCount()) {
        hide();
        return;
    }
    m_rows = m_table.rowCount();
    m_description = QString::fromStdString(m_table.cell(m_col, 0));
    m_spans.clear();
    m_figures = ColumnFigures{};
    m_totals = ColumnTotals{};
    m_lastRiseTime.clear();
    m_udpLines = UdpFigureLines{};
    if (m_col == 0 && m_rows > 1 && m_udp)
        m_udpLines = udpFigures(*m_udp, m_table);
    if (m_col > 0 && m_rows > 1) {
        m_spans = plotSpans(m_table, m_col, plotSize().width());
        m_figures = columnFigures(m_table, m_col);
        m_totals = m_table.totals(m_col);
        if (m_totals.lastRiseRow > 0)
            m_lastRiseTime = QString::fromStdString(m_table.cell(0, m_totals.lastRiseRow));
        m_firstTime = QString::fromStdString(m_table.cell(0, 1));
        m_lastTime = QString::fromStdString(m_table.cell(0, m_rows - 1));
    }

    const QFontMetrics fm(font());
    int width = fm.horizontalAdvance(m_description);
    int height = fm.height();
    if (!m_spans.empty()) {
        const QSize plot = plotSize();
        width = std::max(width, plot.width());
        for (const QString &line : figuresText().split('\n'))
            width = std::max(width, fm.horizontalAdvance(line));
        height += Gap + plot.height() + fm.height() + Gap + figuresHeight(fm);
    }
    for (const std::string &line : m_udpLines.lines) {
        width = std::max(width, fm.horizontalAdvance(QString::fromStdString(line)));
        height += fm.height();
    }
    if (!m_udpLines.lines.empty())
        height += Gap;
    resize(width + 2 * Margin, height + 2 * Margin);
    update();
}

// The figures' lines as drawn: a multi-line text puts each line a line
// spacing (the height and the font's leading) below the one before.
int ColumnTip::figuresHeight(const QFontMetrics &fm)
{
    return (FigureLines - 1) * fm.lineSpacing() + fm.height();
}

QString ColumnTip::figuresText() const
{
    if (m_col == 0)
        return udpText(0);
    return packetsText() + '\n' + bytesText() + '\n' + lossesText();
}

// The UDP figures' lines from `from` on.
QString ColumnTip::udpText(std::size_t from) const
{
    QStringList lines;
    for (std::size_t i = from; i < m_udpLines.lines.size(); ++i)
        lines << QString::fromStdString(m_udpLines.lines[i]);
    return lines.join('\n');
}

QString ColumnTip::packetsText() const
{
    const ColumnFigures &f = m_figures;
    return QStringLiteral("Peak: in %1, out %2 packets per second\n"
                          "Average: in %3, out %4 packets per second\n"
                          "Total: in %5, out %6 packets\n"
                          "%7 rows over %8, from %9 to %10")
        .arg(f.peakIn)
        .arg(f.peakOut)
        .arg(rate(f.averageIn()), rate(f.averageOut()))
        .arg(f.totalIn)
        .arg(f.totalOut)
        .arg(f.rows)
        .arg(duration(f.spanMs), m_firstTime, m_lastTime);
}

QString ColumnTip::bytesText() const
{
    const ColumnTotals &t = m_totals;
    QString text = QStringLiteral("Bytes: in %1 (%2), out %3 (%4)")
                       .arg(t.bytesIn)
                       .arg(bitRate(t.bytesIn, m_figures.spanMs))
                       .arg(t.bytesOut)
                       .arg(bitRate(t.bytesOut, m_figures.spanMs));
    if (!m_lastRiseTime.isEmpty())
        text += QStringLiteral("; the last rise at ") + m_lastRiseTime;
    return text;
}

QString ColumnTip::lossesText() const
{
    if (m_col == 0)
        return udpText(m_udpLines.firstLoss);
    const ColumnTotals &t = m_totals;
    if (!t.anyLoss())
        return QStringLiteral("no discards or errors");
    return QStringLiteral("Discards: in %1, out %2; errors: in %3, out %4")
        .arg(t.discardsIn)
        .arg(t.discardsOut)
        .arg(t.errorsIn)
        .arg(t.errorsOut);
}

QRect ColumnTip::plotRect() const
{
    if (m_spans.empty())
        return QRect();
    const QFontMetrics fm(font());
    return QRect(QPoint(Margin, Margin + fm.height() + Gap), plotSize());
}

void ColumnTip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(QRect(Margin, Margin, width() - 2 * Margin, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               m_description);
    if (!m_udpLines.lines.empty())
        paintUdpFigures(p, Margin + fm.height() + Gap);
    const QRect plot = plotRect();
    if (plot.isEmpty())
        return;
    paintPlot(p, plot);
    p.setPen(palette().color(QPalette::ToolTipText));
    const int timesTop = plot.bottom() + 1;
    p.drawText(QRect(plot.left(), timesTop, plot.width(), fm.height()), Qt::AlignLeft, m_firstTime);
    p.drawText(QRect(plot.left(), timesTop, plot.width(), fm.height()), Qt::AlignRight, m_lastTime);
    paintFigures(p, timesTop + fm.height() + Gap);
}

// The figures' lines from `top` down, the losses line in the accent colour
// when it tells of any.
void ColumnTip::paintFigures(QPainter &p, int top) const
{
    const QFontMetrics fm(font());
    const int width = this->width() - 2 * Margin;
    p.drawText(QRect(Margin, top, width, (FigureLines - 1) * fm.lineSpacing()), Qt::AlignLeft | Qt::AlignTop,
               packetsText() + '\n' + bytesText());
    if (m_totals.anyLoss())
        p.setPen(AccentColour);
    p.drawText(QRect(Margin, top + (FigureLines - 1) * fm.lineSpacing(), width, fm.height()),
               Qt::AlignLeft | Qt::AlignTop, lossesText());
}

// The UDP figures' lines from `top` down, those of losses in the accent
// colour when they tell of any.
void ColumnTip::paintUdpFigures(QPainter &p, int top) const
{
    const QFontMetrics fm(font());
    for (std::size_t i = 0; i < m_udpLines.lines.size(); ++i) {
        const bool accent = m_udpLines.anyLoss && i >= m_udpLines.firstLoss;
        p.setPen(accent ? AccentColour : palette().color(QPalette::ToolTipText));
        p.drawText(QRect(Margin, top + static_cast<int>(i) * fm.height(), width() - 2 * Margin, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(m_udpLines.lines[i]));
    }
}

void ColumnTip::paintPlot(QPainter &p, const QRect &area) const
{
    const QColor text = palette().color(QPalette::ToolTipText);
    p.setPen(QPen(text, 1));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    const PlotScale scale(area, m_spans);
    paintBand(p, scale, m_spans, true);
    paintBand(p, scale, m_spans, false);
    paintPeakLines(p, scale, m_spans);
    paintPeakAndLegend(p, area, scale.peak, text);
}
