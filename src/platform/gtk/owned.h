#pragma once
// The toolkit layer owns GLib and GObject pointers with the one owner type;
// this brings its names into the layer's namespace.
#include "platform/glib/owned.h"

namespace gw::platform::gtk {

using glib::adopt;
using glib::out;
using glib::Owned;
using glib::retain;

}  // namespace gw::platform::gtk
