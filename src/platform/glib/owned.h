#pragma once
// One owner for GObject and GLib pointers: Owned<T> releases what it holds
// with the function GLib pairs with T, so no code writes unref/free by hand.
//
//   auto file = adopt(g_file_new_for_path(p));   // a reference we were given
//   auto view = retain(some_borrowed_view);       // a reference of our own
//   Owned<char> text = adopt(g_file_get_uri(f));  // g_free'd
//
// GObject types (GFile, GtkWidget, WebKitWebView, ...) take the default,
// g_object_unref; every other GLib type has its releaser below, and WebKit's
// boxed types theirs in platform/gtk/owned_webkit.h. Only GLib is needed here,
// so code outside the toolkit layer that already uses GLib (URL parsing, the
// keyring backend on libsecret) owns its pointers the same way.
#include <glib-object.h>

#include <memory>

namespace gw::glib {

template <class T>
struct Release {
  void operator()(T* p) const { g_object_unref(p); }
};
template <>
struct Release<char> {
  void operator()(char* p) const { g_free(p); }
};
template <>
struct Release<char*> {  // a NULL-terminated string vector
  void operator()(char** p) const { g_strfreev(p); }
};
template <>
struct Release<GBytes> {
  void operator()(GBytes* p) const { g_bytes_unref(p); }
};
template <>
struct Release<GError> {
  void operator()(GError* p) const { g_error_free(p); }
};
template <>
struct Release<GVariant> {
  void operator()(GVariant* p) const { g_variant_unref(p); }
};
template <>
struct Release<GHashTable> {
  void operator()(GHashTable* p) const { g_hash_table_unref(p); }
};
template <>
struct Release<GUri> {
  void operator()(GUri* p) const { g_uri_unref(p); }
};
template <>
struct Release<GSList> {  // the list cells only; their data belongs to someone else
  void operator()(GSList* p) const { g_slist_free(p); }
};
template <>
struct Release<GList> {  // the list cells only
  void operator()(GList* p) const { g_list_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Release<T>>;

// Takes over a reference (or an allocation) the caller was given.
template <class T>
Owned<T> adopt(T* p) {
  return Owned<T>(p);
}

// Takes a reference of its own to a GObject the caller only borrows. A
// floating reference (a new widget) is sunk, so the owner holds a real one.
template <class T>
Owned<T> retain(T* p) {
  return Owned<T>(p != nullptr ? static_cast<T*>(g_object_ref_sink(p)) : nullptr);
}

// For GLib calls that fill a GError**: `g_call(..., out(error))`.
template <class T>
class OutParam {
 public:
  explicit OutParam(Owned<T>& owner) : owner_(owner) {}
  ~OutParam() { owner_.reset(raw_); }
  operator T**() { return &raw_; }

 private:
  Owned<T>& owner_;
  T* raw_ = nullptr;
};
template <class T>
OutParam<T> out(Owned<T>& owner) {
  return OutParam<T>(owner);
}

}  // namespace gw::glib
