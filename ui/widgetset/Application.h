#pragma once
// The application object: the windows it creates and owns, the first of them
// the main window; message boxes and the window they belong to; the exception
// event that every handler's failure goes to; and the event loop.

#include "ui/widgetset/Forms.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

using TExceptionEvent = std::function<void(QObject* Sender, const std::exception& E)>;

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
    // Ends the program: the event loop ends as soon as the handlers running
    // now have returned to it, a box or dialog open now ends as if closed,
    // and none is shown from then on.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles all pending events without waiting for new ones.
    void ProcessMessages();
    // Handles the pending events, or waits for the next ones and handles
    // them; returns after one pass, at the latest once Milliseconds passed.
    void WaitForMessages(unsigned Milliseconds);
    // Brings the whole application to the front; on this platform a window
    // is raised by itself, so this does nothing.
    void BringToFront() {}
    // A modal box with the given flags (MB_...); returns IDOK, IDYES, IDNO or
    // IDCANCEL. It belongs to BoxOwner(). Once the program is ending, it is
    // not shown and gives IDCANCEL.
    int MessageBox(const QString& Text, const QString& Caption, int Flags);
    // The window that a box shown now speaks for: the window of the handler
    // that runs (the innermost, when handlers run nested in a run's reports)
    // while it is visible, else the main window while it is visible, else none.
    QWidget* BoxOwner() const;
    // Hands an exception to OnException, or shows it when that is unset;
    // once terminated, when no box can be shown, it goes to standard error.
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
void Application_Initialize();
// Frees the application object with its windows, and the resource list.
void Application_Finalize();
