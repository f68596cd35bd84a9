// The user's trash on the Qt layer, in a trash of the test's own
// ($XDG_DATA_HOME): a file goes there with its .trashinfo, or stays where it
// was when the trash cannot take it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/platform.h"

namespace {

// $XDG_DATA_HOME set for the life of the object, then put back.
class DataHome {
public:
    explicit DataHome(const QString& path)
        : had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), previous_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", path.toUtf8());
    }
    ~DataHome()
    {
        if (had_)
            qputenv("XDG_DATA_HOME", previous_);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    bool had_;
    QByteArray previous_;
};

bool Write(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("picture") == 7;
}

TEST(QtTrash, AFileGoesToTheTrashWithItsInformation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A data folder that does not exist yet, as in a fresh account.
    const DataHome home(dir.filePath("new/data"));
    const QString file = dir.filePath("old photo.bmp");
    ASSERT_TRUE(Write(file));
    ASSERT_TRUE(pf::MoveFileToTrash(file.toStdString()));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(dir.filePath("new/data/Trash/files/old photo.bmp")));
    QFile info(dir.filePath("new/data/Trash/info/old photo.bmp.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray text = info.readAll();
    EXPECT_TRUE(text.startsWith("[Trash Info]")) << text.constData();
    EXPECT_TRUE(text.contains("Path=")) << text.constData();
}

TEST(QtTrash, ATrashThatCannotBeMadeRefusesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Where the trash folder should be made lies a file.
    ASSERT_TRUE(Write(dir.filePath("data")));
    const DataHome home(dir.filePath("data"));
    const QString file = dir.filePath("keep.bmp");
    ASSERT_TRUE(Write(file));
    EXPECT_FALSE(pf::MoveFileToTrash(file.toStdString()));
    EXPECT_TRUE(QFile::exists(file));
    // Nothing went anywhere else either (Qt 6.4 falls back to "files" in the current directory).
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("files/keep.bmp")));

    EXPECT_FALSE(pf::MoveFileToTrash(dir.filePath("missing.bmp").toStdString()));
}

}  // namespace
