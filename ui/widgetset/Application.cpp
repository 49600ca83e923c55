#include "ui/widgetset/Application.h"

#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

TApplication* Application = nullptr;

namespace {

// The windows are laid out for a sans-serif font whose one-line labels are
// 18 pixels high; take the largest size of the default sans font that fits,
// so that the absolute geometry holds whatever the desktop's font is.
QFont DesignFont()
{
    QFont f(QStringLiteral("Sans Serif"));
    for (int px = 24; px > 6; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).height() <= 18)
            break;
    }
    return f;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Closing the main window ends the program whatever is open, a box too; but
// Qt drops the window manager's request to close a window while a modal box
// blocks it. This filter takes that request (WM_DELETE_WINDOW, as the title
// bar's close button sends it) for the main window and closes it itself.
class TMainCloseFilter : public QAbstractNativeEventFilter {
public:
    explicit TMainCloseFilter(xcb_connection_t* connection)
        : FProtocols(InternAtom(connection, "WM_PROTOCOLS")), FDeleteWindow(InternAtom(connection, "WM_DELETE_WINDOW"))
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t" || FProtocols == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* request = static_cast<const xcb_client_message_event_t*>(message);
        if (request->format != 32 || request->type != FProtocols || request->data.data32[0] != FDeleteWindow)
            return false;
        TForm* main = Application ? Application->MainForm() : nullptr;
        if (!main || !main->internalWinId() || request->window != main->internalWinId())
            return false;
        if (!QApplication::activeModalWidget())
            return false;  // not blocked: Qt delivers it
        QMetaObject::invokeMethod(
            main, [main] { main->Close(); }, Qt::QueuedConnection);
        return true;
    }

private:
    xcb_atom_t FProtocols;
    xcb_atom_t FDeleteWindow;
};

std::unique_ptr<TMainCloseFilter> MainCloseFilter;

}  // namespace

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    // In the reverse order of creation, the main window last; each window's
    // reference is cleared once the window is gone.
    while (!FForms.empty()) {
        TOwnedForm owned = std::move(FForms.back());
        FForms.pop_back();
        owned.Form.reset();
        owned.ClearReference();
    }
}

void TApplication::Initialize()
{
    const QByteArray* ico = FindResource("MAINICON", RT_ICO);
    if (!ico)
        return;
    QBuffer buffer;
    buffer.setData(*ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QIcon icon;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

void TApplication::AddForm(std::unique_ptr<TForm> form, std::function<void()> clearReference)
{
    FForms.push_back({std::move(form), std::move(clearReference)});
}

void TApplication::Run()
{
    if (TForm* main = MainForm())
        main->Show();
    if (!FTerminated)
        QApplication::exec();
}

void TApplication::Terminate()
{
    FTerminated = true;
    // Leaves every event loop that runs: the main one, once control is back
    // in it, and at once those of the boxes and dialogs that are open.
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::WaitForMessages(unsigned Milliseconds)
{
    // The timer's event ends a wait that nothing else ends.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(static_cast<int>(Milliseconds));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

int TApplication::MessageBox(const QString& Text, const QString& Caption, int Flags)
{
    TBoxRequest box;
    box.Text = Text;
    box.Caption = Caption;
    switch (Flags & 0xF0) {
    case MB_ICONERROR: box.Icon = TMsgIcon::Error; break;
    case MB_ICONQUESTION: box.Icon = TMsgIcon::Question; break;
    case MB_ICONWARNING: box.Icon = TMsgIcon::Warning; break;
    case MB_ICONINFORMATION: box.Icon = TMsgIcon::Information; break;
    default: break;
    }
    box.Buttons = (Flags & 0x0F) == MB_YESNO ? TMsgButtons::YesNo : TMsgButtons::Ok;
    box.Owner = BoxOwner();
    switch (RunBox(box)) {
    case mrOk: return IDOK;
    case mrYes: return IDYES;
    case mrNo: return IDNO;
    default: return IDCANCEL;
    }
}

QWidget* TApplication::BoxOwner() const
{
    QWidget* handler = RunningHandlerWindow();
    if (handler && handler->isVisible())
        return handler;
    TForm* main = MainForm();
    return main && main->isVisible() ? main : nullptr;
}

void TApplication::HandleException(QObject* Sender, const std::exception& E) noexcept
{
    try {
        if (FTerminated)
            std::fprintf(stderr, "tolvane: %s\n", E.what());
        else if (OnException)
            OnException(Sender, E);
        else
            MessageBox(Str(E.what()), Title, MB_ICONERROR | MB_OK);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolvane: %s (while reporting: %s)\n", e.what(), E.what());
    } catch (...) {
        std::fprintf(stderr, "tolvane: %s\n", E.what());
    }
}

void Application_Initialize()
{
    if (Application)
        return;
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(DesignFont());
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
        MainCloseFilter = std::make_unique<TMainCloseFilter>(connection);
        qApp->installNativeEventFilter(MainCloseFilter.get());
    }
    Application = new TApplication();
}

void Application_Finalize()
{
    delete Application;
    Application = nullptr;
    if (MainCloseFilter) {
        qApp->removeNativeEventFilter(MainCloseFilter.get());
        MainCloseFilter.reset();
    }
    ClearResources();
}
