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

// Whether the X server shows Window: mapped, in its frame under a window
// manager, which maps the frame once it has placed it.
bool ShownOnScreen(QWidget* Window);

// What the window manager's frame adds around a shown Window's client area,
// as the X server has the frame window now (Qt learns it from
// _NET_FRAME_EXTENTS later, if at all, after a window was mapped).
QMargins FrameMargins(QWidget* Window);

// Rewrites, in place, the window manager's report of Window's place before
// Qt reads it: Qt takes a synthetic ConfigureNotify (one the window manager
// sent, not the server) as it stands, and icewm's, for a window placed
// before it was mapped, lies lower by its title bar's height. Given an X
// event of Window (as its nativeEvent has it), puts the place the server
// has into such a report; any other event stays as it is.
void OverwriteReportedPlace(QWidget* Window, const QByteArray& EventType, void* Message);

// Makes Window a dialog of all of the program's windows from its next showing
// on: WM_TRANSIENT_FOR names the root window, a dialog of the window group.
// Window managers that know such dialogs (openbox, xfwm4, marco) keep it
// above each of the group's windows, and it never has to restack itself;
// fluxbox and jwm do not (see RaiseAsDialogOf). Window must be of the dialog
// type.
void MakeTransientForGroup(QWidget* Window);

// The top-level windows of the screen (the window manager's frames around
// the program's and other programs' windows) as the X server stacks them,
// bottom first; empty off X. Not _NET_CLIENT_LIST_STACKING, which not every
// window manager keeps up to date.
std::vector<WId> WindowStacking();
// The top-level window that holds a shown Window: its frame under a window
// manager.
WId TopLevelOf(QWidget* Window);

// Asks for the client area of Window at Origin on the server itself (a
// ConfigureRequest, which the window manager handles), whatever Qt believes:
// a window manager may move a withdrawn window (to where its frame was)
// without Qt seeing it, or show a window elsewhere than it was asked to, and
// Qt does not send a place it believes the window has.
void MoveOnServer(QWidget* Window, QPoint Origin);

// Waits, a second at most, until the window manager has let go of a hidden
// Window: reparented it back to the root window and set its WM_STATE to
// WithdrawnState (or removed it), as ICCCM's withdrawal has it. openbox and
// jwm, given a MapRequest of a window they still hold, as they do one
// hidden a moment after it was shown, never map that window again.
void WaitUntilWithdrawn(QWidget* Window);

// Makes a shown Window a dialog of Owner (WM_TRANSIENT_FOR) and raises it
// above the others (a ConfigureRequest with the stack mode Above). fluxbox,
// which has no group dialogs, honours a restacking only for the window that
// has the keyboard and its dialogs, and then leaves the keyboard where it
// is. The window manager reads the dialog's owner when it handles the
// request, so the owner stays until the request has been seen to.
void RaiseAsDialogOf(QWidget* Window, QWidget* Owner);
// Makes a shown Window a dialog of the whole group again (WM_TRANSIENT_FOR
// naming the root window).
void ReturnToGroup(QWidget* Window);
