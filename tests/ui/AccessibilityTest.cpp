// What a screen reader learns of the windows through Qt's accessibility
// interface: every field's name from the caption beside it, the relation of
// a label to its field, each window's role, and every control of a window
// or box named once.

#include "rtl/SysUtils.h"
#include "tests/support/CaseNames.h"
#include "tests/ui/support/FakeRun.h"
#include "tests/ui/support/WindowTest.h"
#include "ui/fabout.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Controls.h"

#include "ui/widgetset/Dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using testsupport::TProgramTest;

namespace {

QAccessibleInterface* Accessible(QObject* Object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

// The objects that Object's relations of kind Kind name.
std::vector<QObject*> Related(QObject* Object, QAccessible::Relation Kind)
{
    std::vector<QObject*> related;
    for (const auto& [iface, relation] : Accessible(Object)->relations(Kind))
        if (relation & Kind)
            related.push_back(iface->object());
    return related;
}

struct TField {
    const char* Case;
    TForm* (*Window)();
    const char* Edit;
    QString Name;                     // what the caption beside it reads
    std::vector<const char*> Labels;  // the labels among its captions
};

void PrintTo(const TField& f, std::ostream* os)
{
    *os << f.Case;
}

class TFieldTest : public TProgramTest, public testing::WithParamInterface<TField> {
protected:
    TEdit* Edit() const
    {
        auto* edit = GetParam().Window()->findChild<TEdit*>(GetParam().Edit);
        EXPECT_NE(edit, nullptr) << GetParam().Edit;
        return edit;
    }
};

TEST_P(TFieldTest, TheFieldIsNamedByTheCaptionBesideIt)
{
    TEdit* edit = Edit();
    ASSERT_NE(edit, nullptr);
    QAccessibleInterface* iface = Accessible(edit);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), GetParam().Name);
    // Still an edit with its text for the reader to go through.
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    ASSERT_NE(iface->textInterface(), nullptr);
    edit->SetText("/tmp/a.bin");
    EXPECT_EQ(iface->text(QAccessible::Value), QString("/tmp/a.bin"));
    EXPECT_EQ(iface->text(QAccessible::Name), GetParam().Name);
}

// Qt relates only labels to a field, not buttons.
class TLabelledFieldTest : public TFieldTest {};

TEST_P(TLabelledFieldTest, TheLabelsBesideTheFieldAreItsLabels)
{
    TEdit* edit = Edit();
    ASSERT_NE(edit, nullptr);
    std::vector<QObject*> labels;
    for (const char* name : GetParam().Labels) {
        auto* label = GetParam().Window()->findChild<TLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        labels.push_back(label);
        EXPECT_EQ(Related(label, QAccessible::Labelled), std::vector<QObject*>{edit}) << name;
    }
    std::vector<QObject*> related = Related(edit, QAccessible::Label);
    EXPECT_EQ(related, labels);
}

const TField kFields[] = {
    {"Split_InputFile", [] { return static_cast<TForm*>(FormSplit); }, "EditInputFile", "Input file", {}},
    {"Split_Output", [] { return static_cast<TForm*>(FormSplit); }, "EditOutputFile", "Output", {}},
    {"Split_Size", [] { return static_cast<TForm*>(FormSplit); }, "EditSplitFileSize", "Split file size", {"Label1"}},
    {"Join_InputFile", [] { return static_cast<TForm*>(FormJoin); }, "EditInputFile", "Input file", {}},
    {"Join_Output", [] { return static_cast<TForm*>(FormJoin); }, "EditOutputFile", "Output", {}},
    {"Checksum_File", [] { return static_cast<TForm*>(FormChecksum); }, "EditFilename", "File", {}},
    {"Checksum_Checksum",
     [] { return static_cast<TForm*>(FormChecksum); },
     "EditChecksum",
     "MD5 Checksum",
     {"Label3", "Label2"}},
    {"Compare_File1", [] { return static_cast<TForm*>(FormCompare); }, "EditFile1", "File 1", {}},
    {"Compare_File2", [] { return static_cast<TForm*>(FormCompare); }, "EditFile2", "File 2", {}},
};

std::string FieldName(const testing::TestParamInfo<TField>& info)
{
    return info.param.Case;
}

std::vector<TField> LabelledFields()
{
    std::vector<TField> labelled;
    for (const TField& f : kFields)
        if (!f.Labels.empty())
            labelled.push_back(f);
    return labelled;
}

INSTANTIATE_TEST_SUITE_P(Fields, TFieldTest, testing::ValuesIn(kFields), FieldName);
INSTANTIATE_TEST_SUITE_P(Fields, TLabelledFieldTest, testing::ValuesIn(LabelledFields()), FieldName);

// Every field the windows have is in the table.
TEST_F(TProgramTest, EveryFieldOfTheWindowsHasACaption)
{
    int fields = 0;
    for (TForm* window :
         std::vector<TForm*>{FormMain, FormSplit, FormJoin, FormChecksum, FormCompare, FormAbout, FormProgress})
        for (TEdit* edit : window->findChildren<TEdit*>()) {
            ++fields;
            EXPECT_FALSE(Accessible(edit)->text(QAccessible::Name).isEmpty())
                << window->objectName().toStdString() << "." << edit->objectName().toStdString();
        }
    EXPECT_EQ(fields, static_cast<int>(std::size(kFields)));
}

