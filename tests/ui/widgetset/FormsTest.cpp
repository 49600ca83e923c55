// Windows built from their descriptions: loading, handler binding and what
// a wrong description makes of it, the guard around handlers, showing,
// closing and the dialog frame.

#include "tests/ui/support/WindowTest.h"
#include "tests/ui/widgetset/ProbeWindows.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Dialogs.h"
#include "ui/widgetset/Resources.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using testing::HasSubstr;
using testsupport::TLayerTest;
using testsupport::Prop;
using testsupport::ProbeDescription;
using testsupport::RegisterOther;
using testsupport::RegisterProbe;
using testsupport::TProbeParts;

namespace {

// ---- Building a window from its description ----

TEST_F(TLayerTest, TheDescriptionIsLoadedIntoTheWindowItself)
{
    // CreateForm looks up the description registered under the class name, so registering it has
    // to come first.
    RegisterProbe();
    Application->CreateForm(FormProbe);
    ASSERT_NE(FormProbe, nullptr);
    // The only form created becomes the main form.
    EXPECT_EQ(Application->MainForm(), FormProbe);
    EXPECT_EQ(FormProbe->objectName(), QString("FormProbe"));
    EXPECT_EQ(FormProbe->Caption(), QString("Probe"));
    EXPECT_EQ(FormProbe->Left(), 120);
    EXPECT_EQ(FormProbe->Top(), 80);
    // The client size comes from the width and height of the root geometry, 300 by 200.
    EXPECT_EQ(FormProbe->ClientWidth(), 300);
    EXPECT_EQ(FormProbe->ClientHeight(), 200);
    ASSERT_NE(FormProbe->ButtonGo, nullptr);
    EXPECT_EQ(FormProbe->ButtonGo->parentWidget(), FormProbe);
    EXPECT_EQ(FormProbe->ButtonGo->geometry(), QRect(10, 10, 75, 25));
    // The caption keeps its ampersand, which the description stores escaped as &amp;.
    EXPECT_EQ(FormProbe->ButtonGo->Caption(), QString("&Go"));
    EXPECT_EQ(FormProbe->LabelInfo->Caption(), QString("Info"));
    // OnCreate ran once during CreateForm, and creating a form does not show it.
    EXPECT_EQ(FormProbe->Creates, 1);
    EXPECT_FALSE(FormProbe->Visible());
    // The ActiveControl property in the default Root is resolved to the button by name.
    EXPECT_EQ(FormProbe->ActiveControl(), FormProbe->ButtonGo);
}

TEST_F(TLayerTest, TheNamedHandlerRunsOnTheEvent)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    // A simulated mouse click and a direct Click() call both reach ButtonGoClick.
    Click(FormProbe->ButtonGo);
    FormProbe->ButtonGo->Click();
    EXPECT_EQ(FormProbe->Clicks, 2);
}

TEST_F(TLayerTest, ADescriptionWithoutHandlersBindsNothing)
{
    // Emptying Root also drops BorderStyle and ActiveControl. Emptying Button drops OnClick, so no
    // counter can move.
    TProbeParts parts;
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
    // Used as the suffix of the test name and by PrintTo.
    const char* Case;
    // Edits the default parts into a faulty description.
    std::function<void(TProbeParts&)> Change;
    // Text that the error message must contain.
    const char* Says;
};

// Lets gtest print a parameter as its case name instead of its raw bytes.
void PrintTo(const TBadDescription& d, std::ostream* os)
{
    *os << d.Case;
}

class TBadDescriptionTest : public TLayerTest, public testing::WithParamInterface<TBadDescription> {};

TEST_P(TBadDescriptionTest, CreationFailsNamingTheWindow)
{
    TProbeParts parts;
    // Each case starts from the default parts, which load cleanly, so only its own change can
    // cause the error.
    GetParam().Change(parts);
    RegisterProbe(ProbeDescription(parts));
    try {
        Application->CreateForm(FormProbe);
        FAIL() << "the window was created";
    } catch (const rtl::Exception& e) {
        EXPECT_THAT(e.Message(), testing::StartsWith("TFormProbe: "));
        EXPECT_THAT(e.Message(), HasSubstr(GetParam().Says));
    }
    // A failed creation leaves the global pointer null and adds no form to Application.
    EXPECT_EQ(FormProbe, nullptr);
    EXPECT_EQ(Application->FormCount(), 0);
}

