#include "ui/fsecondary.h"

#include "ui/fmain.h"

TSecondaryForm::TSecondaryForm(TSizing sizing)
    : FSizing(std::move(sizing)), FFontLabels(FSizing.FontSizes.size(), nullptr)
{
}

void TSecondaryForm::DeclarePublished(TPublished& p)
{
    p.Component("ButtonClose", ButtonClose);
    p.Component("LabelTitleShadow", LabelTitleShadow);
    p.Component("LabelTitle", LabelTitle);
    p.Component(FSizing.WidthAnchor.c_str(), FWidthAnchor);
    p.Component(FSizing.HeightAnchor.c_str(), FHeightAnchor);
    for (std::size_t i = 0; i < FFontLabels.size(); ++i)
        p.Component(FSizing.FontSizes[i].first.c_str(), FFontLabels[i]);
    p.Method("FormShow", &TSecondaryForm::FormShow);
    p.Method("FormCloseQuery", &TSecondaryForm::FormCloseQuery);
    p.Method("ButtonCloseClick", &TSecondaryForm::ButtonCloseClick);
}

void TSecondaryForm::FormShow()
{
    SetClientWidth(FWidthAnchor->x() + FWidthAnchor->width() + FSizing.WidthMargin);
    SetClientHeight(FHeightAnchor->y() + FHeightAnchor->height() + FSizing.HeightMargin);
    for (std::size_t i = 0; i < FFontLabels.size(); ++i)
        FFontLabels[i]->SetFontSize(FSizing.FontSizes[i].second);
}

void TSecondaryForm::FormCloseQuery(bool& /*CanClose*/)
{
    Application->BringToFront();
    FormMain->BringToFront();
}

void TSecondaryForm::ButtonCloseClick()
{
    Close();
}
