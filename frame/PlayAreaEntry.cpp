/*
 * Runs a play area's entry steps in order: screen report, host promotion calls, then the back key.
 */
#include "frame/PlayAreaEntry.h"

#include "platform/GoogleAnalytics.h"
#include "platform/demoClass.h"

void announcePlayArea(eng::Layer& screen, const char* analyticsName) {
    reportScreenView(screen, analyticsName);
    demoClass::ORBPromotion_ShowHomeScreenPopup(false);
    demoClass::ORBPromotion_HideMoreButton();
    screen.setKeypadEnabled(true);
}
