/*
 * Switches Qt's accessibility on or off through its private platform layer, so no screen reader is
 * needed.
 */
#include "assistive_client.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace pickora::testing {

void setAssistiveClient(bool listening) {
    // If the platform offers no accessibility object, the request is silently dropped.
    if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(listening);
}

} // namespace pickora::testing
