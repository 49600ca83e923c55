#pragma once
// What the split, join, checksum, compare and about windows share: the title
// label pair, the sizing when shown, the close query that brings the main
// window back to the front, and the "&Close" button; for the operation
// windows, the guard against a second start and the run under the progress
// window.

#include "rtl/SysUtils.h"
#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Forms.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TSecondaryForm : public TForm {
    Q_OBJECT

public:
    // The window's row of the sizing table: the client width from the right
    // edge of one control and the client height from the bottom edge of
    // another, each plus a margin; then the font sizes, in points, of the
    // listed labels in their order.
    struct TSizing {
        std::string WidthAnchor;
        int WidthMargin;
        std::string HeightAnchor;
        int HeightMargin;
        std::vector<std::pair<std::string, int>> FontSizes;
    };

    explicit TSecondaryForm(TSizing sizing);

    TButton* ButtonClose = nullptr;
    TLabel* LabelTitleShadow = nullptr;
    TLabel* LabelTitle = nullptr;

    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void ButtonCloseClick();

protected:
    // Publishes the shared components and handlers; a window calls it first.
    void DeclarePublished(TPublished& p) override;

    // True, after telling the user, while this window's run is active.
    bool RefuseWhileRunning();
    // True, after telling the user, while this window's or any other run is
    // active: a start is refused before it stores anything. Once the program
    // is ending, True without a word.
    bool RefuseStartWhileRunning();
    // Shows the progress window with Caption and calls Run. Whether Run
    // returns or throws, the progress window is closed and this window comes
    // to the front again; a failure then goes on to the caller.
    void RunUnderProgress(const std::string& Caption, const std::function<void()>& Run);
    // After a run: "Operation cancelled" when it was cancelled, else Completed.
    static void ShowRunEnd(const std::string& Completed);

    // Runs a file or folder dialog; True when a name was accepted. A name too
    // long is refused with an exception, never cut: a cut name could be the
    // name of another file.
    template <class TDialog>
    static bool ExecuteDialog(TDialog* Dialog)
    {
        if (!Dialog->Execute())
            return false;
        rtl::CheckNameLength(Dialog->FileName);
        return true;
    }

private:
    // True from a start until the run has ended: meanwhile the window keeps
    // showing the files of the run, and the run is not started again.
    bool FRunning = false;
    TSizing FSizing;
    QWidget* FWidthAnchor = nullptr;
    QWidget* FHeightAnchor = nullptr;
    std::vector<TLabel*> FFontLabels;
};
