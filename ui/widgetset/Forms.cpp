#include "ui/widgetset/Forms.h"

#include "ui/widgetset/Application.h"
#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"
#include "ui/widgetset/WindowManager.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QPointer>
#include <QShowEvent>
#include <QUiLoader>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace {

// Loads a description into an existing window: the root of the description
// is the window itself, the other widgets are created as its children.
class TFormLoader : public QUiLoader {
public:
    TFormLoader(TForm* form, const QString& className) : FForm(form), FClassName(className) {}

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (!parent && !FRootDone) {
            FRootDone = true;
            if (className != FClassName) {
                Errors.push_back("the description is of " + StdStr(className));
                return nullptr;
            }
            return FForm;
        }
        QWidget* w = CreateControl(className, parent);
        if (!w)
            w = QUiLoader::createWidget(className, parent, name);
        if (!w) {
            Errors.push_back("the description holds " + StdStr(name) + " of the unknown kind " + StdStr(className));
            return nullptr;
        }
        w->setObjectName(name);
        return w;
    }

    std::vector<std::string> Errors;

private:
    TForm* FForm;
    QString FClassName;
    bool FRootDone = false;
};

// Swallows the hints of controls whose ShowHint is off.
class THintFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

// The position of the root widget, from the geometry in its description
// (loading a description sets only the root's size).
bool RootPosition(const QByteArray& description, QPoint& pos)
{
    QXmlStreamReader r(description);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("widget"))
            break;
    }
    if (r.atEnd())
        return false;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("property") &&
            r.attributes().value(QLatin1String("name")) == QLatin1String("geometry")) {
            int x = 0;
            int y = 0;
            if (r.readNextStartElement() && r.name() == QLatin1String("rect")) {
                while (r.readNextStartElement()) {
                    if (r.name() == QLatin1String("x"))
                        x = r.readElementText().toInt();
                    else if (r.name() == QLatin1String("y"))
                        y = r.readElementText().toInt();
                    else
                        r.skipCurrentElement();
                }
            }
            pos = QPoint(x, y);
            return true;
        }
        r.skipCurrentElement();
    }
    return false;
}

std::string NameOf(const QObject* o)
{
    return StdStr(o->objectName());
}

// The windows whose handlers run, the innermost last.
std::vector<QPointer<QWidget>> RunningHandlers;

// Names the window of a handler for the time it runs.
class THandlerScope {
public:
    explicit THandlerScope(QObject* sender)
    {
        auto* widget = qobject_cast<QWidget*>(sender);
        RunningHandlers.emplace_back(widget ? widget->window() : nullptr);
    }
    ~THandlerScope() { RunningHandlers.pop_back(); }
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;
};

// A window as a screen reader sees it: the main window is the application's
// window (a frame over AT-SPI), every other window one of its dialogs; Qt
// would call each a plain client area (a filler).
class TFormAccessible : public TAccessibleWindow {
public:
    explicit TFormAccessible(TForm* form) : TAccessibleWindow(form, QAccessible::Dialog) {}
    QAccessible::Role role() const override
    {
        return Application && Application->MainForm() == widget() ? QAccessible::Window : QAccessible::Dialog;
    }
};

QAccessibleInterface* FormAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TForm"))
        if (auto* form = qobject_cast<TForm*>(object))
            return new TFormAccessible(form);
    return nullptr;
}

}  // namespace

void RunGuarded(QObject* Sender, const TNotifyEvent& Handler) noexcept
{
    try {
        // Also while its exception is reported: the error box speaks for it.
        const THandlerScope scope(Sender);
        try {
            Handler();
        } catch (const std::exception& e) {
            if (Application)
                Application->HandleException(Sender, e);
            else
                std::fprintf(stderr, "tolvane: %s\n", e.what());
        } catch (...) {
            const rtl::Exception e("Unknown exception");
            if (Application)
                Application->HandleException(Sender, e);
            else
                std::fprintf(stderr, "tolvane: %s\n", e.what());
        }
    } catch (...) {
        std::fputs("tolvane: an exception could not be reported\n", stderr);
    }
}

QWidget* RunningHandlerWindow()
{
    return RunningHandlers.empty() ? nullptr : RunningHandlers.back().data();
}

// ---- TForm ----

TForm::TForm(TStacking Stacking) : QWidget(nullptr, Qt::Window), FStacking(Stacking)
{
    static const bool accessible = [] {
        QAccessible::installFactory(FormAccessible);
        return true;
    }();
    (void)accessible;
}

TForm::~TForm() = default;

void TForm::SetClientWidth(int value)
{
    if (FDialogFrame)
        setFixedSize(value, height());
    else
        resize(value, height());
}

void TForm::SetClientHeight(int value)
{
    if (FDialogFrame)
        setFixedSize(width(), value);
    else
        resize(width(), value);
}

void TForm::MoveClientTo(QPoint origin)
{
    // setGeometry places the client area (move() would place the frame).
    setGeometry(QRect(origin, size()));
}

void TForm::Show()
{
    if (FStacking == TStacking::AboveTheProgram && !isVisible()) {
        MakeTransientForGroup(this);
        FFront = TFrontKeeping{};
    }
    show();
    BringToFront();
}

