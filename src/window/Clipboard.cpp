#include "window/Clipboard.h"

#include "platform/runtime/MemoryPolicy.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The busy cursor over the program's windows while it lasts. On X11 Qt
// hands the cursor to the server at once, before the work begins.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

void copyToClipboard(const TrafficTable &table, CopyRows rows)
{
    const BusyCursor busy;
    // Room for the longest text the rows could make, of which only the pages
    // written are touched; then given back, which the C library does in place.
    QByteArray bytes(static_cast<qsizetype>(copyTextBound(table, rows)), Qt::Uninitialized);
    adviseHugePages(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.truncate(static_cast<qsizetype>(writeCopyText(table, rows, bytes.data())));
    bytes.squeeze();
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
}
