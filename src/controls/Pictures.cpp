/*
 * Loads named pictures from ":/icons/" as PNG, without format guessing, and gives a null pixmap or
 * a null QIcon when the picture is missing.
 */
#include "Pictures.h"

#include <QImage>
#include <QImageReader>

namespace Pictures {

QPixmap pixmap(const QString& name)
{
    QImageReader reader(QStringLiteral(":/icons/%1.png").arg(name), "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon icon(const QString& name)
{
    const QPixmap picture = pixmap(name);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QIcon buttonIcon(const char* name, bool hot)
{
    // Worked: "beep" with hot set loads "beep-hot"; without it, "beep".
    return icon(QString::fromLatin1(name) + (hot ? QStringLiteral("-hot") : QString()));
}

} // namespace Pictures
