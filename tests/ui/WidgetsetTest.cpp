// The widget set: resources, windows built from descriptions,
// handler binding, the guard, the application object, controls and dialogs.

#include "tests/ui/support/WindowTest.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Clipboard.h"
#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Forms.h"
#include "ui/widgetset/Resources.h"
#include "ui/widgetset/Text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using testing::HasSubstr;
using testsupport::TLayerTest;

namespace {

// A window for the tests: a button whose handler can throw, a label, and
// the form events.
class TFormProbe : public TForm {
    Q_OBJECT

public:
    // ButtonGo and LabelInfo are filled while CreateForm loads the description, through the
    // bindings that DeclarePublished lists. TheDescriptionIsLoadedIntoTheWindowItself finds both
    // set and parented to the window once creation returns.
    TButton* ButtonGo = nullptr;
    TLabel* LabelInfo = nullptr;

    // Each counter is raised by the handler of the same event. Tests compare them with the number
    // of runs they expect; with no handler properties in the description, all of them stay 0.
    int Creates = 0;
    int Shows = 0;
    int Clicks = 0;
    int Deactivations = 0;
    // FormCloseQuery hands this flag back as CanClose. Setting it to false makes Close keep the
    // window visible, as TheCloseQueryDecidesAndAClosedWindowOnlyHides checks.
    bool AllowClose = true;
    std::string Throw;       // ButtonGoClick raises this message when set
    bool ThrowOther = false;  // ButtonGoClick raises something that is no std::exception

