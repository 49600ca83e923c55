// The resource list: registration, look-up by name and type, and its end.

#include "tests/ui/support/WindowTest.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testsupport::TLayerTest;

namespace {

TEST_F(TLayerTest, ResourcesAreFoundByNameAndTypeInTheOrderRegistered)
{
    // Look-up uses both name and type, so TFormA can hold one FORMDATA and one ICO entry side by
    // side.
    RegisterResource("TFormA", RT_FORMDATA, "a");
    RegisterResource("MAINICON", RT_ICO, "icon");
    RegisterResource("TFormA", RT_ICO, "other type");
    ASSERT_NE(FindResource("TFormA", RT_FORMDATA), nullptr);
    EXPECT_EQ(*FindResource("TFormA", RT_FORMDATA), QByteArray("a"));
    EXPECT_EQ(*FindResource("TFormA", RT_ICO), QByteArray("other type"));
    EXPECT_EQ(FindResource("MAINICON", RT_FORMDATA), nullptr);
    // Names are matched with case.
    EXPECT_EQ(FindResource("tforma", RT_FORMDATA), nullptr);
    // The list keeps the order of registration.
    ASSERT_EQ(ResourceList().size(), 3u);
    EXPECT_EQ(ResourceList()[0].Name, "TFormA");
    EXPECT_EQ(ResourceList()[1].Name, "MAINICON");
    EXPECT_EQ(ResourceList()[2].Type, RT_ICO);
}

TEST_F(TLayerTest, ASecondResourceOfTheSameNameAndTypeIsRefused)
{
    RegisterResource("TFormA", RT_FORMDATA, "a");
    // The duplicate is refused by throwing, and the first data stays registered.
    EXPECT_THROW(RegisterResource("TFormA", RT_FORMDATA, "b"), rtl::Exception);
    EXPECT_EQ(*FindResource("TFormA", RT_FORMDATA), QByteArray("a"));
}

TEST_F(TLayerTest, AResourceFileThatDoesNotExistIsRefused)
{
    // A path that does not exist throws. An existing file's contents are registered as read.
    EXPECT_THROW(RegisterResourceFile("TFormA", RT_FORMDATA, ":/forms/NoSuchForm.ui"), rtl::Exception);
    RegisterResourceFile("TFormMain", RT_FORMDATA, ":/forms/TFormMain.ui");
    EXPECT_TRUE(FindResource("TFormMain", RT_FORMDATA)->startsWith("<?xml"));
}

TEST_F(TLayerTest, FinalisationEmptiesTheResourceList)
{
    RegisterResource("TFormA", RT_FORMDATA, "a");
    Application_Finalize();
    EXPECT_TRUE(ResourceList().empty());
    // Initialising again undoes the finalisation before the fixture's teardown runs.
    Application_Initialize();
}

}  // namespace