const TBadDescription kBadDescriptions[] = {
    {"UnknownHandler", [](TProbeParts& p) { p.Button = Prop("OnClick", "ButtonStopClick"); },
     "names the handler ButtonStopClick for ButtonGo.OnClick, which the window does not have"},
    {"UnknownFormHandler", [](TProbeParts& p) { p.Root += Prop("OnShow", "FormShown"); },
     "names the handler FormShown for FormProbe.OnShow"},
    {"HandlerOfAnotherEvent", [](TProbeParts& p) { p.Root += Prop("OnCloseQuery", "FormShow"); },
     "the handler FormShow does not fit the event FormProbe.OnCloseQuery"},
    {"UnknownEvent", [](TProbeParts& p) { p.Button += Prop("OnWobble", "ButtonGoClick"); },
     "ButtonGo has no event OnWobble"},
    {"UnknownWindowEventNamingACloseQuery", [](TProbeParts& p) { p.Root += Prop("OnWobble", "FormCloseQuery"); },
     "a window has no event OnWobble"},
    {"ClickOnAControlWithoutClicks",
     [](TProbeParts& p) {
         // A TEdit has no click event, so the handler is refused even though it exists.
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
    {"CaptionOfAMissingControl", [](TProbeParts& p) { p.Button += Prop("LabelFor", "EditNone"); },
     "ButtonGo is the caption of EditNone, which is not in the description"},
    {"CaptionOnAControlWithoutOne",
     [](TProbeParts& p) {
         p.Extra = "<widget class=\"TEdit\" name=\"EditX\">" + Prop("LabelFor", "ButtonGo") + "</widget>";
     },
     "EditX has no caption to stand for ButtonGo"},
    {"DescriptionOfAnotherWindow", [](TProbeParts& p) { p.RootClass = "TFormOther"; },
     "the description is of TFormOther"},
};

// Naming each instance after Case gives names such as
// Descriptions/TBadDescriptionTest.CreationFailsNamingTheWindow/UnknownHandler.
INSTANTIATE_TEST_SUITE_P(Descriptions, TBadDescriptionTest, testing::ValuesIn(kBadDescriptions),
                         [](const auto& info) { return std::string(info.param.Case); });

TEST_F(TLayerTest, AWindowWithoutADescriptionIsNotCreated)
{
    try {
        Application->CreateForm(FormProbe);
        FAIL() << "the window was created";
    } catch (const rtl::Exception& e) {
        // With nothing registered, the message gives the class name it looked under and the
        // resource type.
        EXPECT_EQ(e.Message(),
                  "TFormProbe: no window description is registered under TFormProbe with the type FORMDATA");
    }
    EXPECT_EQ(FormProbe, nullptr);
}

TEST_F(TLayerTest, AnUnreadableDescriptionIsNotLoaded)
{
    // The XML is cut off inside an element, so loading it throws.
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
    Application->OnException = [&](QObject* Sender, const std::exception& E) {
        sender = Sender;
        message = E.what();
        ++reports;
    };
    FormProbe->Throw = "Disk Full";
    FormProbe->Show();
    Click(FormProbe->ButtonGo);
    EXPECT_EQ(reports, 1);
    // The sender is the control whose handler threw, not the form that owns it.
    EXPECT_EQ(sender, FormProbe->ButtonGo);
    EXPECT_EQ(message, "Disk Full");

    FormProbe->Throw.clear();
    Click(FormProbe->ButtonGo);
    // ButtonGoClick counts before it throws, so the failed click counts too. This proves the
    // handler still runs after an exception.
    EXPECT_EQ(FormProbe->Clicks, 2);
    EXPECT_EQ(reports, 1);
}

TEST_F(TLayerTest, AnExceptionOfAnyKindIsCaught)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    std::string message;
    Application->OnException = [&](QObject*, const std::exception& E) { message = E.what(); };
    // throw 42 is no std::exception. The guard still reports it, with the message "Unknown
    // exception".
    FormProbe->ThrowOther = true;
    FormProbe->ButtonGo->Click();
    EXPECT_EQ(message, "Unknown exception");
}

// With no OnException set, the guard shows a box that uses the error icon and the application
// title. The scripted Dialogs record it.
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

// Even when the reporter throws, the next click still reaches the handler.
TEST_F(TLayerTest, AnExceptionEventThatFailsItselfIsContained)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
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
    // Showing a window that is already visible does not run OnShow again. Only a Hide followed by
    // a Show does.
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
    // Activation is handled through events, so they have to be processed before activeWindow is
    // read.
    ProcessEvents();
    EXPECT_EQ(QApplication::activeWindow(), FormOther);
    FormProbe->Show();
    ProcessEvents();
    EXPECT_EQ(QApplication::activeWindow(), FormProbe);
    // Focus goes to the ActiveControl named in the description.
    EXPECT_EQ(QApplication::focusWidget(), FormProbe->ButtonGo);
}

