#include "tests/ui/desktop/XDisplay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Generous for a loaded machine, but bounded: a server that is not up by then
// will not come. Every wait ends as soon as what it waits for holds.
constexpr std::chrono::seconds kStartTimeout{60};
constexpr std::chrono::seconds kStopTimeout{20};

template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
TReply<T> Reply(T* reply)
{
    return TReply<T>(reply, &std::free);
}

// Starts a program with its output in Log; it is killed when this process
// dies, so that a crashed test leaves no server behind.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& log,
            int keepFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& x : extraEnv)
            replaced = replaced || nameOf(x) == nameOf(entry);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0)
        throw std::runtime_error("cannot open " + log + ": " + std::strerror(errno));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        ::setpgid(0, 0);  // a terminal's Ctrl+C goes to the test, which stops us
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (keepFd >= 0)
            ::fcntl(keepFd, F_SETFD, 0);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    if (pid < 0)
        throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
    return pid;
}

bool Exited(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

void Terminate(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto until = Clock::now() + kStopTimeout;
    bool gone = false;
    while (!(gone = Exited(pid)) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!gone) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
}

std::string Tail(const std::string& log)
{
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Reads one line from Fd, without its end, until the time given; false when
// none came.
bool ReadLine(int Fd, Clock::time_point Until, std::string& Line)
{
    Line.clear();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Until - Clock::now());
        pollfd p{Fd, POLLIN, 0};
        char c;
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 || ::read(Fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return !Line.empty();
        Line.push_back(c);
    }
}

}  // namespace

TXDisplay::~TXDisplay()
{
    Stop();
}

const std::vector<std::string>& TXDisplay::WindowManagers()
{
    static const std::vector<std::string> names{"none", "openbox", "xfwm4", "fluxbox", "jwm", "marco", "icewm", "fvwm"};
    return names;
}

void TXDisplay::Start(const std::string& WindowManager)
{
    const auto& known = WindowManagers();
    if (std::find(known.begin(), known.end(), WindowManager) == known.end())
        throw std::runtime_error("no window manager is known by the name " + WindowManager);
    std::string dir = (std::filesystem::temp_directory_path() / "tolvane-desktop-XXXXXX").string();
    if (!::mkdtemp(dir.data()))
        throw std::runtime_error(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    FFolder = dir;
    const std::string serverLog = dir + "/xvfb.log";
    const auto until = Clock::now() + kStartTimeout;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    // Xvfb takes the first free display and writes its number to the pipe
    // once it accepts connections: no fixed number, no race with other tests.
    FServer = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1600x1200x24", "-nolisten",
                     "tcp", "-noreset"},
                    {}, serverLog, pipeFds[1]);
    ::close(pipeFds[1]);
    std::string number;
    const bool started = ReadLine(pipeFds[0], until, number);
    ::close(pipeFds[0]);
    if (!started) {
        Stop();
        throw std::runtime_error("Xvfb did not start:\n" + Tail(serverLog));
    }
    FName = ":" + number;

    FConnection = xcb_connect(FName.c_str(), nullptr);
    if (xcb_connection_has_error(FConnection)) {
        Stop();
        throw std::runtime_error("cannot connect to the display " + FName);
    }
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;

    FWindowManagerName = WindowManager;
    if (!HasWindowManager())
        return;
    try {
        StartWindowManager();
    } catch (...) {
        Stop();
        throw;
    }
    // Taking the screen comes before handling windows: ready once it has
    // framed a window of ours.
    bool ready = false;
    while (!(ready = WindowManagerReady()) && WindowManagerRunning() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ready || !FramesAWindow(until)) {
        const std::string log = Tail(FManagerLog);
        Stop();
        throw std::runtime_error(WindowManager + " did not take the screen and frame a window:\n" + log);
    }
    MeasurePlacementShift(until);
}

void TXDisplay::MeasurePlacementShift(std::chrono::steady_clock::time_point Until)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    const QPoint asked(200, 200);
    const xcb_window_t probe = xcb_generate_id(FConnection);
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, probe, FRoot, static_cast<int16_t>(asked.x()),
                      static_cast<int16_t>(asked.y()), 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      0, nullptr);
    // WM_SIZE_HINTS (ICCCM 4.1.2.3): flags PPosition and PWinGravity, the
    // position, win_gravity StaticGravity last.
    uint32_t hints[18] = {};
    hints[0] = 4 | 512;
    hints[1] = static_cast<uint32_t>(asked.x());
    hints[2] = static_cast<uint32_t>(asked.y());
    hints[17] = 10;
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    xcb_map_window(FConnection, probe);
    xcb_flush(FConnection);
    // Placed once framed, viewable and unmoved for a while.
    QPoint last(-100000, -100000);
    auto since = Clock::now();
    while (Clock::now() < Until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (TopLevel(probe) == probe || !Viewable(probe))
            continue;
        const QPoint now = ClientOrigin(probe);
        if (now != last) {
            last = now;
            since = Clock::now();
        } else if (Clock::now() - since >= std::chrono::milliseconds(250)) {
            FPlacementShift = now - asked;
            break;
        }
    }
    xcb_destroy_window(FConnection, probe);
    xcb_flush(FConnection);
}