    void FormCreate() { ++Creates; }
    void FormShow() { ++Shows; }
    void FormDeactivate() { ++Deactivations; }
    void FormCloseQuery(bool& CanClose) { CanClose = AllowClose; }
    // The click is counted before anything is thrown, so Clicks also counts the clicks whose
    // handler failed. ThrowOther is tested first, so the int wins when both it and Throw are set.
    void ButtonGoClick()
    {
        ++Clicks;
        if (ThrowOther)
            throw 42;
        if (!Throw.empty())
            throw rtl::Exception(Throw);
    }

protected:
    // These names tie the description to this class. Each Component name must match a widget name
    // of the described class, and each Method name is what an On* property may name. A name in the
    // description that is not listed here makes creation fail, and so does a listed component that
    // the description lacks (see kBadDescriptions).
    void DeclarePublished(TPublished& p) override
    {
        p.Component("ButtonGo", ButtonGo);
        p.Component("LabelInfo", LabelInfo);
        p.Method("FormCreate", &TFormProbe::FormCreate);
        p.Method("FormShow", &TFormProbe::FormShow);
        p.Method("FormDeactivate", &TFormProbe::FormDeactivate);
        p.Method("FormCloseQuery", &TFormProbe::FormCloseQuery);
        p.Method("ButtonGoClick", &TFormProbe::ButtonGoClick);
    }
};

// A second kind of window, to be the main one or a secondary one.
class TFormOther : public TForm {
    Q_OBJECT

protected:
    // TFormOther publishes nothing, so its description from RegisterOther holds only the root
    // widget and its geometry, with no handlers or named children.
    void DeclarePublished(TPublished&) override {}
};

// Builds one custom property element with stdset="0". The kind chooses the value element; the
// tests use "string", "number", "bool" and "color". For example, Prop("OnClick", "ButtonGoClick")
// gives the OnClick property with the string ButtonGoClick. The value is pasted in unchanged,
// which lets the colour case pass nested red, green and blue elements.
std::string Prop(const std::string& name, const std::string& value, const std::string& kind = "string")
{
    return "<property name=\"" + name + "\" stdset=\"0\"><" + kind + ">" + value + "</" + kind +
           "></property>";
}

// Builds the geometry property as a rect. For example, Geometry(10, 10, 75, 25) is read back by
// the loader as QRect(10, 10, 75, 25) for ButtonGo.
std::string Geometry(int x, int y, int w, int h)
{
    return "<property name=\"geometry\"><rect><x>" + std::to_string(x) + "</x><y>" +
           std::to_string(y) + "</y><width>" + std::to_string(w) + "</width><height>" +
           std::to_string(h) + "</height></rect></property>";
}

// Each field is one replaceable piece of the probe window's description. A test changes a single
// piece to get a variant, and the defaults give a description that matches every name TFormProbe
// publishes.
struct TProbeParts {
    std::string RootClass = "TFormProbe";
    // Properties of the root widget: the four form events bound to their handlers, ButtonGo as the
    // active control, and the bsDialog border style that
    // ADialogFrameHasAFixedSizeAndOnlyACloseButton relies on.
    std::string Root = Prop("BorderStyle", "bsDialog") + Prop("OnCreate", "FormCreate") +
                       Prop("OnShow", "FormShow") + Prop("OnCloseQuery", "FormCloseQuery") +
                       Prop("OnDeactivate", "FormDeactivate") + Prop("ActiveControl", "ButtonGo");
    // Class written for the ButtonGo widget. Changing it to TLabel gives the kind mismatch that
    // ComponentOfAnotherKind expects.
    std::string ButtonKind = "TButton";
    std::string Button = Prop("OnClick", "ButtonGoClick");
    // The whole LabelInfo widget, 18 pixels high, matching the one-line label height tested
    // further down. Emptying it removes the component entirely.
    std::string Label = "<widget class=\"TLabel\" name=\"LabelInfo\">" + Geometry(10, 50, 40, 18) +
                        "<property name=\"text\"><string>Info</string></property></widget>";
    // Empty by default. Tests put extra child widgets here, such as a TEdit, TImage or
    // TOpenDialog, and they are appended after the label inside the root widget.
    std::string Extra;
};

// Joins the parts into one ui document. The root widget is FormProbe at 120,80 with size 300x200
// and the title Probe. RootClass is written both in the class element and as the root widget's
// class, so changing it makes the text describe another window.
std::string ProbeDescription(const TProbeParts& parts = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>" + parts.RootClass +
           "</class><widget class=\"" + parts.RootClass + "\" name=\"FormProbe\">" +
           Geometry(120, 80, 300, 200) +
           "<property name=\"windowTitle\"><string>Probe</string></property>" + parts.Root +
           "<widget class=\"" + parts.ButtonKind + "\" name=\"ButtonGo\">" + Geometry(10, 10, 75, 25) +
           "<property name=\"text\"><string>&amp;Go</string></property>" + parts.Button + "</widget>" +
           parts.Label + parts.Extra + "</widget></ui>";
}

// Stores the text under the name TFormProbe with type RT_FORMDATA, which is the name and type
// CreateForm looks up for TFormProbe. A second registration under the same name and type throws,
// so each test registers the probe at most once.
void RegisterProbe(const std::string& description = ProbeDescription())
{
    RegisterResource("TFormProbe", RT_FORMDATA, QByteArray::fromStdString(description));
}

// The description has no XML declaration and only a geometry, yet CreateForm(FormOther) succeeds
// with it in the tests below.
void RegisterOther()
{
    RegisterResource("TFormOther", RT_FORMDATA,
                     QByteArray::fromStdString(
                         "<ui version=\"4.0\"><widget class=\"TFormOther\" name=\"FormOther\">" +
                         Geometry(10, 10, 200, 100) + "</widget></ui>"));
}

// Window variables that CreateForm assigns. A failed creation leaves them null, and
// Application_Finalize sets them back to null when it frees the windows.
TFormProbe* FormProbe = nullptr;
TFormOther* FormOther = nullptr;

// ---- Resource list ----

TEST_F(TLayerTest, ResourcesAreFoundByNameAndTypeInTheOrderRegistered)
{
    // The key is the name together with the type. The third entry shares its name with the first
    // but has a different type, so it is accepted and found separately.
    RegisterResource("TFormA", RT_FORMDATA, "a");
    RegisterResource("MAINICON", RT_ICO, "icon");
    RegisterResource("TFormA", RT_ICO, "other type");
    ASSERT_NE(FindResource("TFormA", RT_FORMDATA), nullptr);
    EXPECT_EQ(*FindResource("TFormA", RT_FORMDATA), QByteArray("a"));
    EXPECT_EQ(*FindResource("TFormA", RT_ICO), QByteArray("other type"));
    // MAINICON exists only as RT_ICO, so a lookup by FORMDATA gets null.
    EXPECT_EQ(FindResource("MAINICON", RT_FORMDATA), nullptr);
    // Names are compared with case: tforma does not find TFormA.
    EXPECT_EQ(FindResource("tforma", RT_FORMDATA), nullptr);
    // ResourceList keeps the registration order, so indexes 0 to 2 follow the three calls above.
    ASSERT_EQ(ResourceList().size(), 3u);
    EXPECT_EQ(ResourceList()[0].Name, "TFormA");
    EXPECT_EQ(ResourceList()[1].Name, "MAINICON");
    EXPECT_EQ(ResourceList()[2].Type, RT_ICO);
}

TEST_F(TLayerTest, ASecondResourceOfTheSameNameAndTypeIsRefused)
{
    RegisterResource("TFormA", RT_FORMDATA, "a");
    // The refused duplicate leaves the first content in place.
    EXPECT_THROW(RegisterResource("TFormA", RT_FORMDATA, "b"), rtl::Exception);
    EXPECT_EQ(*FindResource("TFormA", RT_FORMDATA), QByteArray("a"));
}

TEST_F(TLayerTest, AResourceFileThatDoesNotExistIsRefused)
{
    // A path with no file behind it throws. The ":/" prefix is a Qt resource path, and the next
    // call reads an existing one, checked by its XML header.
    EXPECT_THROW(RegisterResourceFile("TFormA", RT_FORMDATA, ":/forms/NoSuchForm.ui"), rtl::Exception);
    RegisterResourceFile("TFormMain", RT_FORMDATA, ":/forms/TFormMain.ui");
    EXPECT_TRUE(FindResource("TFormMain", RT_FORMDATA)->startsWith("<?xml"));
}

TEST_F(TLayerTest, FinalisationEmptiesTheResourceList)
{
    RegisterResource("TFormA", RT_FORMDATA, "a");
    // Finalisation empties the list. The application is initialised again right after the check,
    // as in the other finalisation test.
    Application_Finalize();
    EXPECT_TRUE(ResourceList().empty());
    Application_Initialize();
}

// ---- Building a window from its description ----

TEST_F(TLayerTest, TheDescriptionIsLoadedIntoTheWindowItself)
{
    RegisterProbe();
    // The first window created becomes the main window. OnCreate runs once during creation
    // (Creates is 1), while the window stays hidden until Show.
    Application->CreateForm(FormProbe);
    ASSERT_NE(FormProbe, nullptr);
    EXPECT_EQ(Application->MainForm(), FormProbe);
    EXPECT_EQ(FormProbe->objectName(), QString("FormProbe"));
    EXPECT_EQ(FormProbe->Caption(), QString("Probe"));
    EXPECT_EQ(FormProbe->Left(), 120);
    EXPECT_EQ(FormProbe->Top(), 80);
    // The client size is the width and height from the root geometry, 300x200.
    EXPECT_EQ(FormProbe->ClientWidth(), 300);
    EXPECT_EQ(FormProbe->ClientHeight(), 200);
    ASSERT_NE(FormProbe->ButtonGo, nullptr);
    EXPECT_EQ(FormProbe->ButtonGo->parentWidget(), FormProbe);
    EXPECT_EQ(FormProbe->ButtonGo->geometry(), QRect(10, 10, 75, 25));
    // The &amp; in the XML becomes a single &, and the caption keeps that accelerator marker.
    EXPECT_EQ(FormProbe->ButtonGo->Caption(), QString("&Go"));
    EXPECT_EQ(FormProbe->LabelInfo->Caption(), QString("Info"));
    EXPECT_EQ(FormProbe->Creates, 1);
    EXPECT_FALSE(FormProbe->Visible());
    EXPECT_EQ(FormProbe->ActiveControl(), FormProbe->ButtonGo);
}

TEST_F(TLayerTest, TheNamedHandlerRunsOnTheEvent)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    // The test helper Click and the control's own Click both reach ButtonGoClick, hence two
    // counts.
    Click(FormProbe->ButtonGo);
    FormProbe->ButtonGo->Click();
    EXPECT_EQ(FormProbe->Clicks, 2);
}

