#include "platform/forms/windows/RegionalSettingsFilter.h"

#include <QCoreApplication>

#include <windows.h>

#include <cwchar>

RegionalSettingsFilter::RegionalSettingsFilter(QObject *parent, std::function<void()> changed)
    : QObject(parent), m_changed(std::move(changed))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

RegionalSettingsFilter::~RegionalSettingsFilter()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool RegionalSettingsFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Messages to a window come as "windows_generic_MSG"; the event
    // dispatcher shows every message it takes from the queue, thread
    // messages included, as "windows_dispatcher_MSG".
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    const auto *area = reinterpret_cast<const wchar_t *>(msg->lParam);
    if (msg->message == WM_SETTINGCHANGE && area && std::wcscmp(area, L"intl") == 0)
        m_changed();
    return false; // others may want the message too
}