void TXDisplay::StartWindowManager()
{
    const std::string& dir = FFolder;
    FManagerLog = dir + "/" + FWindowManagerName + ".log";
    // A home and settings folders of its own: the user's settings stay out,
    // and what the window manager writes goes there.
    std::vector<std::string> env{"DISPLAY=" + FName, "HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/config",
                                 "XDG_CACHE_HOME=" + dir + "/cache", "XDG_DATA_HOME=" + dir + "/data"};
    for (const char* sub : {"/home", "/config", "/cache", "/data"})
        std::filesystem::create_directories(dir + sub);
    if (FWindowManagerName == "openbox") {
        FManager = Spawn({"openbox", "--sm-disable"}, env, FManagerLog);
    } else if (FWindowManagerName == "fluxbox") {
        // Writes its default settings into the home's .fluxbox at its start.
        // It sets the style's wallpaper through fbsetbg, which finds no
        // program to do it with and says so in a window of its own on the
        // test's screen: a quiet fbsetbg of ours goes first in its PATH.
        const std::string bin = dir + "/bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin + "/fbsetbg") << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(bin + "/fbsetbg", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        env.push_back("PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"));
        FManager = Spawn({"fluxbox"}, env, FManagerLog);
    } else if (FWindowManagerName == "jwm") {
        // Settings of its own instead of the system's, which add a tray
        // that takes a strip of the screen: click to focus, no snapping.
        const std::string settings = dir + "/home/.jwmrc";
        std::ofstream(settings) << "<?xml version=\"1.0\"?>\n<JWM>\n"
                                   "  <FocusModel>click</FocusModel>\n"
                                   "  <SnapMode distance=\"0\">none</SnapMode>\n"
                                   "</JWM>\n";
        FManager = Spawn({"jwm", "-f", settings}, env, FManagerLog);
    } else if (FWindowManagerName == "marco") {
        // MATE's manager reads its settings through GSettings: kept in
        // memory, so that it starts from the defaults and writes nowhere.
        env.push_back("GSETTINGS_BACKEND=memory");
        env.push_back("NO_AT_BRIDGE=1");
        FManager = Spawn({"marco", "--sm-disable", "--no-composite"}, env, FManagerLog);
    } else if (FWindowManagerName == "icewm") {
        // Its settings folder is the one under XDG_CONFIG_HOME when that
        // exists. No task bar, which would take a strip of the screen and
        // start clocks and monitors of its own.
        const std::string settings = dir + "/config/icewm";
        std::filesystem::create_directories(settings);
        std::ofstream(settings + "/preferences") << "ShowTaskBar=0\n";
        FManager = Spawn({"icewm"}, env, FManagerLog);
    } else if (FWindowManagerName == "fvwm") {
        // Settings of its own instead of the system's, which start modules
        // (a pager, a button bar): click to focus, one page of one desk and
        // no scrolling at the screen's edges, a frame and title bar for a
        // dialog too (bare by default), a title bar that moves its
        // window when dragged and raises it when clicked, no menu on the
        // root window, no modules.
        const std::string settings = dir + "/home/fvwm2rc";
        std::ofstream(settings) << "DesktopSize 1x1\n"
                                   "EdgeScroll 0 0\n"
                                   "EdgeThickness 0\n"
                                   "Style * ClickToFocus, MinOverlapPlacement, DecorateTransient\n"
                                   "AddToFunc MoveOrRaise I Raise\n"
                                   "+ M Move\n"
                                   "Mouse 1 T A Function MoveOrRaise\n"
                                   "Mouse 0 R A -\n";
        env.push_back("FVWM_USERDIR=" + dir + "/home");
        FManager = Spawn({"fvwm", "-f", settings}, env, FManagerLog);
    } else if (FWindowManagerName == "xfwm4") {
        // xfwm4 reads its settings through xfconf, which answers on the
        // session bus; without it xfwm4 gives up. A bus of its own, so that
        // xfconf starts from the defaults and keeps what it writes in our
        // folder.
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
        FBus = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
                      "--print-address=" + std::to_string(pipeFds[1])},
                     env, dir + "/dbus.log", pipeFds[1]);
        ::close(pipeFds[1]);
        std::string address;
        const bool started = ReadLine(pipeFds[0], Clock::now() + kStartTimeout, address);
        ::close(pipeFds[0]);
        if (!started)
            throw std::runtime_error("the session bus for xfwm4 did not start:\n" + Tail(dir + "/dbus.log"));
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        env.push_back("NO_AT_BRIDGE=1");  // no accessibility bus for the window manager's own GTK
        // No compositor: Xvfb has no GL, and a headless test needs no shadows.
        FManager = Spawn({"xfwm4", "--compositor=off", "--sm-client-disable"}, env, FManagerLog);
    }
}

bool TXDisplay::WindowManagerRunning()
{
    if (FManager > 0 && Exited(FManager))
        FManager = -1;
    return FManager > 0;
}