TEST_F(TLayerTest, ADescriptionWithoutHandlersBindsNothing)
{
    TProbeParts parts;
    // Emptying Root and Button removes every On* property. Creates then stays 0, which shows that
    // OnCreate is bound only through the description.
    parts.Root = "";
    parts.Button = "";
    RegisterProbe(ProbeDescription(parts));
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    FormProbe->ButtonGo->Click();
    EXPECT_EQ(FormProbe->Clicks, 0);
    EXPECT_EQ(FormProbe->Creates, 0);
    EXPECT_EQ(FormProbe->Shows, 0);
}

// A description that names what the window does not have: an error at
// creation that names the window and what is wrong.
struct TBadDescription {
    // Case names the test instance, Change breaks one part of the default description, and Says is
    // text that the error message must contain.
    const char* Case;
    std::function<void(TProbeParts&)> Change;
    const char* Says;
};

// Lets googletest print a case by its name.
void PrintTo(const TBadDescription& d, std::ostream* os)
{
    *os << d.Case;
}

class TBadDescriptionTest : public TLayerTest, public testing::WithParamInterface<TBadDescription> {};

TEST_P(TBadDescriptionTest, CreationFailsNamingTheWindow)
{
    TProbeParts parts;
    // The change is applied before registration, so CreateForm reads the broken text.
    GetParam().Change(parts);
    RegisterProbe(ProbeDescription(parts));
    try {
        Application->CreateForm(FormProbe);
        FAIL() << "the window was created";
    } catch (const rtl::Exception& e) {
        // Each message starts with the class of the window being created, followed by a colon and
        // a blank.
        EXPECT_THAT(e.Message(), testing::StartsWith("TFormProbe: "));
        EXPECT_THAT(e.Message(), HasSubstr(GetParam().Says));
    }
    EXPECT_EQ(FormProbe, nullptr);
    // A failed creation leaves no window behind in the application's list.
    EXPECT_EQ(Application->FormCount(), 0);
}

// Each entry breaks exactly one rule the loader checks. HandlerOfAnotherEvent pairs FormShow,
// which takes no argument, with OnCloseQuery, whose handler takes a bool reference.
// UnknownFormHandler appends a second OnShow after the valid one, and the error still names
// FormShown.
const TBadDescription kBadDescriptions[] = {
    {"UnknownHandler", [](TProbeParts& p) { p.Button = Prop("OnClick", "ButtonStopClick"); },
     "names the handler ButtonStopClick for ButtonGo.OnClick, which the window does not have"},
    {"UnknownFormHandler", [](TProbeParts& p) { p.Root += Prop("OnShow", "FormShown"); },
     "names the handler FormShown for FormProbe.OnShow"},
    {"HandlerOfAnotherEvent", [](TProbeParts& p) { p.Root += Prop("OnCloseQuery", "FormShow"); },
     "the handler FormShow does not fit the event FormProbe.OnCloseQuery"},
    {"UnknownEvent", [](TProbeParts& p) { p.Button += Prop("OnWobble", "ButtonGoClick"); },
     "ButtonGo has no event OnWobble"},
    {"ClickOnAControlWithoutClicks",
     [](TProbeParts& p) {
         // ButtonGoClick exists, but the TEdit kind has no OnClick event, so the event itself is
         // rejected.
         p.Extra = "<widget class=\"TEdit\" name=\"EditX\">" + Prop("OnClick", "ButtonGoClick") + "</widget>";
     },
     "EditX has no event OnClick"},
    {"MissingComponent", [](TProbeParts& p) { p.Label = ""; }, "the description has no component LabelInfo"},
    {"ComponentOfAnotherKind", [](TProbeParts& p) { p.ButtonKind = "TLabel"; },
     "the component ButtonGo is a TLabel, not a TButton"},
    {"UnknownKind", [](TProbeParts& p) { p.Extra = "<widget class=\"TGadget\" name=\"Gadget1\"/>"; },
     "Gadget1 of the unknown kind TGadget"},
    {"UnknownActiveControl", [](TProbeParts& p) { p.Root += Prop("ActiveControl", "ButtonNone"); },
     "the active control ButtonNone is not in the description"},
    {"UnknownBorderStyle", [](TProbeParts& p) { p.Root += Prop("BorderStyle", "bsWobbly"); },
     "the border style bsWobbly is unknown"},
    {"DescriptionOfAnotherWindow", [](TProbeParts& p) { p.RootClass = "TFormOther"; },
     "the description is of TFormOther"},
};

