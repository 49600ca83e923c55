// The windows need a QApplication for the whole run of the tests.

#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The offscreen platform tells of every window operation it has no use for.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "Qt warning: " : "", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
