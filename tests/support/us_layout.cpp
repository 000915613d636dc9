#include "us_layout.h"

#include <QVariantMap>

namespace pickora::testing {

QVariantList usLayoutMessage() {
    auto key = [](qlonglong usage, qlonglong code, QStringList levels) {
        return QVariantMap{{"usbHidUsage", usage}, {"platformCode", code}, {"levels", levels}};
    };
    return {
        key(0x70004, 38, {"a", "A"}),
        key(0x70008, 26, {"e", "E", "€"}),
        key(0x7001e, 10, {"1", "!"}),
        key(0x7002b, 23, {"Tab", "Tab"}),
        key(0x70036, 59, {",", "<"}),
        key(0x70037, 60, {".", ">"}),
        key(0x70059, 87, {"Numpad1"}),
        key(0x7003a, 67, {"F1"}),
        // Keys the service could not read are left out by the app.
        QVariantMap{{"usbHidUsage", "not a number"}, {"platformCode", 1}},
    };
}

} // namespace pickora::testing