// The generator names each instance by its Case, such as UnknownHandler.
INSTANTIATE_TEST_SUITE_P(Descriptions, TBadDescriptionTest, testing::ValuesIn(kBadDescriptions),
                         [](const auto& info) { return std::string(info.param.Case); });

TEST_F(TLayerTest, AWindowWithoutADescriptionIsNotCreated)
{
    try {
        Application->CreateForm(FormProbe);
        FAIL() << "the window was created";
    } catch (const rtl::Exception& e) {
        // The exact message gives the window class, the registered name it looked for and the type
        // name FORMDATA.
        EXPECT_EQ(e.Message(), "TFormProbe: no window description is registered under TFormProbe with the type FORMDATA");
    }
    EXPECT_EQ(FormProbe, nullptr);
}

TEST_F(TLayerTest, AnUnreadableDescriptionIsNotLoaded)
{
    // The text breaks off inside the root tag. Loading throws and the variable is not set.
    RegisterResource("TFormProbe", RT_FORMDATA, "<ui version=\"4.0\"><widget class=\"TFormProbe\"");
    EXPECT_THROW(Application->CreateForm(FormProbe), rtl::Exception);
    EXPECT_EQ(FormProbe, nullptr);
}

// ---- The guard ----

TEST_F(TLayerTest, AnExceptionInAHandlerGoesToTheExceptionEventAndTheProgramGoesOn)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    QObject* sender = nullptr;
    std::string message;
    int reports = 0;
    // The handler receives the object whose event raised the exception, here the button rather
    // than the window.
    Application->OnException = [&](QObject* Sender, const std::exception& E) {
        sender = Sender;
        message = E.what();
        ++reports;
    };
    FormProbe->Throw = "Disk Full";
    FormProbe->Show();
    Click(FormProbe->ButtonGo);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(sender, FormProbe->ButtonGo);
    EXPECT_EQ(message, "Disk Full");

    // Once Throw is cleared, the next click runs normally and no second report arrives, so the
    // program went on after the first error.
    FormProbe->Throw.clear();
    Click(FormProbe->ButtonGo);
    EXPECT_EQ(FormProbe->Clicks, 2);
    EXPECT_EQ(reports, 1);
}

TEST_F(TLayerTest, AnExceptionOfAnyKindIsCaught)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    std::string message;
    Application->OnException = [&](QObject*, const std::exception& E) { message = E.what(); };
    FormProbe->ThrowOther = true;
    // A thrown int reaches OnException as a std::exception whose what() is "Unknown exception".
    FormProbe->ButtonGo->Click();
    EXPECT_EQ(message, "Unknown exception");
}

// With no OnException set, the message goes to an error box through the Dialogs interface, with
// Application->Title as its caption. Boxes records each box that was asked for.
TEST_F(TLayerTest, WithoutAnExceptionEventTheMessageIsShownInABox)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    Application->Title = "Probe title";
    FormProbe->Throw = "Access denied";
    FormProbe->ButtonGo->Click();
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Text, QString("Access denied"));
    EXPECT_EQ(Dialogs.Boxes[0].Box.Caption, QString("Probe title"));
    EXPECT_EQ(Dialogs.Boxes[0].Box.Icon, TMsgIcon::Error);
}

TEST_F(TLayerTest, AnExceptionEventThatFailsItselfIsContained)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    // The reporter throws while reporting "first". That throw is contained, and the second click
    // still runs, so Clicks reaches 2.
    Application->OnException = [](QObject*, const std::exception&) { throw rtl::Exception("reporter broke"); };
    FormProbe->Throw = "first";
    FormProbe->ButtonGo->Click();
    FormProbe->Throw.clear();
    FormProbe->ButtonGo->Click();
    EXPECT_EQ(FormProbe->Clicks, 2);
}

// ---- Showing, closing, the main window ----

TEST_F(TLayerTest, OnShowRunsEachTimeTheWindowBecomesVisible)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    // Showing a window that is already visible does not run OnShow again. Only a change from
    // hidden to visible does, as the Hide and Show that follow prove.
    FormProbe->Show();
    EXPECT_EQ(FormProbe->Shows, 1);
    FormProbe->Hide();
    FormProbe->Show();
    EXPECT_EQ(FormProbe->Shows, 2);
}

TEST_F(TLayerTest, ShowRaisesAndActivatesTheWindow)
{
    RegisterProbe();
    RegisterOther();
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    FormOther->Show();
    // ProcessEvents delivers the activation before activeWindow is read.
    ProcessEvents();
    EXPECT_EQ(QApplication::activeWindow(), FormOther);
    FormProbe->Show();
    ProcessEvents();
    EXPECT_EQ(QApplication::activeWindow(), FormProbe);
    // Focus goes to the control named by ActiveControl.
    EXPECT_EQ(QApplication::focusWidget(), FormProbe->ButtonGo);
}

