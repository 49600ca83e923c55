// The clipboard.

#include "tests/ui/support/WindowTest.h"
#include "ui/widgetset/Clipboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testsupport::TLayerTest;

namespace {

TEST_F(TLayerTest, TheClipboardHoldsText)
{
    // The text holds a colon and a run of blanks, which must come back exactly as set.
    Clipboard()->SetAsText("/tmp/a.bin :   D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Clipboard()->AsText(), QString("/tmp/a.bin :   D41D8CD98F00B204E9800998ECF8427E"));
}

}  // namespace