struct TWindowRole {
    const char* Case;
    TForm* (*Window)();
    QAccessible::Role Role;
};

void PrintTo(const TWindowRole& w, std::ostream* os)
{
    *os << w.Case;
}

class TWindowRoleTest : public TProgramTest, public testing::WithParamInterface<TWindowRole> {};

TEST_P(TWindowRoleTest, TheWindowHasTheRoleOfWhatItIsAndItsCaptionAsName)
{
    TForm* window = GetParam().Window();
    QAccessibleInterface* iface = Accessible(window);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), GetParam().Role);
    EXPECT_EQ(iface->text(QAccessible::Name), window->Caption());
    // Its controls are still its children for the reader.
    EXPECT_GT(iface->childCount(), 0);
    EXPECT_EQ(iface->parent()->role(), QAccessible::Application);
}

const TWindowRole kWindowRoles[] = {
    {"Main", [] { return static_cast<TForm*>(FormMain); }, QAccessible::Window},
    {"Split", [] { return static_cast<TForm*>(FormSplit); }, QAccessible::Dialog},
    {"Join", [] { return static_cast<TForm*>(FormJoin); }, QAccessible::Dialog},
    {"Checksum", [] { return static_cast<TForm*>(FormChecksum); }, QAccessible::Dialog},
    {"Compare", [] { return static_cast<TForm*>(FormCompare); }, QAccessible::Dialog},
    {"About", [] { return static_cast<TForm*>(FormAbout); }, QAccessible::Dialog},
    {"Progress", [] { return static_cast<TForm*>(FormProgress); }, QAccessible::Dialog},
};

INSTANTIATE_TEST_SUITE_P(Windows, TWindowRoleTest, testing::ValuesIn(kWindowRoles),
                         [](const auto& info) { return std::string(info.param.Case); });

// ---- The tree a screen reader walks ----

// What a reader meets in a window: every node's role, name and value, in
// the order of the walk. The parts of a list (its items, its typing field)
// belong to the list, which names them.
struct TNode {
    bool Caption;  // it stands for another control, and says its name
    QAccessible::Role Role;
    QString Name;
    QString Value;
    std::string Path;
};

void Walk(QAccessibleInterface* Node, const std::string& Path, std::vector<TNode>& Nodes)
{
    auto* widget = qobject_cast<QWidget*>(Node->object());
    Nodes.push_back({widget && LabelledControl(widget), Node->role(), Node->text(QAccessible::Name),
                     Node->text(QAccessible::Value), Path});
    if (Node->role() == QAccessible::ComboBox)
        return;
    for (int i = 0; i < Node->childCount(); ++i) {
        QAccessibleInterface* child = Node->child(i);
        ASSERT_NE(child, nullptr) << Path << " child " << i;
        ASSERT_EQ(Node->indexOfChild(child), i) << Path;
        const QString name = child->object() ? child->object()->objectName() : QString();
        Walk(child, Path + "/" + (name.isEmpty() ? std::to_string(i) : name.toStdString()), Nodes);
    }
}

std::vector<TNode> TreeOf(QObject* Window)
{
    std::vector<TNode> nodes;
    Walk(Accessible(Window), Window->objectName().toStdString(), nodes);
    return nodes;
}

// The controls a reader stops at, which must say what they are.
bool IsControl(QAccessible::Role Role)
{
    switch (Role) {
    case QAccessible::PushButton:
    case QAccessible::EditableText:
    case QAccessible::StaticText:
    case QAccessible::ComboBox:
    case QAccessible::ProgressBar:
    case QAccessible::Graphic: return true;
    default: return false;
    }
}

// Every control has a name and no name is said twice, the window's own
// among them. A caption says what the control it stands for is named
// after: it and that control are one.
void ExpectEachNamedOnce(const std::vector<TNode>& Nodes, const std::vector<std::string>& Unnamed = {})
{
    std::map<QString, std::vector<std::string>> said;
    for (const TNode& n : Nodes) {
        const bool mayGoUnnamed = std::find(Unnamed.begin(), Unnamed.end(), n.Path) != Unnamed.end();
        if (IsControl(n.Role) && !mayGoUnnamed) {
            EXPECT_FALSE(n.Name.isEmpty()) << n.Path << " has no name";
        }
        if (!n.Name.isEmpty() && !n.Caption)
            said[n.Name].push_back(n.Path);
    }
    for (const auto& [name, where] : said)
        EXPECT_EQ(where.size(), 1u) << "\"" << name.toStdString() << "\" is said by " << where.front() << " and "
                                    << where.back();
}

QString NameOf(const std::vector<TNode>& Nodes, const std::string& Path)
{
    for (const TNode& n : Nodes)
        if (n.Path == Path)
            return n.Name;
    ADD_FAILURE() << "no node " << Path;
    return QString();
}