void TForm::KeepInFront()
{
    if (FStacking != TStacking::AboveTheProgram || !isVisible() || FFront.ModalsOpen > 0)
        return;
    std::vector<WId> stacking = WindowStacking();
    QWidget* active = QApplication::activeWindow();
    if (stacking.empty() || (stacking == FFront.StackingSeen && active == FFront.ActiveSeen))
        return;
    FFront.StackingSeen = std::move(stacking);
    FFront.ActiveSeen = active;
    const std::vector<WId>& seen = FFront.StackingSeen;
    const auto end = static_cast<std::ptrdiff_t>(seen.size());
    const auto place = [&](QWidget* w) { return std::find(seen.begin(), seen.end(), TopLevelOf(w)) - seen.begin(); };
    const auto self = place(this);
    if (self == end)
        return;  // not on the screen yet
    bool covered = false;
    for (int i = 0; Application && i < Application->FormCount() && !covered; ++i) {
        TForm* other = Application->Forms(i);
        if (other != this && other->isVisible() && other->internalWinId()) {
            const auto at = place(other);
            covered = at < end && at > self;
        }
    }
    // fluxbox and jwm do not keep a dialog of the whole program (WM_TRANSIENT_FOR
    // naming the root) above it, so a clicked window comes over it: raised
    // again (stack mode Above) as a dialog of the window with the keyboard,
    // the only restack fluxbox honours; never over another program's window.
    if (covered && active && active != this) {
        RaiseAsDialogOf(this, active);
        FFront.DialogOfOne = true;
    } else if (!covered && FFront.DialogOfOne) {
        // Nothing covers it: a dialog of the whole program again.
        ReturnToGroup(this);
        FFront.DialogOfOne = false;
    }
}

void TForm::ModalOpened(QWidget* Owner)
{
    if (FStacking != TStacking::AboveTheProgram || FFront.ModalsOpen++ > 0 || !isVisible())
        return;
    // openbox keeps a dialog of the whole program (WM_TRANSIENT_FOR naming
    // the root) above every window of it, a box of another window too: while
    // the box is open, this is a dialog of the box's window alone, which the
    // box, mapped after it, lies above. A box of this window is its own.
    QWidget* owner = Owner ? Owner->window() : nullptr;
    if (owner && owner != this && owner->isVisible()) {
        RaiseAsDialogOf(this, owner);
        FFront.DialogOfOne = true;
    }
}

void TForm::ModalClosed()
{
    if (FStacking != TStacking::AboveTheProgram || FFront.ModalsOpen == 0 || --FFront.ModalsOpen > 0)
        return;
    // Still a dialog of the box's window, it goes up with that window when
    // the window manager raises it as the box goes (fluxbox); KeepInFront
    // returns it to the program once nothing covers it.
    FFront.StackingSeen.clear();
}

void TForm::BringToFront()
{
    raise();
    activateWindow();
}

bool TForm::CloseQuery()
{
    if (!FOnCloseQuery)
        return true;
    bool canClose = true;
    bool failed = true;
    RunGuarded(this, [&] {
        FOnCloseQuery(canClose);
        failed = false;
    });
    // A close query that failed keeps the window open.
    return canClose && !failed;
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system (a restored window), not
    // from the window becoming visible.
    if (!event->spontaneous() && FOnShow)
        RunGuarded(this, FOnShow);
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    if (FOnClose)
        RunGuarded(this, FOnClose);
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

bool TForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && FOnDeactivate)
        RunGuarded(this, FOnDeactivate);
    return QWidget::event(event);
}

void TForm::Fail(const std::string& what) const
{
    throw rtl::Exception(std::string(metaObject()->className()) + ": " + what);
}

void TForm::Build()
{
    const std::string className = metaObject()->className();
    const QByteArray* description = FindResource(className, RT_FORMDATA);
    if (!description)
        Fail("no window description is registered under " + className + " with the type " + RT_FORMDATA);

    TFormLoader loader(this, Str(className));
    QBuffer buffer;
    buffer.setData(*description);
    buffer.open(QIODevice::ReadOnly);
    QWidget* root = loader.load(&buffer);
    if (!loader.Errors.empty())
        Fail(loader.Errors.front());
    if (root != this)
        Fail("the description cannot be read: " + StdStr(loader.errorString()));

    ApplyFrame(*description);
    for (QObject* o : findChildren<QObject*>())
        if (auto* l = dynamic_cast<TLoadable*>(o))
            l->Loaded();
    ApplyCaptions();

    TPublished published(this);
    DeclarePublished(published);
    for (const TPublished::TComponentRef& c : published.FComponents) {
        QObject* o = findChild<QObject*>(Str(c.Name));
        if (!o)
            Fail("the description has no component " + c.Name);
        if (!c.Assign(o))
            Fail("the component " + c.Name + " is a " + o->metaObject()->className() + ", not a " + c.Kind);
    }
    BindEvents(published);

    const QString active = property("ActiveControl").toString();
    if (!active.isEmpty()) {
        FActiveControl = findChild<QWidget*>(active);
        if (!FActiveControl)
            Fail("the active control " + StdStr(active) + " is not in the description");
        FActiveControl->setFocus();
    }

    auto* hints = new THintFilter(this);
    if (!property("ShowHint").toBool())
        installEventFilter(hints);
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->property("ShowHint").toBool())
            w->installEventFilter(hints);
}

