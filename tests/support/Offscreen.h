#pragma once
// Tests that make widgets run on Qt's offscreen platform unless the
// environment names another. Called before the application object is made;
// also when CTest lists the tests, which it does without their environment.

#include <QByteArray>
#include <QtGlobal>

inline void useOffscreenUnlessNamed()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}
