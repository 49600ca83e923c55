#pragma once
// A private X server for the desktop tests: Xvfb on a display it chooses
// itself, optionally with a window manager (openbox, xfwm4, fluxbox, jwm,
// marco, icewm or fvwm), and a connection of our own to ask the server what
// it shows (independent of Qt's view).

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>
#include <sys/types.h>

namespace testsupport {

class TXDisplay {
public:
    TXDisplay() = default;
    ~TXDisplay();
    TXDisplay(const TXDisplay&) = delete;
    TXDisplay& operator=(const TXDisplay&) = delete;

    // The window managers Start knows, by the name of their program; "none"
    // for a bare server.
    static const std::vector<std::string>& WindowManagers();

    // Starts Xvfb and the window manager of that name, each with settings of
    // its own in a fresh folder; returns once the window manager has taken
    // the screen and frames windows. Raises std::runtime_error on failure.
    void Start(const std::string& WindowManager);
    // Ends them all; also when they do not answer.
    void Stop();

    const std::string& Name() const { return FName; }  // ":N"
    bool HasWindowManager() const { return FWindowManagerName != "none"; }
    const std::string& WindowManagerName() const { return FWindowManagerName; }
    // Whether the window manager started is still running.
    bool WindowManagerRunning();
    xcb_connection_t* Connection() const { return FConnection; }
    xcb_window_t Root() const { return FRoot; }

    // The origin of a window's client area on the screen, as the server has it.
    QPoint ClientOrigin(xcb_window_t Window) const;
    QRect ClientRect(xcb_window_t Window) const;
    bool Viewable(xcb_window_t Window) const;
    // The top-level window that holds Window: its frame under a window
    // manager, else Window itself.
    xcb_window_t TopLevel(xcb_window_t Window) const;
    // The top-level windows, bottom first.
    std::vector<xcb_window_t> Stacking() const;
    // The window that WM_TRANSIENT_FOR of Window names, or 0.
    xcb_window_t TransientFor(xcb_window_t Window) const;
    // The window that holds the keyboard focus, as the server has it.
    xcb_window_t InputFocus() const;
    // What the window manager's frame adds around Window's client area.
    QMargins FrameExtents(xcb_window_t Window) const;
    // A window of another program (of this connection, not Qt's): shown at
    // Where, taking the keyboard when clicked, counting the keys it gets.
    xcb_window_t CreateOtherProgramWindow(QRect Where);
    // The keys pressed in a window of CreateOtherProgramWindow so far.
    int KeyPresses(xcb_window_t Window);
    void DestroyWindow(xcb_window_t Window);

    // How far from the place it asks for (WM_NORMAL_HINTS with a position
    // and win_gravity StaticGravity, as Qt asks for a client area's place)
    // the window manager shows a window it places: fvwm puts every such
    // window some pixels low. Measured at the start; (0, 0) when it is
    // where it asked to be.
    QPoint PlacementShift() const { return FPlacementShift; }

    // The position the window's size hints ask for (WM_NORMAL_HINTS with a
    // program-given or user-given position), if they ask for one.
    bool HintedPosition(xcb_window_t Window, QPoint& Position) const;

private:
    xcb_atom_t Atom(const char* name) const;
    bool WindowManagerReady() const;
    bool FramesAWindow(std::chrono::steady_clock::time_point Until);
    void MeasurePlacementShift(std::chrono::steady_clock::time_point Until);

    void StartWindowManager();

    std::map<xcb_window_t, int> FKeyPresses;
    std::string FName;
    std::string FWindowManagerName = "none";
    pid_t FServer = -1;
    pid_t FBus = -1;
    pid_t FManager = -1;
    std::string FFolder;
    std::string FManagerLog;
    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = 0;
    QPoint FPlacementShift;
};

// The display of this test process, started by its main.
TXDisplay& Display();

}  // namespace testsupport
