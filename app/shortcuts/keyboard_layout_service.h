#pragma once

#include "shortcuts/key_conversions.h"

#include <QObject>
#include <QVariant>

namespace pickora {

// The current keyboard layout, asked of the native service once when first needed and kept up to
// date by its change notices. Without the native service the layout is empty: every conversion
// through it finds nothing.
class KeyboardLayoutService : public QObject {
    Q_OBJECT
  public:
    const KeyboardLayout& current();
    // A layout the native service sent or answered with.
    void update(const QVariant& message);
    // Forgets the layout, so that the next use asks again (after the channel changed).
    void reset();

    // Reads the service's form of a layout; entries it cannot read are left out.
    static KeyboardLayout decode(const QVariant& message);

  signals:
    void changed();

  private:
    KeyboardLayout layout_;
    bool fetched_ = false;
};

KeyboardLayoutService& keyboardLayoutService();

} // namespace pickora
