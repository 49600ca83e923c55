// The desktop tests: the program's windows on an X server of their own, under
// the window manager that --window-manager=NAME names (openbox, xfwm4,
// fluxbox, jwm, marco, icewm, fvwm, or none for a bare server; the default is
// the build's), at Qt's scale --scale-factor=F when given. Listing the tests
// needs no server.

#include "tests/ui/desktop/XDisplay.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

// Qt's X platform asks the session bus for desktop settings; with no bus
// there, libdbus keeps a buffer it never frees. Read by LeakSanitizer in the
// sanitizer builds only.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string manager = TOLVANE_DESKTOP_WINDOW_MANAGER;
    std::string scale;
    const char* const flag = "--window-manager=";
    const char* const scaleFlag = "--scale-factor=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
            manager = argv[i] + std::strlen(flag);
        } else if (std::strncmp(argv[i], scaleFlag, std::strlen(scaleFlag)) == 0) {
            scale = argv[i] + std::strlen(scaleFlag);
        } else {
            std::fprintf(stderr, "desktop tests: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    testsupport::TXDisplay& display = testsupport::Display();
    try {
        display.Start(manager);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desktop tests: %s\n", e.what());
        return 1;
    }
    // The windows go to this server, whatever the caller's environment says.
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    if (!scale.empty())
        ::setenv("QT_SCALE_FACTOR", scale.c_str(), 1);
    int result = 1;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    display.Stop();
    return result;
}
