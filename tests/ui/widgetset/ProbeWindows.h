#pragma once
// Windows that the widget-set tests describe themselves, and the pieces to
// write their descriptions with. The windows stand outside any namespace: a
// window's class name is the name its description is registered under.

#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Forms.h"

#include <functional>
#include <string>

// A window for the tests: a button whose handler can throw, a label, and
// the form events.
class TFormProbe : public TForm {
    Q_OBJECT

public:
    TButton* ButtonGo = nullptr;
    TLabel* LabelInfo = nullptr;

    int Creates = 0;
    int Shows = 0;
    int Clicks = 0;
    int Deactivations = 0;
    int Closes = 0;
    std::function<void()> WhenClosed;  // runs in FormClose
    bool AllowClose = true;
    std::string Throw;        // ButtonGoClick raises this message when set
    bool ThrowOther = false;  // ButtonGoClick raises something that is no std::exception

    void FormCreate() { ++Creates; }
    void FormShow() { ++Shows; }
    void FormDeactivate() { ++Deactivations; }
    void FormCloseQuery(bool& CanClose) { CanClose = AllowClose; }
    void FormClose()
    {
        ++Closes;
        if (WhenClosed)
            WhenClosed();
    }
    void ButtonGoClick()
    {
        ++Clicks;
        if (ThrowOther)
            throw 42;
        if (!Throw.empty())
            throw rtl::Exception(Throw);
    }

protected:
    void DeclarePublished(TPublished& p) override
    {
        p.Component("ButtonGo", ButtonGo);
        p.Component("LabelInfo", LabelInfo);
        p.Method("FormCreate", &TFormProbe::FormCreate);
        p.Method("FormShow", &TFormProbe::FormShow);
        p.Method("FormDeactivate", &TFormProbe::FormDeactivate);
        p.Method("FormCloseQuery", &TFormProbe::FormCloseQuery);
        p.Method("FormClose", &TFormProbe::FormClose);
        p.Method("ButtonGoClick", &TFormProbe::ButtonGoClick);
    }
};

// A second kind of window, to be the main one or a secondary one.
class TFormOther : public TForm {
    Q_OBJECT

protected:
    void DeclarePublished(TPublished&) override {}
};

extern TFormProbe* FormProbe;
extern TFormOther* FormOther;

namespace testsupport {

// A dynamic property of the given kind, as a description holds it.
std::string Prop(const std::string& name, const std::string& value, const std::string& kind = "string");
// A geometry property.
std::string Geometry(int x, int y, int w, int h);

// The parts of the probe's description that a test may change.
struct TProbeParts {
    std::string RootClass = "TFormProbe";
    std::string Root = Prop("BorderStyle", "bsDialog") + Prop("OnCreate", "FormCreate") + Prop("OnShow", "FormShow") +
                       Prop("OnCloseQuery", "FormCloseQuery") + Prop("OnClose", "FormClose") +
                       Prop("OnDeactivate", "FormDeactivate") + Prop("ActiveControl", "ButtonGo");
    std::string ButtonKind = "TButton";
    std::string Button = Prop("OnClick", "ButtonGoClick");
    std::string Label = "<widget class=\"TLabel\" name=\"LabelInfo\">" + Geometry(10, 50, 40, 18) +
                        "<property name=\"text\"><string>Info</string></property></widget>";
    std::string Extra;
};

// The probe's description, made of the pieces that `parts` holds.
std::string ProbeDescription(const TProbeParts& parts = {});
// Registers Description as the probe's.
void RegisterProbe(const std::string& description = ProbeDescription());
// Registers the description of TFormOther.
void RegisterOther();

}  // namespace testsupport
