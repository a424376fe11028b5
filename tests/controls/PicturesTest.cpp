/*
 * Checks that the picture loader reads every image under the :/icons resource folder and gives
 * distinct hot and normal button icons. It also checks that unknown names or a path leading out of
 * the folder give a null picture. All of this must happen without mapping an image-format plug-in
 * into the process. Loaded plug-ins are found by reading /proc/self/maps before and after.
 */
#include "Pictures.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The image-format plug-ins mapped into this process now.
std::set<std::string> loadedImagePlugins()
{
    // Each line of /proc/self/maps with "/imageformats/" in it is a mapped plug-in, and the text
    // from its first "/" to the end of the line is its path. If the file cannot be opened, the set
    // is empty and the comparison below passes.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    std::set<std::string> plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            plugins.insert(line.mid(line.indexOf('/')).toStdString());
    return plugins;
}

TEST(Pictures, EveryPictureOfTheResourcesIsReadWithoutImagePlugins)
{
    // Taken before any picture is read, so only plug-ins loaded by the reads below could make the
    // sets differ.
    const std::set<std::string> before = loadedImagePlugins();
    int read = 0;
    for (QDirIterator it(QStringLiteral(":/icons")); it.hasNext();) {
        const QString name = QFileInfo(it.next()).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        const QPixmap pixmap = Pictures::pixmap(name);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_FALSE(Pictures::icon(name).isNull());
        ++read;
    }
    // More than 30 pictures must be found, so an empty or missing resource folder cannot pass.
    EXPECT_GT(read, 30);
    // Asking each plug-in whether it reads a PNG loads them all, with the libraries they need.
    EXPECT_EQ(loadedImagePlugins(), before);
}

TEST(Pictures, ButtonPicturesComeInPairs)
{
    const QIcon hot = Pictures::buttonIcon("pagers", true);
    const QIcon normal = Pictures::buttonIcon("pagers", false);
    ASSERT_FALSE(hot.isNull());
    ASSERT_FALSE(normal.isNull());
    // The two states must differ in their pixels at 32 by 32, not merely be two separate icon
    // objects.
    EXPECT_NE(hot.pixmap(32, 32).toImage(), normal.pixmap(32, 32).toImage());
}

TEST(Pictures, AnUnknownNameGivesNothing)
{
    EXPECT_TRUE(Pictures::pixmap(QStringLiteral("no-such-picture")).isNull());
    EXPECT_TRUE(Pictures::icon(QStringLiteral("no-such-picture")).isNull());
    // A relative path that climbs out of the pictures must give nothing either.
    EXPECT_TRUE(Pictures::icon(QStringLiteral("../translations/tavolux_es")).isNull());
}

} // namespace
