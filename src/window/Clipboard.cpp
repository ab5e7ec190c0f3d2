#include "window/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void copyToClipboard(const TrafficTable &table, CopyRows rows)
{
    QByteArray bytes(static_cast<qsizetype>(copyTextSize(table, rows)), Qt::Uninitialized);
    writeCopyText(table, rows, bytes.data());
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
}