TEST_F(TLayerTest, TheCloseQueryDecidesAndAClosedWindowOnlyHides)
{
    RegisterProbe();
    RegisterOther();
    // FormOther is created first, so it is the main window and FormProbe is a secondary one.
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    FormProbe->AllowClose = false;
    FormProbe->Close();
    EXPECT_TRUE(FormProbe->Visible());
    FormProbe->AllowClose = true;
    FormProbe->Close();
    EXPECT_FALSE(FormProbe->Visible());
    // A closed window is only hidden: it stays in the window list at index 1, which is its place
    // in creation order.
    EXPECT_EQ(Application->Forms(1), FormProbe);
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(TLayerTest, ClosingTheMainWindowEndsTheProgram)
{
    RegisterProbe();
    RegisterOther();
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    // At(0) schedules the close for when the loop runs. RunEventLoop returns after the main window
    // closes, and the other window stays visible.
    At(0, [] { FormOther->Close(); });
    RunEventLoop();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(FormProbe->Visible());
}

TEST_F(TLayerTest, OnDeactivateRunsWhenAnotherWindowIsActivated)
{
    RegisterProbe();
    RegisterOther();
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    // FormProbe has to be active first; otherwise showing FormOther would take no activation away
    // from it.
    ProcessEvents();
    FormOther->Show();
    ProcessEvents();
    EXPECT_EQ(FormProbe->Deactivations, 1);
}

TEST_F(TLayerTest, TheApplicationFreesItsWindowsAndClearsTheirVariables)
{
    RegisterProbe();
    RegisterOther();
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    EXPECT_EQ(Application->FormCount(), 2);
    // Finalisation frees both windows and sets their variables back to null.
    Application_Finalize();
    EXPECT_EQ(FormProbe, nullptr);
    EXPECT_EQ(FormOther, nullptr);
    Application_Initialize();
}

TEST_F(TLayerTest, ADialogFrameHasAFixedSizeAndOnlyACloseButton)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    // bsDialog gives a frame with only a close button and a minimum equal to the maximum. The
    // setters move both bounds, so for example 333x111 becomes the new fixed size.
    const Qt::WindowFlags flags = FormProbe->windowFlags();
    EXPECT_TRUE(FormProbe->DialogFrame());
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(FormProbe->minimumSize(), QSize(300, 200));
    EXPECT_EQ(FormProbe->maximumSize(), QSize(300, 200));
    FormProbe->SetClientWidth(333);
    FormProbe->SetClientHeight(111);
    EXPECT_EQ(FormProbe->size(), QSize(333, 111));
    EXPECT_EQ(FormProbe->minimumSize(), QSize(333, 111));
    EXPECT_EQ(FormProbe->maximumSize(), QSize(333, 111));
}

TEST_F(TLayerTest, ProcessMessagesHandlesWhatIsPending)
{
    bool ran = false;
    // The timer fires inside ProcessMessages, with no event loop running.
    At(0, [&] { ran = true; });
    Application->ProcessMessages();
    EXPECT_TRUE(ran);
}

TEST_F(TLayerTest, TheMessageBoxFlagsChooseIconAndButtons)
{
    // AnswerBox scripts the answer mrNo, which comes back as IDNO. The flags map to YesNo with
    // Question and to Ok with Error. The second box returns IDOK even though no answer was
    // scripted for it.
    Dialogs.AnswerBox(mrNo);
    EXPECT_EQ(Application->MessageBox("Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(Application->MessageBox("Disk Full", "Error", MB_ICONERROR | MB_OK), IDOK);
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Icon, TMsgIcon::Question);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Buttons, TMsgButtons::Ok);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Icon, TMsgIcon::Error);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Caption, QString("Error"));
}

// ShowMessage uses the application title as caption, no icon and one Ok button. MessageDlg with
// mtConfirmation uses the caption Confirmation and the Question icon.
TEST_F(TLayerTest, PlainMessagesAndConfirmations)
{
    Application->Title = "Tolvane 3.1";
    ShowMessage("Splitting completed");
    Dialogs.AnswerBox(mrYes);
    EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, TMsgButtons::YesNo), mrYes);
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Text, QString("Splitting completed"));
    EXPECT_EQ(Dialogs.Boxes[0].Box.Caption, QString("Tolvane 3.1"));
    EXPECT_EQ(Dialogs.Boxes[0].Box.Icon, TMsgIcon::None);
    EXPECT_EQ(Dialogs.Boxes[0].Box.Buttons, TMsgButtons::Ok);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Icon, TMsgIcon::Question);
    EXPECT_EQ(Dialogs.Boxes[1].Box.Caption, QString("Confirmation"));
}

// The real boxes of Qt, driven as the user does.
class TRealBoxTest : public TLayerTest {
protected:
    // SetDialogs(nullptr) switches to the real Qt boxes and returns the previous interface. It is
    // kept so TearDown can put it back for later tests.
    void SetUp() override
    {
        TLayerTest::SetUp();
        FScripted = SetDialogs(nullptr);
    }
    void TearDown() override
    {
        SetDialogs(FScripted);
        TLayerTest::TearDown();
    }
    // Waits for the real box, lets Check look at it, then presses Button.
    void PressWhenShown(QMessageBox::StandardButton Button, std::function<void(QMessageBox*)> Check)
    {
        // The call that shows a box blocks in its modal loop, so this is scheduled before it.
        // Every 10 ms it looks for the active modal QMessageBox and reschedules itself until one
        // is there. Then it runs Check and presses the button, which ends the modal loop.
        At(10, [this, Button, Check] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                PressWhenShown(Button, Check);
                return;
            }
            Check(box);
            box->button(Button)->click();
        });
    }

private:
    // The recording dialogs, held while the real boxes are in use.
    TDialogs* FScripted = nullptr;
};

TEST_F(TRealBoxTest, AnErrorBoxShowsTextCaptionIconAndOneOk)
{
    bool seen = false;
    PressWhenShown(QMessageBox::Ok, [&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->text(), QString("Disk Full"));
        EXPECT_EQ(box->windowTitle(), QString("Error"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    });
    EXPECT_EQ(Application->MessageBox("Disk Full", "Error", MB_ICONERROR | MB_OK), IDOK);
    EXPECT_TRUE(seen);
    // After the press, no modal widget is left, so the box has closed.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TRealBoxTest, AConfirmationOffersYesAndNo)
{
    bool seen = false;
    PressWhenShown(QMessageBox::No, [&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
    });
    EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, TMsgButtons::YesNo), mrNo);
    EXPECT_TRUE(seen);
}

