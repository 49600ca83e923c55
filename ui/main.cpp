// Tolvane: splits a file into numbered pieces, joins them, compares two files
// and computes a file's MD5 checksum.

#include "rtl/SysUtils.h"
#include "ui/startup.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Text.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    rtl::IgnoreFileSizeSignal();
    QApplication widgetSet(argc, argv);
    try {
        StartUp();
    } catch (const std::exception& e) {
        // A window that cannot be built is refused here rather than shown dead.
        std::fprintf(stderr, "tolvane: %s\n", e.what());
        if (Application)
            Application->MessageBox(Str(e.what()), QStringLiteral("Error"), MB_ICONERROR | MB_OK);
        ShutDown();
        return 1;
    }
    Application->Run();
    ShutDown();
    return 0;
}
