#pragma once
// What the window manager is told about the program's windows and what the
// X server shows of them, past what Qt says. On other platforms (the tests'
// offscreen one) the answers are Qt's own and the requests do nothing.

#include <QByteArray>
#include <QMargins>
#include <QRect>
#include <QWidget>

#include <vector>

// The client area of a top-level window as the X server has it now: Qt's
// view lags behind while the window manager's reports of a move are on
// their way.
QRect ScreenClientRect(QWidget* Window);

// What the window manager's frame adds around a shown Window's client area,
// as the X server has it now (Qt learns it later, if at all, after a
// window was mapped).
QMargins FrameMargins(QWidget* Window);

// Qt takes the place in a ConfigureNotify that the window manager sends
// (rather than the server) as it stands, and icewm's, for a window placed
// before it was mapped, lies lower by its title bar's height. Given an X
// event of Window (as its nativeEvent has it), puts the place the server
// has into such a report before Qt reads it.
void TrustServerPlace(QWidget* Window, const QByteArray& EventType, void* Message);

// Makes Window a dialog of all of the program's windows (transient for the
// program's window group) from its next showing on: the window manager keeps
// it above each of them, and it never has to restack itself. Window must be
// of the dialog type.
void MakeTransientForGroup(QWidget* Window);

// The top-level windows of the screen (the window manager's frames around
// the program's and other programs' windows) as the X server stacks them,
// bottom first; empty off X.
std::vector<WId> WindowStacking();
// The top-level window that holds a shown Window: its frame under a window
// manager.
WId TopLevelOf(QWidget* Window);

// Puts the client area of a hidden Window at Origin on the server itself. A
// window manager may move a window it withdrew (to where its frame was)
// without Qt seeing it, and Qt does not send a place it believes it has.
void MoveWithdrawnTo(QWidget* Window, QPoint Origin);

// Makes a shown Window a dialog of Owner and raises it above the others. A
// window manager without groups (fluxbox) honours a restacking only for the
// window that has the keyboard and its dialogs, and then leaves the keyboard
// where it is. The window manager reads the dialog's owner when it handles
// the request, so the owner stays until the request has been seen to.
void RaiseAsDialogOf(QWidget* Window, QWidget* Owner);
// Makes a shown Window a dialog of the whole group again.
void ReturnToGroup(QWidget* Window);
