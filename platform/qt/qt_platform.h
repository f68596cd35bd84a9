// Qt side of the platform layer: what the Qt window code, main.cpp and the
// tests need from it.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

#include "platform/platform.h"

class QAction;
class QWidget;

// The picture behind a bitmap handle; a null image for an unknown handle.
QImage QtBitmapImage(pf::Bitmap bitmap);
// The depth of the rows a bitmap was made from (1, 4, 8 or 24); 0 for an unknown handle.
std::uint16_t QtBitmapDepth(pf::Bitmap bitmap);

QWidget* QtWindowWidget(pf::Window window);
pf::Window QtWindowHandle(QWidget* widget);

// The program's rectangles count from the bottom-left corner, Qt's from the
// top-left: a rectangle of a window `height` pels high, and back.
QRect QtRectFromBottomUp(const pf::Rect& rect, int height);
pf::Rect BottomUpFromQtRect(const QRect& rect, int height);

// The menu item of the frame's menu with this id (pull-downs and submenus
// included); nullptr when there is none.
QAction* QtMenuAction(pf::Window frame, std::uint16_t itemId);
// The action the keys of a command trigger: its menu item, or for a command
// only keys give, an action of the frame; nullptr when there is none.
QAction* QtCommandAction(pf::Window frame, std::uint16_t commandId);

// A control of a running dialog by its id; nullptr when there is none.
QWidget* QtDialogItem(pf::Window dialog, std::uint16_t itemId);
// The dialog shown by pf::DialogBox that is running now (the innermost); 0 when none.
pf::Window QtRunningDialog();

// The message-box result for a QMessageBox::StandardButton.
std::uint32_t QtMessageBoxResult(int standardButton);

// The file-dialog name filter for an initial name: a pattern such as "*.BMP"
// becomes the filter; an empty text or a plain name gives all files.
QString QtFileDialogFilter(const std::string& initialName);

// The help window of a help instance; nullptr for an unknown instance.
QWidget* QtHelpWindow(pf::Window help);
// The panel the help window shows now; 0 when none.
std::uint16_t QtHelpPanelShown(pf::Window help);
// A panel text of the resources as HTML: paragraphs, lists and links.
QString QtHelpTextHtml(const char* text);
// Help for a dialog of the frame that holds `owner`: whether the frame's help
// instance has any, and showing the panel for item `itemId` (the focused
// field), else the dialog's own. False when there is no help to show.
bool QtHasDialogHelp(QWidget* owner, std::uint16_t dialogId);
bool QtShowDialogHelp(QWidget* owner, std::uint16_t dialogId, std::uint16_t itemId);

// Bitmap resource 1: the program's 120 × 120 picture, also the window icon.
QImage QtProgramPicture();
