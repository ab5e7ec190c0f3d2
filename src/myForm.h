#pragma once
// The main window: its layout, its event wiring and its handlers. The
// handlers call into sampling/, table/, render/ and the stand-ins under
// platform/; nothing there knows the window.

#include "platform/forms/FormControls.h"
#include "platform/iphlpapi/IPHLPAPI.h"
#include "platform/runtime/BootClock.h"
#include "render/CellPainter.h"
#include "sampling/InterfaceReader.h"
#include "table/TrafficTick.h"

#include "Version.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPainter;
class QTimer;
class ShowHideMenu;
class StringGrid;

class TForm1 : public QWidget {
public:
    static constexpr const char *Caption = " " ZELVO_TITLE;

    // What the readings' times come from: milliseconds that count suspended time.
    using ClockFn = std::uint64_t (*)();

    // getIfTable answers for the interface table, clock for the times of its
    // readings (tests script both).
    explicit TForm1(GetIfTableFn getIfTable = GetIfTable, ClockFn clock = bootClockMs,
                    QWidget *parent = nullptr);
    ~TForm1() override;

    // The grid's content. It goes before the grid (a child widget, deleted by
    // QWidget's destructor) and tells the grid so; see StringGrid's Lifetime.
    TrafficTable Cells;

    QTimer *timer;
    TPanel *pnlGrid;
    StringGrid *grid;
    QWidget *Panel2;
    QCheckBox *chkAutoScroll;
    QCheckBox *chkAutoFit;
    QLabel *Label1;
    QLineEdit *txtInterval;
    QLabel *Label2;
    TLabel *lblClear;
    TLabel *Label3;
    QMenu *mnuShowHide;
    QWidget *re;
    TMIBIfArray FPrevIfTable;
    // When FPrevIfTable's rows were read, on the clock.
    std::uint64_t FPrevReadTime = 0;
    // The host's UDP since the data rows began, for the Time column's tip.
    UdpTotals FUdpTotals;

    void FormCreate();
    void timerTimer();
    void pnlGridResize();
    void gridDrawCell(QPainter &canvas, int ACol, int ARow, const QRect &Rect);
    void gridDblClick();
    void gridMouseUp();
    void lblClearClick();
    // The hover colours of both clickable captions, lblClear and Label3.
    void lblClearMouseEnter(TLabel *Sender);
    void lblClearMouseLeave(TLabel *Sender);
    void Label3Click();
    void ShowHideItemClick(int Tag, bool Checked);
    void chkAutoFitClick();
    void txtIntervalChange();

    // The about message's text.
    static QString AboutText();

private:
    void createLayout();
    void createPanel();
    void createStrip();
    void wireEvents();
    int tickWithRedrawSuspended();
    void fitGridColumns();

    // The window as the tick sees it: its interface table and clocks as the
    // source of samples, "Auto scroll" as the view.
    class TickAdapter : public SampleSource, public TableView {
    public:
        explicit TickAdapter(TForm1 &form) : m_form(form) {}
        void readSample(TMIBIfArray &sample) override;
        std::uint64_t clockMs() const override;
        int secondsOfDay() const override;
        bool autoScroll() const override;
        void tickFailed(const std::string &what) override;
        bool readUdpStatistics(UdpStatistics &statistics) override;

    private:
        TForm1 &m_form;
    };

    TickAdapter m_tick{*this};
    std::unique_ptr<ShowHideMenu> m_showHide;
    ReadFailures m_failures; // logged to "zelvo.sampling"
    GetIfTableFn m_getIfTable;
    ClockFn m_clock;
    UdpStatisticsReader m_udpReader;
    CellPainter m_painter;
    int m_pixelsPerInch = 96;
    std::string m_cellText;
};
