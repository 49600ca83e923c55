#pragma once
// What the split, join, checksum, compare and about windows share: the title
// label pair, the sizing when shown, the close query that brings the main
// window back to the front, and the "&Close" button.

#include "ui/widgetset/Controls.h"
#include "ui/widgetset/Forms.h"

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

private:
    TSizing FSizing;
    QWidget* FWidthAnchor = nullptr;
    QWidget* FHeightAnchor = nullptr;
    std::vector<TLabel*> FFontLabels;
};
