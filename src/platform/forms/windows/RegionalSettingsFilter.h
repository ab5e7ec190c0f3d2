#pragma once
// Windows only: calls back when Windows announces changed regional settings,
// WM_SETTINGCHANGE whose lParam names "intl", as Windows broadcasts it to
// top-level windows (and as a message posted to the thread, which tests use).
// Lives as long as its parent and watches every native event of the
// application meanwhile.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

class RegionalSettingsFilter : public QObject, public QAbstractNativeEventFilter {
public:
    RegionalSettingsFilter(QObject *parent, std::function<void()> changed);
    ~RegionalSettingsFilter() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<void()> m_changed;
};
