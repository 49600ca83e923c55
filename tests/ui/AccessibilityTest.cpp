// What a screen reader learns of the windows through Qt's accessibility
// interface: every field's name from the caption beside it, the relation of
// a label to its field, and each window's role.

#include "tests/ui/support/WindowTest.h"
#include "ui/fabout.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Controls.h"

#include <QAccessible>

#include <gtest/gtest.h>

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
    QString Name;                       // what the caption beside it reads
    std::vector<const char*> Labels;    // the labels among its captions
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
    {"Checksum_Checksum", [] { return static_cast<TForm*>(FormChecksum); }, "EditChecksum", "MD5 Checksum",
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
    for (TForm* window : std::vector<TForm*>{FormMain, FormSplit, FormJoin, FormChecksum, FormCompare, FormAbout,
                                             FormProgress})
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

}  // namespace
