#pragma once
// The maker's logo and the two links that the main and the about window
// both show: the logo and the maker's link open the maker's home page, the
// product's link the product's.

#include "ui/widgetset/Forms.h"

// Publishes ImageLogoQuilloryClick, LabelQuilloryURLClick and
// LabelTolvaneURLClick for a window's description to bind.
void PublishSiteLinks(TPublished& p);
