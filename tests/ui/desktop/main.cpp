// The desktop tests: the program's windows on an X server of their own, with
// the openbox window manager unless built for a bare server. Listing the
// tests needs no server.

#include "tests/ui/desktop/XDisplay.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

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
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    testsupport::TXDisplay& display = testsupport::Display();
    try {
        display.Start(TOLVANE_DESKTOP_WINDOW_MANAGER != 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desktop tests: %s\n", e.what());
        return 1;
    }
    // The windows go to this server, whatever the caller's environment says.
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    int result = 1;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    display.Stop();
    return result;
}
