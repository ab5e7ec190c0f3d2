#include "app/FontSubstitutes.h"

#include <QFont>
#include <QString>
#include <QStringList>

void installFontSubstitutions()
{
    // Neither face is installed; Qt tries a face's substitutes before it
    // takes the nearest match fontconfig offers.
    const QString liberation = QStringLiteral("Liberation Sans");
    for (const char *face : {"MS Sans Serif", "Arial"}) {
        const QString name = QString::fromLatin1(face);
        if (!QFont::substitutes(name).contains(liberation))
            QFont::insertSubstitution(name, liberation);
    }
}