class TWindowTreeTest : public TWindowRoleTest {};

TEST_P(TWindowTreeTest, EveryControlIsNamedOnce)
{
    TForm* window = GetParam().Window();
    window->Show();
    if (window == FormProgress)
        FormProgress->ShowProgress("", 0);
    ExpectEachNamedOnce(TreeOf(window));
}

INSTANTIATE_TEST_SUITE_P(Windows, TWindowTreeTest, testing::ValuesIn(kWindowRoles),
                         [](const auto& info) { return std::string(info.param.Case); });

// The controls that showed their value, or nothing, or were missing.
TEST_F(TProgramTest, TheUnitsListTheProgressBarAndTheLogoSayWhatTheyAre)
{
    const std::vector<TNode> split = TreeOf(FormSplit);
    EXPECT_EQ(NameOf(split, "FormSplit/ComboUnits"), QString("Split file size units"));
    const auto units =
        std::find_if(split.begin(), split.end(), [](const TNode& n) { return n.Path == "FormSplit/ComboUnits"; });
    ASSERT_NE(units, split.end());
    EXPECT_EQ(units->Value, QString("Megabytes"));
    EXPECT_EQ(units->Role, QAccessible::ComboBox);
    EXPECT_EQ(NameOf(TreeOf(FormProgress), "FormProgress/ProgressBar"), QString("Progress"));
    EXPECT_EQ(NameOf(TreeOf(FormMain), "FormMain/ImageLogoQuillory"), QString("Quillory logo"));
    EXPECT_EQ(NameOf(TreeOf(FormAbout), "FormAbout/ImageLogoQuillory"), QString("Quillory logo"));
}

// Acts on the first real box shown, from a timer that runs in the box's own
// loop; Reader lives until the box is answered.
void OnceABoxShows(QTimer& reader, std::function<void(QMessageBox*)> act)
{
    QObject::connect(&reader, &QTimer::timeout, [&reader, act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        reader.stop();
        act(box);
    });
    reader.start(10);
}

// A real box, as the program shows it: its caption, then its text once.
TEST_F(TProgramTest, ABoxSaysItsTextOnce)
{
    TDialogs* scripted = SetDialogs(nullptr);
    FormMain->Show();
    const QString text = "Are you sure you want to cancel the operation?";
    std::vector<TNode> nodes;
    QTimer reader;
    OnceABoxShows(reader, [&](QMessageBox* box) {
        nodes = TreeOf(box);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageDlg(text, mtConfirmation, TMsgButtons::YesNo), mrNo);
    SetDialogs(scripted);
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front().Name, QString("Confirmation"));
    int saying = 0;
    for (const TNode& n : nodes)
        saying += (n.Name == text) + (n.Value == text);
    EXPECT_EQ(saying, 1) << "the text is said " << saying << " times";
    // The box's icon says nothing a reader needs: its kind is in the caption.
    std::vector<std::string> icons;
    for (const TNode& n : nodes)
        if (n.Role == QAccessible::Graphic)
            icons.push_back(n.Path);
    ExpectEachNamedOnce(nodes, icons);
}

// A box that asks or tells of a failure is an alert, which a screen reader
// says at once, named by its caption; each shown as the program shows it.
struct TAlertCase {
    const char* Case;
    void (*Show)();  // returns once the box is answered
    QString Caption;
    QMessageBox::StandardButton Answer;
};

void PrintTo(const TAlertCase& c, std::ostream* os)
{
    *os << c.Case;
}

class TAlertTest : public TProgramTest, public testing::WithParamInterface<TAlertCase> {};

TEST_P(TAlertTest, TheBoxIsAnAlertNamedByItsCaption)
{
    TDialogs* scripted = SetDialogs(nullptr);
    FormMain->Show();
    bool shown = false;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QTimer reader;
    OnceABoxShows(reader, [&](QMessageBox* box) {
        shown = true;
        if (QAccessibleInterface* iface = Accessible(box)) {
            role = iface->role();
            name = iface->text(QAccessible::Name);
        }
        box->button(GetParam().Answer)->click();
    });
    GetParam().Show();
    SetDialogs(scripted);
    ASSERT_TRUE(shown);
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_EQ(name, GetParam().Caption);
}

const TAlertCase kAlerts[] = {
    {"CancelQuestion",
     [] {
         testsupport::TFakeRun run;
         run.Blocks = 3;
         run.BeforeReport = [](int i) {
             if (i == 1)
                 FormProgress->ButtonCancel->Click();
         };
         run.ExecuteUnderProgress();
     },
     "Confirmation", QMessageBox::No},
    {"ErrorBox", [] { Application->HandleException(nullptr, rtl::Exception("Disk read error")); }, "Error",
     QMessageBox::Ok},
};

INSTANTIATE_TEST_SUITE_P(Boxes, TAlertTest, testing::ValuesIn(kAlerts),
                         testsupport::NamedBy([](const TAlertCase& c) { return std::string(c.Case); }));

}  // namespace
