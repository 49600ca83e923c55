/*
 * Binds the three handler names to the engine's site openers; the logo and the maker link open the
 * same site.
 */
#include "ui/sitelinks.h"

#include "engine/classTolvaneUtils.h"

void PublishSiteLinks(TPublished& p)
{
    p.Method("ImageLogoQuilloryClick", [] { TTolvaneUtils::OpenMakerSite(); });
    p.Method("LabelQuilloryURLClick", [] { TTolvaneUtils::OpenMakerSite(); });
    p.Method("LabelTolvaneURLClick", [] { TTolvaneUtils::OpenProductSite(); });
}