bool TXDisplay::FramesAWindow(std::chrono::steady_clock::time_point Until)
{
    // A window mapped while the window manager is still starting may slip
    // past it for good, so a new one is mapped every little while; the
    // earlier ones stay, and any of them framed will do.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    std::vector<xcb_window_t> probes;
    auto framed = [&] {
        return std::any_of(probes.begin(), probes.end(), [&](xcb_window_t p) { return TopLevel(p) != p; });
    };
    auto next = Clock::now();
    bool done = false;
    while (!(done = framed()) && WindowManagerRunning() && Clock::now() < Until) {
        if (Clock::now() >= next) {
            const xcb_window_t probe = xcb_generate_id(FConnection);
            xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, probe, FRoot, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            xcb_map_window(FConnection, probe);
            xcb_flush(FConnection);
            probes.push_back(probe);
            next = Clock::now() + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const xcb_window_t probe : probes)
        xcb_destroy_window(FConnection, probe);
    xcb_flush(FConnection);
    return done;
}

void TXDisplay::Stop()
{
    Terminate(FManager);
    // xfconf, started by the bus, ends with it.
    Terminate(FBus);
    if (FConnection) {
        xcb_disconnect(FConnection);
        FConnection = nullptr;
    }
    Terminate(FServer);
    if (!FFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
        FFolder.clear();
    }
}

xcb_atom_t TXDisplay::Atom(const char* name) const
{
    auto reply = Reply(xcb_intern_atom_reply(
        FConnection, xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A window manager that follows the desktop conventions names a window of its
// own on the root, which names itself again.
bool TXDisplay::WindowManagerReady() const
{
    const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
    auto named = [&](xcb_window_t on) -> xcb_window_t {
        auto reply = Reply(xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, on, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t w = named(FRoot);
    return w != 0 && named(w) == w;
}

QPoint TXDisplay::ClientOrigin(xcb_window_t Window) const
{
    auto reply = Reply(xcb_translate_coordinates_reply(
        FConnection, xcb_translate_coordinates(FConnection, Window, FRoot, 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-100000, -100000);
}

QRect TXDisplay::ClientRect(xcb_window_t Window) const
{
    auto geometry = Reply(xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, Window), nullptr));
    if (!geometry)
        return QRect();
    return QRect(ClientOrigin(Window), QSize(geometry->width, geometry->height));
}

bool TXDisplay::Viewable(xcb_window_t Window) const
{
    auto reply =
        Reply(xcb_get_window_attributes_reply(FConnection, xcb_get_window_attributes(FConnection, Window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t TXDisplay::TopLevel(xcb_window_t Window) const
{
    xcb_window_t w = Window;
    for (;;) {
        auto reply = Reply(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, w), nullptr));
        if (!reply || reply->parent == FRoot || reply->parent == XCB_WINDOW_NONE)
            return w;
        w = reply->parent;
    }
}

std::vector<xcb_window_t> TXDisplay::Stacking() const
{
    auto reply = Reply(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
}

xcb_window_t TXDisplay::TransientFor(xcb_window_t Window) const
{
    auto reply = Reply(xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, Window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

xcb_window_t TXDisplay::InputFocus() const
{
    auto reply = Reply(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    return reply ? reply->focus : 0;
}

QMargins TXDisplay::FrameExtents(xcb_window_t Window) const
{
    auto reply = Reply(xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, Window, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 16)
        return QMargins();
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
}

xcb_window_t TXDisplay::CreateOtherProgramWindow(QRect Where)
{
    const xcb_window_t window = xcb_generate_id(FConnection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, window, FRoot, static_cast<int16_t>(Where.x()),
                      static_cast<int16_t>(Where.y()), static_cast<uint16_t>(Where.width()),
                      static_cast<uint16_t>(Where.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "another program";
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    // WM_HINTS: it takes the keyboard (ICCCM 4.1.2.4).
    const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_map_window(FConnection, window);
    xcb_flush(FConnection);
    FKeyPresses[window] = 0;
    return window;
}

int TXDisplay::KeyPresses(xcb_window_t Window)
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const auto counted = FKeyPresses.find(key->event);
            if (counted != FKeyPresses.end())
                ++counted->second;
        }
        std::free(event);
    }
    return FKeyPresses[Window];
}

void TXDisplay::DestroyWindow(xcb_window_t Window)
{
    xcb_destroy_window(FConnection, Window);
    xcb_flush(FConnection);
    FKeyPresses.erase(Window);
}

bool TXDisplay::HintedPosition(xcb_window_t Window, QPoint& Position) const
{
    // WM_SIZE_HINTS: flags, then x and y (ICCCM 4.1.2.3).
    auto reply = Reply(xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, Window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 3),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 12)
        return false;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    constexpr uint32_t kUSPosition = 1;
    constexpr uint32_t kPPosition = 4;
    if ((v[0] & (kUSPosition | kPPosition)) == 0)
        return false;
    Position = QPoint(static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]));
    return true;
}

TXDisplay& Display()
{
    static TXDisplay display;
    return display;
}

}  // namespace testsupport
