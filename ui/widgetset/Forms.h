#pragma once
// Windows built from their descriptions.
//
// A window class derives from TForm, has Q_OBJECT, and names in
// DeclarePublished the components and handlers its description may refer to.
// The application creates it: the description registered under the class
// name is loaded into the instance itself, every component field is set, and
// every handler that the description names is bound to its event; an unknown
// name is an error at creation. Every handler runs under a guard that hands an
// exception to the application's exception event.

#include "rtl/SysUtils.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TForm;

using TNotifyEvent = std::function<void()>;
using TCloseQueryEvent = std::function<void(bool& CanClose)>;

// Runs a handler; an exception it lets pass goes to the application's
// exception event and never further.
void RunGuarded(QObject* Sender, const TNotifyEvent& Handler) noexcept;
// The window of the innermost handler that RunGuarded runs now, or nullptr.
QWidget* RunningHandlerWindow();

// The names a window publishes: its component fields and its handlers.
class TPublished {
public:
    // Field is set to the component of that name in the description, which
    // must exist and be of kind W.
    template <class W>
    void Component(const char* Name, W*& Field)
    {
        FComponents.push_back({Name, W::staticMetaObject.className(), [&Field](QObject* o) {
                                   Field = qobject_cast<W*>(o);
                                   return Field != nullptr;
                               }});
    }
    // A handler of a notify event (OnClick, OnShow, OnCreate, OnClose, OnDeactivate).
    template <class F>
    void Method(const char* Name, void (F::*M)())
    {
        F* self = static_cast<F*>(FForm);
        FMethods[Name].Notify = [self, M] { (self->*M)(); };
    }
    // A handler of a notify event that needs nothing of the window.
    void Method(const char* Name, TNotifyEvent Handler) { FMethods[Name].Notify = std::move(Handler); }
    // A handler of OnCloseQuery.
    template <class F>
    void Method(const char* Name, void (F::*M)(bool& CanClose))
    {
        F* self = static_cast<F*>(FForm);
        FMethods[Name].CloseQuery = [self, M](bool& CanClose) { (self->*M)(CanClose); };
    }

private:
    friend class TForm;
    explicit TPublished(TForm* form) : FForm(form) {}

    struct TComponentRef {
        std::string Name;
        const char* Kind;
        std::function<bool(QObject*)> Assign;
    };
    struct THandler {
        TNotifyEvent Notify;
        TCloseQueryEvent CloseQuery;
    };
    TForm* FForm;
    std::vector<TComponentRef> FComponents;
    std::map<std::string, THandler> FMethods;
};

class TForm : public QWidget {
    Q_OBJECT

public:
    // How the window manager stacks a window among the program's others.
    enum class TStacking {
        Normal,
        // Above every window of the program while shown, without ever taking
        // the keyboard from the one the user works in (a dialog of them all).
        AboveTheProgram,
    };

    explicit TForm(TStacking Stacking = TStacking::Normal);
    ~TForm() override;

    // Position of the window's client area on the screen. Read and set as
    // the same point of every window: a window manager's frame is not known
    // before a window is first shown, so a position that counted it would
    // mean one thing for a window never shown and another for the rest.
    int Left() const { return geometry().x(); }
    int Top() const { return geometry().y(); }
    void SetLeft(int value) { MoveClientTo(QPoint(value, Top())); }
    void SetTop(int value) { MoveClientTo(QPoint(Left(), value)); }
    // Size of the area inside the frame. A dialog frame keeps it fixed.
    // The windows set the height; only the tests read it.
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& value) { setWindowTitle(value); }
    bool Visible() const { return isVisible(); }
    // True for the bsDialog border style: fixed size, only a close button.
    // Only the tests read it.
    bool DialogFrame() const { return FDialogFrame; }
    // The control that has the focus when the window is shown.
    QWidget* ActiveControl() const { return FActiveControl; }

    // Makes the window visible without modality and brings it to the front.
    void Show();
    void Hide() { hide(); }
    // Asks the window to close: the close query runs, and a window that may
    // close runs OnClose and hides; the application's main window then ends
    // the program.
    void Close() { close(); }
    // Raises the window and gives it the keyboard.
    void BringToFront();
    // For a window above the program: raises it again above the program's
    // windows where the window manager did not keep it there, and leaves
    // the keyboard with the window the user works in. Cheap when nothing
    // was restacked since the last call. Does nothing while a modal box or
    // dialog is open (TModalOpen): that lies above it.
    void KeepInFront();

protected:
    virtual void DeclarePublished(TPublished& p) = 0;
    // Whether the window may close now; runs OnCloseQuery.
    virtual bool CloseQuery();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TApplication;
    // Builds the window from the description registered under its class name;
    // raises rtl::Exception naming the window when that fails.
    void Build();
    void DoCreate();
    void ApplyFrame(const QByteArray& description);
    void ApplyCaptions();
    void BindEvents(const TPublished& p);
    // Runs the handler guarded on each click of o; false when o has no clicks.
    bool BindClick(QObject* o, const TNotifyEvent& handler);
    [[noreturn]] void Fail(const std::string& what) const;
    void MoveClientTo(QPoint origin);

    friend class TModalOpen;
    void ModalOpened(QWidget* Owner);
    void ModalClosed();

    // What a window above the program keeps from one KeepInFront to the next.
    struct TFrontKeeping {
        // The stacking and the window with the keyboard at the last look: the
        // pause loop looks ten times a second, each look a round trip to the
        // X server, and while neither changed there is nothing to do.
        std::vector<WId> StackingSeen;
        QWidget* ActiveSeen = nullptr;
        // Made a dialog of one window (to be raised over it, or to lie below
        // a box of it) instead of the whole program's: made one of the
        // program's again once nothing covers it.
        bool DialogOfOne = false;
        // The modal boxes and dialogs open now (TModalOpen), which lie above
        // the window: KeepInFront leaves it be meanwhile.
        int ModalsOpen = 0;
    };

    TStacking FStacking;
    TFrontKeeping FFront;
    bool FDialogFrame = false;
    QWidget* FActiveControl = nullptr;
    TNotifyEvent FOnCreate;
    TNotifyEvent FOnShow;
    TNotifyEvent FOnDeactivate;
    TNotifyEvent FOnClose;
    TCloseQueryEvent FOnCloseQuery;
};

// While it lives, a modal box or dialog of Owner (the window it speaks for)
// is open: a window above the program lies below it, since the user has to
// answer it, and above Owner still. Made before the box is shown.
class TModalOpen {
public:
    explicit TModalOpen(QWidget* Owner);
    ~TModalOpen();
    TModalOpen(const TModalOpen&) = delete;
    TModalOpen& operator=(const TModalOpen&) = delete;
};