void TForm::ApplyFrame(const QByteArray& description)
{
    const QString style = property("BorderStyle").toString();
    const Qt::WindowType type = FStacking == TStacking::AboveTheProgram ? Qt::Dialog : Qt::Window;
    if (style == QLatin1String("bsDialog")) {
        FDialogFrame = true;
        setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
        setFixedSize(size());
    } else if (!style.isEmpty() && style != QLatin1String("bsSizeable")) {
        Fail("the border style " + StdStr(style) + " is unknown");
    } else if (type != Qt::Window) {
        setWindowFlags(type);
    }
    // Last: changing the window's flags would place it anew.
    QPoint pos;
    if (RootPosition(description, pos))
        MoveClientTo(pos);
}

void TForm::ApplyCaptions()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->property("LabelFor").toString();
        if (name.isEmpty())
            continue;
        if (!qobject_cast<TLabel*>(w) && !qobject_cast<TButton*>(w))
            Fail(NameOf(w) + " has no caption to stand for " + StdStr(name));
        QWidget* control = LabelledControl(w);
        if (!control)
            Fail(NameOf(w) + " is the caption of " + StdStr(name) + ", which is not in the description");
        if (auto* label = qobject_cast<TLabel*>(w))
            label->setBuddy(control);
        NameAfterCaptions(control);
    }
}

void TForm::BindEvents(const TPublished& p)
{
    using THandler = TPublished::THandler;
    // The events a description may name: the window's own, each kept in a
    // field of the window, and a component's click.
    struct TEventKind {
        const char* Event;
        bool OfWindow;
        TNotifyEvent TForm::*Notify = nullptr;
        TCloseQueryEvent TForm::*CloseQuery = nullptr;  // the handler takes (bool& CanClose)
    };
    static const TEventKind kinds[] = {
        {"OnCreate", true, &TForm::FOnCreate},
        {"OnShow", true, &TForm::FOnShow},
        {"OnDeactivate", true, &TForm::FOnDeactivate},
        {"OnClose", true, &TForm::FOnClose},
        {"OnCloseQuery", true, nullptr, &TForm::FOnCloseQuery},
        {"OnClick", false},  // connected by BindClick
    };
    // False when the object has no such event.
    const auto bind = [this](const TEventKind& kind, QObject* o, const THandler& h) {
        if (kind.CloseQuery)
            this->*kind.CloseQuery = h.CloseQuery;
        else if (kind.Notify)
            this->*kind.Notify = h.Notify;
        else
            return BindClick(o, h.Notify);
        return true;
    };

    std::vector<QObject*> objects{this};
    for (QObject* o : findChildren<QObject*>())
        objects.push_back(o);

    for (QObject* o : objects) {
        for (const QByteArray& property : o->dynamicPropertyNames()) {
            if (!property.startsWith("On"))
                continue;
            const std::string event = property.toStdString();
            const std::string handler = StdStr(o->property(property.constData()).toString());
            if (handler.empty())
                continue;
            const std::string where = NameOf(o) + "." + event;
            const auto found = p.FMethods.find(handler);
            if (found == p.FMethods.end())
                Fail("the description names the handler " + handler + " for " + where +
                     ", which the window does not have");
            const THandler& h = found->second;
            const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const TEventKind& k) {
                return k.Event == event && k.OfWindow == (o == this);
            });
            const bool known = kind != std::end(kinds);
            if (known && (kind->CloseQuery ? !h.CloseQuery : !h.Notify))
                Fail("the handler " + handler + " does not fit the event " + where);
            if (!known || !bind(*kind, o, h))
                Fail((o == this ? std::string("a window") : NameOf(o)) + " has no event " + event);
        }
    }
}

bool TForm::BindClick(QObject* o, const TNotifyEvent& handler)
{
    auto guarded = [o, handler] { RunGuarded(o, handler); };
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        connect(b, &QAbstractButton::clicked, this, guarded);
    else if (auto* l = qobject_cast<TLabel*>(o))
        connect(l, &TLabel::Clicked, this, guarded);
    else if (auto* i = qobject_cast<TImage*>(o))
        connect(i, &TImage::Clicked, this, guarded);
    else
        return false;
    return true;
}

void TForm::DoCreate()
{
    if (FOnCreate)
        RunGuarded(this, FOnCreate);
}

// ---- TModalOpen ----

TModalOpen::TModalOpen(QWidget* Owner)
{
    for (int i = 0; Application && i < Application->FormCount(); ++i)
        Application->Forms(i)->ModalOpened(Owner);
}

TModalOpen::~TModalOpen()
{
    for (int i = 0; Application && i < Application->FormCount(); ++i)
        Application->Forms(i)->ModalClosed();
}
