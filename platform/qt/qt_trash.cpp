// The user's trash through Qt, which follows the freedesktop trash
// specification on Linux (files and .trashinfo under $XDG_DATA_HOME/Trash,
// or a volume's own .Trash-UID).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include "platform/platform.h"

namespace {

// The home trash folder, made when missing. Qt (6.4) makes only its last
// level and, when that fails, goes on with an empty path, putting the file
// into "files" under the current directory: so it is made here first, and
// a home trash that cannot be made refuses the file.
bool HomeTrashReady()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return false;
    const QString trash = QDir(dataHome).filePath(QStringLiteral("Trash"));
    return QFileInfo(trash).isDir() || QDir(dataHome).mkdir(QStringLiteral("Trash"));
}

}  // namespace

namespace pf {

bool MoveFileToTrash(const std::string& path)
{
    if (!HomeTrashReady())
        return false;
    return QFile::moveToTrash(QString::fromStdString(path));
}

}  // namespace pf