TEST_F(TRealBoxTest, ABoxBelongsToTheWindowWhoseHandlerShowsIt)
{
    // A plain shown window stands in as the owner. RunGuarded with its button as the sender makes
    // the box a child of that window, centred on it.
    QWidget window;
    window.setGeometry(300, 200, 500, 400);
    window.show();
    QPushButton button(&window);
    QWidget* parent = &window;  // none expected outside a handler, with no main window
    bool seen = false;
    auto check = [&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->parentWidget(), parent);
        if (parent) {
            EXPECT_EQ(box->geometry().center(), window.geometry().center());
        }
    };
    PressWhenShown(QMessageBox::Ok, check);
    RunGuarded(&button, [] { ShowMessage("Done"); });
    EXPECT_TRUE(seen);

    seen = false;
    // Outside a handler, and with no main window, the box has no parent, so only the parent is
    // checked.
    parent = nullptr;
    PressWhenShown(QMessageBox::Ok, check);
    ShowMessage("Done");
    EXPECT_TRUE(seen);
}

TEST_F(TRealBoxTest, ABoxIsWideEnoughForItsCaptionBesideTheTitleBarsButtons)
{
    bool seen = false;
    PressWhenShown(QMessageBox::Ok, [&](QMessageBox* box) {
        seen = true;
        QFont bold = box->font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        // The box is at least as wide as the caption in a bold font plus four line heights kept
        // for the title bar's buttons.
        EXPECT_GE(box->width(), title.horizontalAdvance("Tolvane 3.1") + 4 * title.height());
    });
    Application->MessageBox("Ok", "Tolvane 3.1", MB_OK);
    EXPECT_TRUE(seen);
}

TEST_F(TRealBoxTest, ALongUnbrokenNameWrapsInsideTheBox)
{
    // A word of 300 n characters cannot fit on one line. The box must stay at most 600 pixels wide
    // while its TLabel stays inside it.
    const QString text = "File name is longer than 255 bytes: /data/" + QString(300, 'n');
    bool seen = false;
    PressWhenShown(QMessageBox::Ok, [&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->text(), text);
        EXPECT_LE(box->width(), 600);
        auto* shown = box->findChild<TLabel*>();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(box->rect().contains(QRect(shown->mapTo(box, QPoint(0, 0)), shown->size())));
        const QStringList lines = shown->Lines();
        EXPECT_GT(lines.size(), 3);
        QString again;
        for (const QString& line : lines) {
            EXPECT_LE(shown->fontMetrics().horizontalAdvance(line), shown->contentsRect().width()) << StdStr(line);
            again += line;
        }
        // Nothing left out: the lines hold every character but the blank broken at.
        EXPECT_EQ(again, QString(text).replace("bytes: ", "bytes:"));
        EXPECT_GE(shown->height(), static_cast<int>(lines.size()) * shown->fontMetrics().lineSpacing());
    });
    Application->MessageBox(text, "Error", MB_ICONERROR | MB_OK);
    EXPECT_TRUE(seen);
}

// ---- Controls ----

TEST_F(TLayerTest, OneLineLabelsAreAsHighAsTheDescriptionsAssume)
{
    TLabel label;
    label.SetCaption("www.quillory.example");
    // A one-line label is 18 pixels high, the height the LabelInfo geometry uses.
    EXPECT_EQ(label.height(), 18);
}

TEST_F(TLayerTest, ALabelFitsItsTextAndItsFont)
{
    // With automatic sizing, the size follows sizeHint on every caption and font change, while the
    // position stays at 10,10.
    TLabel label;
    label.setGeometry(10, 10, 300, 100);
    label.SetCaption("Tolvane");
    EXPECT_EQ(label.size(), label.sizeHint());
    const QSize small = label.size();
    label.SetCaption("Tolvane for Linux");
    EXPECT_GT(label.width(), small.width());
    const QSize normal = label.size();
    label.SetFontSize(40);
    EXPECT_EQ(label.FontSize(), 40);
    EXPECT_GT(label.width(), normal.width());
    EXPECT_GT(label.height(), normal.height());
    EXPECT_EQ(label.pos(), QPoint(10, 10));
}

TEST_F(TLayerTest, ALabelWithoutAutoSizeKeepsItsSize)
{
    TLabel label;
    // With AutoSize off, neither the longer caption nor the larger font changes the size.
    label.SetAutoSize(false);
    label.resize(352, 21);
    label.SetCaption("A much longer status text than the label was made for");
    label.SetFontSize(30);
    EXPECT_EQ(label.size(), QSize(352, 21));
}

TEST_F(TLayerTest, AWrappingLabelKeepsItsWidthAndFitsItsHeight)
{
    TLabel label;
    // When wrapping, the width is kept at 251 and the height becomes heightForWidth(251), more
    // than one line.
    label.setWordWrap(true);
    label.resize(251, 98);
    label.SetCaption("To split a file, please first open the input file with the 'Input file' button.");
    EXPECT_EQ(label.width(), 251);
    EXPECT_EQ(label.height(), label.heightForWidth(251));
    EXPECT_GT(label.height(), 18);
}

// Word wrap: where a wrapped label breaks its lines.
struct TWrap {
    const char* Name;
    QString Text;
    QString WidthOf;  // the line width: as wide as this text
    // The lines WrapText is expected to return, in order.
    QStringList Lines;
};

void PrintTo(const TWrap& w, std::ostream* os)
{
    *os << w.Name;
}

class TWrapTest : public TLayerTest, public testing::WithParamInterface<TWrap> {};

