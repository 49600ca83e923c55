#include "ui/widgetset/Application.h"

#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <cstdio>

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
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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
    switch (Dialogs().ShowBox(box)) {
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
        if (OnException)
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
    Application = new TApplication();
}

void Application_Finalize()
{
    delete Application;
    Application = nullptr;
    ClearResources();
}
