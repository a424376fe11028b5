#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures: the PNG files under ":/icons/", named without folder and suffix
// ("pagers", "pagers-hot", "list-group").
//
// They are read as PNG straight away. Left to guess, Qt asks every image-format plug-in
// installed on the machine whether it reads the file, and so loads all of them (and JPEG's
// library among them) on the first picture, in the middle of building the main window.
namespace Pictures {

// Null when the resources hold no such picture.
QPixmap pixmap(const QString& name);
QIcon icon(const QString& name);

// The main window's and the coaster panel's buttons: the picture shown under the pointer, or
// the one shown otherwise.
QIcon buttonIcon(const char* name, bool hot);

} // namespace Pictures
