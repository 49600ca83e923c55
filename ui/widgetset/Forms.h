#pragma once
// Windows built from their descriptions, and the application object.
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

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TForm;

using TNotifyEvent = std::function<void()>;
using TCloseQueryEvent = std::function<void(bool& CanClose)>;
using TExceptionEvent = std::function<void(QObject* Sender, const std::exception& E)>;

// Runs a handler; an exception it lets pass goes to the application's
// exception event and never further.
void RunGuarded(QObject* Sender, const TNotifyEvent& Handler) noexcept;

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
    // A handler of a notify event (OnClick, OnShow, OnCreate, OnDeactivate).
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
    TForm();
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
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& value) { setWindowTitle(value); }
    bool Visible() const { return isVisible(); }
    // True for the bsDialog border style: fixed size, only a close button.
    bool DialogFrame() const { return FDialogFrame; }
    // The control that has the focus when the window is shown.
    QWidget* ActiveControl() const { return FActiveControl; }

    // Makes the window visible without modality and brings it to the front.
    void Show();
    void Hide() { hide(); }
    // Asks the window to close: the close query runs, and a window that may
    // close hides; the application's main window ends the program.
    void Close() { close(); }
    // Raises the window and gives it the keyboard.
    void BringToFront();
    // Raises the window above the others but leaves the keyboard with the
    // window the user works in.
    void Raise() { raise(); }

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
    void BindEvents(const TPublished& p);
    [[noreturn]] void Fail(const std::string& what) const;
    void MoveClientTo(QPoint origin);

    bool FDialogFrame = false;
    QWidget* FActiveControl = nullptr;
    TNotifyEvent FOnCreate;
    TNotifyEvent FOnShow;
    TNotifyEvent FOnDeactivate;
    TCloseQueryEvent FOnCloseQuery;
};

// The application object: its title, the exception event, message boxes,
// the windows it created and the event loop.
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Takes the registered "MAINICON" as the application's icon.
    void Initialize();

    // Creates a window of class T from its description into Reference, which
    // is set before the window's OnCreate runs and cleared when the
    // application frees the window. The first window created is the main one.
    template <class T>
    void CreateForm(T*& Reference)
    {
        auto form = std::make_unique<T>();
        Reference = form.get();
        try {
            form->Build();
        } catch (...) {
            Reference = nullptr;
            throw;
        }
        T** ref = &Reference;
        AddForm(std::move(form), [ref] { *ref = nullptr; });
        Reference->DoCreate();
    }

    // Shows the main window and processes events until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles all pending events without waiting for new ones.
    void ProcessMessages();
    // Brings the whole application to the front; on this platform a window
    // is raised by itself, so this does nothing.
    void BringToFront() {}
    // A modal box with the given flags (MB_...); returns IDOK, IDYES, IDNO or
    // IDCANCEL. It belongs to BoxOwner().
    int MessageBox(const QString& Text, const QString& Caption, int Flags);
    // The window that a box shown now speaks for: the window of the handler
    // that runs (the innermost, when handlers run nested in a run's reports)
    // while it is visible, else the main window while it is visible, else none.
    QWidget* BoxOwner() const;
    // Hands an exception to OnException, or shows it when that is unset.
    void HandleException(QObject* Sender, const std::exception& E) noexcept;

    TForm* MainForm() const { return FForms.empty() ? nullptr : FForms.front().Form.get(); }
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TForm* Forms(int index) const { return FForms.at(static_cast<std::size_t>(index)).Form.get(); }

    QString Title;
    TExceptionEvent OnException;

private:
    struct TOwnedForm {
        std::unique_ptr<TForm> Form;
        std::function<void()> ClearReference;
    };
    void AddForm(std::unique_ptr<TForm> form, std::function<void()> clearReference);

    std::vector<TOwnedForm> FForms;
    bool FTerminated = false;
};

// The one application object, between the widget set's initialisation and
// finalisation.
extern TApplication* Application;

// Creates the application object; QApplication must exist.
void Forms_Initialize();
// Frees the application object with its windows, and the resource list.
void Forms_Finalize();
