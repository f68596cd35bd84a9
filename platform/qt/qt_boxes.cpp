// Message boxes and the standard file dialog on Qt.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_window_internal.h"

namespace {

// The top-level widget that holds the window, so dialogs sit over the frame; with an unknown
// handle they get no parent.
QWidget* OwnerWindow(pf::Window owner)
{
    QWidget* widget = QtWindowWidget(owner);
    return widget ? widget->window() : nullptr;
}

bool IsPattern(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

}  // namespace

// Any button other than these four maps to MBID_ERROR.
std::uint32_t QtMessageBoxResult(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok:
        return pf::MBID_OK;
    case QMessageBox::Cancel:
        return pf::MBID_CANCEL;
    case QMessageBox::Yes:
        return pf::MBID_YES;
    case QMessageBox::No:
        return pf::MBID_NO;
    default:
        return pf::MBID_ERROR;
    }
}

// "*.BMP" gives "*.BMP (*.BMP);;All files (*)"; a plain name, or an empty one, gives only the
// all-files filter.
QString QtFileDialogFilter(const std::string& initialName)
{
    const QString name = QString::fromStdString(initialName);
    // The dialog matches name filters without regard to case, so "*.BMP" also shows "cat.bmp".
    if (IsPattern(name))
        return QStringLiteral("%1 (%1);;All files (*)").arg(name);
    return QStringLiteral("All files (*)");
}

namespace pf {

std::uint32_t MessageBox(Window owner, const std::string& text, const std::string& caption, std::uint16_t,
                         std::uint32_t style)
{
    // Without an application object no box can be shown, so the call fails at once.
    if (!qApp)
        return MBID_ERROR;
    QMessageBox box(OwnerWindow(owner));
    box.setText(QString::fromStdString(text));
    box.setWindowTitle(QString::fromStdString(caption));
    // When several icon bits are set, the error icon wins over the exclamation icon, and that wins
    // over the question icon.
    if (style & MB_ERROR)
        box.setIcon(QMessageBox::Critical);
    else if (style & MB_ICONEXCLAMATION)
        box.setIcon(QMessageBox::Warning);
    else if (style & MB_ICONQUESTION)
        box.setIcon(QMessageBox::Question);
    // The low four bits choose the buttons; MB_OK and any unknown value give a single OK button.
    switch (style & 0x000F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton((style & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    {
        // The guard lives only while the box runs modally.
        const ArrowWhileModal arrow;
        box.exec();
    }
    const QAbstractButton* clicked = box.clickedButton();
    // A box closed without a button, for example with Escape, answers No for a yes/no box and
    // Cancel otherwise.
    if (!clicked)
        return (style & 0x000F) == MB_YESNO ? MBID_NO : MBID_CANCEL;
    return QtMessageBoxResult(box.standardButton(const_cast<QAbstractButton*>(clicked)));
}

FileDialogResult FileDialog(Window owner, FileDialogKind kind, const std::string& initialName)
{
    if (!qApp)
        return {};
    const bool open = kind == FileDialogKind::Open;
    QFileDialog dialog(OwnerWindow(owner), open ? QStringLiteral("Open") : QStringLiteral("Save As"),
                       QDir::currentPath(), QtFileDialogFilter(initialName));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Open accepts only an existing file; Save As takes any name.
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The program asks before it replaces a file, once is enough.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QString name = QString::fromStdString(initialName);
    // A pattern goes only into the filter; a plain name is preselected in the name field.
    if (!name.isEmpty() && !IsPattern(name))
        dialog.selectFile(name);
    int answer = QDialog::Rejected;
    {
        const ArrowWhileModal arrow;
        answer = dialog.exec();
    }
    // A cancelled dialog, or one that returns no file, still reports that it ran.
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {true, false, {}};
    // The first selection as an absolute path with the platform's separators.
    const QString chosen = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    return {true, true, QDir::toNativeSeparators(chosen).toStdString()};
}

}  // namespace pf