TEST_P(TWrapTest, LinesBreakAtBlanksAndOnlyAWordWiderThanALineInside)
{
    // The line width is measured from WidthOf with the application font, so each case holds
    // whatever the font's pixel sizes are.
    const QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(GetParam().WidthOf);
    EXPECT_EQ(TLabel::WrapText(GetParam().Text, metrics, width), GetParam().Lines);
}

// NotAfterADotInAWord breaks at the blank before ".001", not after the dot. ALongWordInsideItself
// cuts the 25 n characters into 10, 10 and 5, and y joins the last piece. Each of \n, \r and \r\n
// ends a line. Empty text gives one empty line.
INSTANTIATE_TEST_SUITE_P(
    Texts, TWrapTest,
    testing::Values(
        TWrap{"Fits", "open the .001 file", "open the .001 file", {"open the .001 file"}},
        TWrap{"NotAfterADotInAWord", "open the .001 file", "open the .00", {"open the", ".001 file"}},
        TWrap{"NotAfterAHyphenOrSlash", "a b-c/d e", "a b-c/", {"a", "b-c/d", "e"}},
        TWrap{"ALongWordInsideItself", "x nnnnnnnnnnnnnnnnnnnnnnnnn y", "nnnnnnnnnn",
              {"x", "nnnnnnnnnn", "nnnnnnnnnn", "nnnnn y"}},
        TWrap{"LineBreaksOfAnyKind", "one\ntwo\rthree\r\nfour", "one two three four",
              {"one", "two", "three", "four"}},
        TWrap{"EmptyText", "", "abc", {""}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TLayerTest, AWrappedLabelIsAsHighAsItsLinesAndDrawsThemAll)
{
    TLabel label;
    label.setWordWrap(true);
    // A height of 10 is too small on purpose. SetCaption raises it to the line count times
    // lineSpacing.
    label.resize(120, 10);
    label.SetCaption("To join a set of files, please first open the .001 file");
    const QStringList lines = label.Lines();
    EXPECT_GT(lines.size(), 2);
    EXPECT_EQ(label.height(), static_cast<int>(lines.size()) * label.fontMetrics().lineSpacing());
    for (const QString& line : lines)
        EXPECT_LE(label.fontMetrics().horizontalAdvance(line), label.width()) << StdStr(line);
    // Drawn: ink on every line.
    const QImage picture = label.grab().toImage();
    const int lineHeight = label.fontMetrics().lineSpacing();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        bool ink = false;
        for (int y = i * lineHeight; y < (i + 1) * lineHeight && !ink; ++y)
            for (int x = 0; x < picture.width() && !ink; ++x)
                ink = qGray(picture.pixel(x, y)) < 100;
        EXPECT_TRUE(ink) << "line " << i;
    }
}

TEST_F(TLayerTest, FontHeightIsInPixelsAndFontSizeInPoints)
{
    // FontHeight comes before the font element, and the pixel size survives the font applied after
    // it. A height of -71 gives pixelSize 71. SetFontSize switches to points, after which QFont
    // reports pixelSize -1.
    RegisterProbe(ProbeDescription([] {
        TProbeParts p;
        // The font height comes before the font: the height still holds.
        p.Label = "<widget class=\"TLabel\" name=\"LabelInfo\">" + Prop("FontHeight", "-71", "number") +
                  "<property name=\"font\"><font><family>Times New Roman</family><bold>true</bold></font></property>" +
                  Prop("FontColor", "<red>255</red><green>255</green><blue>0</blue>", "color") +
                  "<property name=\"text\"><string>File Split</string></property></widget>";
        return p;
    }()));
    Application->CreateForm(FormProbe);
    TLabel* label = FormProbe->LabelInfo;
    EXPECT_EQ(label->font().pixelSize(), 71);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->FontColor(), QColor(255, 255, 0));
    EXPECT_EQ(label->size(), label->sizeHint());
    label->SetFontSize(40);
    EXPECT_EQ(label->font().pointSize(), 40);
    EXPECT_EQ(label->font().pixelSize(), -1);
}

