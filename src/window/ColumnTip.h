#pragma once
// The header's tooltip: an interface's whole description and, under it, a
// plot of its incoming and outgoing rates over every data row (oldest left),
// with the peak, average and total packets and the time the rows span, then
// the bytes, discards and errors counted since the rows began (the column's
// totals). The time column's tip gives the host's UDP since the rows began
// instead (table/UdpFigures.h), without a plot. An empty table's tips show
// the header's text alone.
// Computed when it opens and, while it is open, again at most once a second
// when rows came or went; never on a tick.
//
// To assistive tools it is a tool tip whose name is its text, the interface's
// description and then the figures, a line each, and whose description is
// the figures; opening it (also for another column while it is open) is
// announced as a tool tip's showing is, and the figures it follows change
// its texts unannounced.

#include "table/ColumnPlot.h"
#include "table/UdpFigures.h"

#include <QTimer>
#include <QWidget>

class ColumnTip : public QWidget {
    Q_OBJECT

public:
    static const QColor InColour;
    static const QColor OutColour;
    // The losses line's, when a discard or an error was counted.
    static const QColor AccentColour;

    ColumnTip(const TrafficTable &table, QWidget *parent);
    // The host's UDP totals that the time column's tip shows; without them
    // it shows its header alone.
    void setUdpTotals(const UdpTotals *udp) { m_udp = udp; }

    // Opens (or moves) the tip for grid column col with its top left at `at`.
    void showFor(int col, QPoint at);
    int column() const { return m_col; }

    QString description() const { return m_description; }
    // Whether the tip shows figures under its description.
    bool hasFigures() const { return !m_spans.empty() || !m_udpLines.lines.empty(); }
    // The figures as words, as the tip shows them.
    QString figuresText() const;
    // The losses line (or lines) alone, the last of the figures.
    QString lossesText() const;
    // Where the plot is drawn, in the tip's pixels; empty when there is none.
    QRect plotRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void compute();
    void follow();
    QSize plotSize() const;
    static int figuresHeight(const QFontMetrics &fm);
    void paintPlot(QPainter &p, const QRect &area) const;
    void paintFigures(QPainter &p, int top) const;
    QString packetsText() const;
    QString bytesText() const;
    QString udpText(std::size_t from) const;
    void paintUdpFigures(QPainter &p, int top) const;

    const TrafficTable &m_table;
    int m_col = -1;
    int m_rows = -1;
    QString m_description;
    std::vector<PlotSpan> m_spans;
    ColumnFigures m_figures;
    ColumnTotals m_totals;
    QString m_lastRiseTime;
    QString m_firstTime, m_lastTime;
    const UdpTotals *m_udp = nullptr;
    UdpFigureLines m_udpLines;
    QTimer m_follow;
};
