#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures: the PNG files under ":/icons/", named without folder and suffix
// ("pagers", "pagers-hot", "list-group").
//
// They are read as PNG straight away. Left to guess, Qt asks every image-format plug-in
// installed on the machine whether it reads each file, loading all of them (and JPEG's library
// among them) for the first. The files are 8 bits a channel: 16, as they were drawn at first,
// cost a conversion of every picture on its way to the screen.
namespace Pictures {

// Null when the resources hold no such picture.
QPixmap pixmap(const QString& name);
QIcon icon(const QString& name);

// The main window's and the coaster panel's buttons: the picture shown under the pointer, or
// the one shown otherwise.
QIcon buttonIcon(const char* name, bool hot);

} // namespace Pictures