TEST_F(TLayerTest, ALabelClickIsAClickOnItsOwnArea)
{
    TLabel label;
    label.SetCaption("www.tolvane.example");
    label.show();
    int clicks = 0;
    // Clicked is raised only for the left button; the right-button click is not counted.
    QObject::connect(&label, &TLabel::Clicked, [&] { ++clicks; });
    QTest::mouseClick(&label, Qt::LeftButton, {}, label.rect().center());
    QTest::mouseClick(&label, Qt::RightButton, {}, label.rect().center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(TLayerTest, HintsShowOnlyWhereShowHintIsOn)
{
    TProbeParts parts;
    // Only the button turns ShowHint on. The label has a tooltip but no ShowHint, so no tip shows
    // for it.
    parts.Button += "<property name=\"toolTip\"><string>Shown hint</string></property>" +
                    Prop("ShowHint", "true", "bool");
    parts.Label = "<widget class=\"TLabel\" name=\"LabelInfo\">" + Geometry(10, 50, 40, 18) +
                  "<property name=\"toolTip\"><string>Hidden hint</string></property>"
                  "<property name=\"text\"><string>Info</string></property></widget>";
    RegisterProbe(ProbeDescription(parts));
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    ProcessEvents();

    // ask hides any earlier tip, sends a ToolTip help event at the widget's centre and returns the
    // tip text only if one became visible.
    auto ask = [](QWidget* w) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, w->rect().center(), w->mapToGlobal(w->rect().center()));
        QApplication::sendEvent(w, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(ask(FormProbe->LabelInfo), QString());
    EXPECT_EQ(ask(FormProbe->ButtonGo), QString("Shown hint"));
    QToolTip::hideText();
}

TEST_F(TLayerTest, ATransparentImageLetsItsBottomLeftColourThrough)
{
    TProbeParts parts;
    // Stretch turns on scaled contents, and Transparent gives the pixmap a mask taken from the
    // colour of its bottom-left pixel.
    parts.Extra = "<widget class=\"TImage\" name=\"ImageLogo\">" + Geometry(100, 10, 111, 117) +
                  "<property name=\"pixmap\"><pixmap>:/art/quillory.bmp</pixmap></property>" +
                  Prop("Stretch", "true", "bool") + Prop("Transparent", "true", "bool") + "</widget>";
    RegisterProbe(ProbeDescription(parts));
    Application->CreateForm(FormProbe);
    auto* image = FormProbe->findChild<TImage*>("ImageLogo");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->hasScaledContents());
    const QImage mask = image->pixmap().mask().toImage();
    ASSERT_FALSE(mask.isNull());
    // Bitmap masks: colour 0 (white) is transparent.
    EXPECT_EQ(mask.pixelIndex(0, mask.height() - 1), 0);
    // A point inside the picture stays opaque, index 1.
    EXPECT_EQ(mask.pixelIndex(55, 46), 1);
}

TEST_F(TLayerTest, TypedTextThatMatchesNoItemGivesNoItemIndex)
{
    TComboBox combo;
    combo.addItems({"Kilobytes", "Megabytes", "Gigabytes"});
    // SetItemIndex also sets the text to that item.
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), QString("Megabytes"));

    combo.show();
    combo.lineEdit()->selectAll();
    // Typing "Mega" over the selected text matches no item exactly, so the index becomes -1.
    // Return adds no item; the count stays 3.
    QTest::keyClicks(combo.lineEdit(), "Mega");
    EXPECT_EQ(combo.Text(), QString("Mega"));
    EXPECT_EQ(combo.ItemIndex(), -1);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.ItemIndex(), -1);

    // SetText finds an item only by an exact match with the same case. SetItemIndex(-1) empties
    // the text.
    combo.SetText("Gigabytes");
    EXPECT_EQ(combo.ItemIndex(), 2);
    combo.SetText("gigabytes");
    EXPECT_EQ(combo.ItemIndex(), -1);
    combo.SetItemIndex(-1);
    EXPECT_EQ(combo.Text(), QString());
}

// ---- Dialogs and clipboard ----

TEST(TOpenDialogFilter, TakesTheComponentLibrarysForm)
{
    // Each "description|patterns" pair becomes "description (patterns)", with a ';' between
    // patterns turned into a blank. Pairs are joined by ";;", and an empty filter gives an empty
    // string.
    EXPECT_EQ(TOpenDialog::QtFilter(""), QString());
    EXPECT_EQ(TOpenDialog::QtFilter("001 Split files|*.001"), QString("001 Split files (*.001)"));
    EXPECT_EQ(TOpenDialog::QtFilter("Texts|*.txt;*.log|All files|*"), QString("Texts (*.txt *.log);;All files (*)"));
}

TEST_F(TLayerTest, TheOpenDialogGoesThroughTheDialogsInterface)
{
    // The dialog described inside the window is its child, and it stays hidden when the window
    // shows.
    RegisterProbe([] {
        TProbeParts p;
        p.Extra = "<widget class=\"TOpenDialog\" name=\"OpenDialog\">" +
                  Prop("Filter", "001 Split files|*.001") + "</widget>";
        return ProbeDescription(p);
    }());
    Application->CreateForm(FormProbe);
    auto* dialog = FormProbe->findChild<TOpenDialog*>("OpenDialog");
    ASSERT_NE(dialog, nullptr);
    FormProbe->Show();
    EXPECT_FALSE(dialog->isVisible());

    dialog->SetTitle("Select the first input file");
    // The name holds a blank and non-ASCII UTF-8 bytes. AcceptFile scripts it as the chosen file,
    // so Execute returns true and sets FileName.
    const std::string name = "/tmp/some folder/f\xc3\xa9.001";
    Dialogs.AcceptFile(name);
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, name);
    Dialogs.CancelFile();
    // A cancelled Execute returns false and keeps the previous FileName.
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, name);

    ASSERT_EQ(Dialogs.FileDialogs.size(), 2u);
    const TFileRequest& shown = Dialogs.FileDialogs[0];
    EXPECT_EQ(shown.Kind, TFileDialogKind::OpenFile);
    EXPECT_EQ(shown.Owner, FormProbe);
    EXPECT_EQ(shown.Title, QString("Select the first input file"));
    EXPECT_EQ(shown.Filter, QString("001 Split files (*.001)"));
    // The second request starts at the name chosen before, converted with FileNameToQt.
    EXPECT_EQ(Dialogs.FileDialogs[1].FileName, FileNameToQt(name));
}

TEST_F(TLayerTest, TheFolderDialogStartsAtItsFileName)
{
    // A folder dialog is asked for as SelectDirectory and starts from the current FileName,
    // /tmp/input, and the accepted folder replaces it.
    TSelectDirectoryDialog dialog;
    dialog.FileName = "/tmp/input";
    Dialogs.AcceptFile("/tmp/output");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/tmp/output");
    ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TFileDialogKind::SelectDirectory);
    EXPECT_EQ(Dialogs.FileDialogs[0].FileName, QString("/tmp/input"));
}

TEST_F(TLayerTest, TheClipboardHoldsText)
{
    // The text goes through the clipboard unchanged, repeated blanks included.
    Clipboard()->SetAsText("/tmp/a.bin :   D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Clipboard()->AsText(), QString("/tmp/a.bin :   D41D8CD98F00B204E9800998ECF8427E"));
}

}  // namespace

#include "WidgetsetTest.moc"
