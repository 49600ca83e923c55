/*
 * Extends the program fixture for the operation windows. SetUp hangs a counting event filter on
 * the progress window. WhenRunning polls with zero-delay timers until the engine runs, and the
 * cancel and pause helpers act in the middle of a run through it. Boxes, TabChain and the Expect
 * helpers read what a run or a window left behind.
 */
#include "tests/ui/support/OperationWindowTest.h"

#include "engine/classTolvaneMain.h"
#include "ui/fprogress.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Text.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTest>

namespace testsupport {

namespace {

// Counts the Show events of the watched object and lets every event pass on.
class TShowCounter : public QObject {
public:
    using QObject::QObject;
    int Shows = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++Shows;
        return false;
    }
};

// The control that holds the focus: an editable combo box's own edit counts
// as the combo box.
QWidget* FocusedControl()
{
    // Focus in an editable combo box sits on its inner QLineEdit; reporting the parent keeps the
    // names comparable with the description's controls.
    QWidget* w = QApplication::focusWidget();
    if (w && qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

}  // namespace

void TOperationWindowTest::SetUp()
{
    TProgramTest::SetUp();
    auto counter = std::make_unique<TShowCounter>();
    FormProgress->installEventFilter(counter.get());
    FShowCounter = std::move(counter);
}

void TOperationWindowTest::TearDown()
{
    // The counter is freed before the program's shut-down.
    FShowCounter.reset();
    TProgramTest::TearDown();
}

void TOperationWindowTest::Open(TButton* TFormMain::*Opener)
{
    FormMain->Show();
    Click(FormMain->*Opener);
    ProcessEvents();
}

void TOperationWindowTest::WhenRunning(std::function<void()> Fn)
{
    // Each firing that finds no run yet schedules another zero-delay timer, so Fn runs in the
    // first event handling that sees a running engine.
    At(0, [this, Fn] {
        if (!TolvaneEngine->Running()) {
            WhenRunning(Fn);
            return;
        }
        Fn();
    });
}

void TOperationWindowTest::CancelWhenRunning()
{
    WhenRunning([this] {
        // The confirmation that the cancel button asks for is answered Yes in advance.
        Dialogs.AnswerBox(mrYes);
        Click(FormProgress->ButtonCancel);
    });
}

void TOperationWindowTest::PauseWhenRunning(std::function<void()> WhilePaused)
{
    WhenRunning([this, WhilePaused] {
        // Runs in the pause loop of the click below.
        At(0, [WhilePaused] {
            WhilePaused();
            // This second click ends the pause, so the run continues once WhilePaused is done.
            Click(FormProgress->ButtonPause);
        });
        Click(FormProgress->ButtonPause);
    });
}

std::vector<QString> TOperationWindowTest::Boxes() const
{
    std::vector<QString> shown;
    for (const auto& b : Dialogs.Boxes) {
        const bool ok = b.Box.Buttons == TMsgButtons::Ok;
        if (ok && b.Box.Icon == TMsgIcon::None && b.Box.Caption == Application->Title)
            shown.push_back(b.Box.Text);
        else if (ok && b.Box.Icon == TMsgIcon::Error && b.Box.Caption == QLatin1String("Error"))
            shown.push_back("Error: " + b.Box.Text);
        else
            shown.push_back(b.Box.Caption + ": " + b.Box.Text);
    }
    return shown;
}

int TOperationWindowTest::ProgressShows() const
{
    // The cast holds because SetUp is the only place that fills FShowCounter, and it fills it with
    // a TShowCounter.
    return static_cast<const TShowCounter*>(FShowCounter.get())->Shows;
}

void TOperationWindowTest::ExpectRunClosed(QWidget* Window)
{
    // Pending events are handled first, so that the closing and reactivation queued by the run
    // have taken effect.
    ProcessEvents();
    EXPECT_FALSE(FormProgress->Visible());
    EXPECT_EQ(QApplication::activeWindow(), Window);
    EXPECT_FALSE(TolvaneEngine->Running());
}

void TOperationWindowTest::ExpectControls(QWidget* Window, const std::vector<TControl>& Controls)
{
    for (const TControl& c : Controls) {
        auto* w = Window->findChild<QWidget*>(c.Name);
        ASSERT_NE(w, nullptr) << c.Name;
        if (auto* label = qobject_cast<TLabel*>(w)) {
            EXPECT_EQ(label->pos(), c.Geometry.topLeft()) << c.Name;
            EXPECT_EQ(label->Caption(), c.Caption) << c.Name;
            continue;
        }
        EXPECT_EQ(w->geometry(), c.Geometry) << c.Name;
        if (auto* button = qobject_cast<TButton*>(w)) {
            EXPECT_EQ(button->Caption(), c.Caption) << c.Name;
        } else if (auto* edit = qobject_cast<TEdit*>(w)) {
            EXPECT_EQ(edit->Text(), c.Caption) << c.Name;
            EXPECT_EQ(edit->isReadOnly(), c.ReadOnly) << c.Name;
        } else if (auto* combo = qobject_cast<TComboBox*>(w)) {
            EXPECT_EQ(combo->Text(), c.Caption) << c.Name;
        } else {
            ADD_FAILURE() << c.Name << " is of no kind this check knows";
        }
    }
}

std::vector<std::string> TOperationWindowTest::TabChain(int Count)
{
    std::vector<std::string> names;
    for (int i = 0; i < Count; ++i) {
        QWidget* w = FocusedControl();
        // Stops early when nothing holds the focus, so fewer than Count names may come back.
        if (!w)
            break;
        names.push_back(StdStr(w->objectName()));
        // The key goes to the real focus widget, which is the inner edit for a combo box, because
        // that is where a typed Tab lands.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return names;
}

}  // namespace testsupport
