// The user's trash through Qt, which follows the freedesktop trash
// specification on Linux (files and .trashinfo under $XDG_DATA_HOME/Trash,
// or a volume's own .Trash-UID).
#include <QFile>
#include <QString>

#include "platform/platform.h"

namespace pf {

bool MoveFileToTrash(const std::string& path)
{
    return QFile::moveToTrash(QString::fromStdString(path));
}

}  // namespace pf