TEST_F(TLayerTest, TheCloseQueryDecidesAndAClosedWindowOnlyHides)
{
    RegisterProbe();
    RegisterOther();
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    // FormCloseQuery hands AllowClose back as CanClose, so false vetoes the close and OnClose does
    // not run.
    FormProbe->AllowClose = false;
    FormProbe->Close();
    EXPECT_TRUE(FormProbe->Visible());
    EXPECT_EQ(FormProbe->Closes, 0);
    FormProbe->AllowClose = true;
    FormProbe->Close();
    EXPECT_FALSE(FormProbe->Visible());
    EXPECT_EQ(FormProbe->Closes, 1);
    // A closed secondary window is only hidden. It keeps its place in the form list, index 1
    // because it was created second.
    EXPECT_EQ(Application->Forms(1), FormProbe);
    EXPECT_FALSE(Application->Terminated());
}

// FormOther was created first, so it is the main window. Closing it ends the program but leaves
// the visible FormProbe as it is.
TEST_F(TLayerTest, ClosingTheMainWindowEndsTheProgram)
{
    RegisterProbe();
    RegisterOther();
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    At(0, [] { FormOther->Close(); });
    RunEventLoop();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(FormProbe->Visible());
}

TEST_F(TLayerTest, OnCloseOfTheMainWindowRunsBeforeTheProgramEnds)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    bool endedBefore = true;
    // Records whether the program had already ended at the moment OnClose ran.
    FormProbe->WhenClosed = [&] { endedBefore = Application->Terminated(); };
    At(0, [] { FormProbe->Close(); });
    RunEventLoop();
    EXPECT_EQ(FormProbe->Closes, 1);
    EXPECT_FALSE(endedBefore);
    EXPECT_TRUE(Application->Terminated());
}

// Activating FormOther deactivates FormProbe exactly once.
TEST_F(TLayerTest, OnDeactivateRunsWhenAnotherWindowIsActivated)
{
    RegisterProbe();
    RegisterOther();
    Application->CreateForm(FormOther);
    Application->CreateForm(FormProbe);
    FormProbe->Show();
    ProcessEvents();
    FormOther->Show();
    ProcessEvents();
    EXPECT_EQ(FormProbe->Deactivations, 1);
}

TEST_F(TLayerTest, ADialogFrameHasAFixedSizeAndOnlyACloseButton)
{
    RegisterProbe();
    Application->CreateForm(FormProbe);
    const Qt::WindowFlags flags = FormProbe->windowFlags();
    // The frame comes from BorderStyle bsDialog in the default Root.
    EXPECT_TRUE(FormProbe->DialogFrame());
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // A fixed size means the minimum and maximum both equal the client size.
    EXPECT_EQ(FormProbe->minimumSize(), QSize(300, 200));
    EXPECT_EQ(FormProbe->maximumSize(), QSize(300, 200));
    FormProbe->SetClientWidth(333);
    FormProbe->SetClientHeight(111);
    // Setting the client size moves the size, minimum and maximum together, so the window stays
    // fixed at the new size.
    EXPECT_EQ(FormProbe->size(), QSize(333, 111));
    EXPECT_EQ(FormProbe->minimumSize(), QSize(333, 111));
    EXPECT_EQ(FormProbe->maximumSize(), QSize(333, 111));
}

}  // namespace
