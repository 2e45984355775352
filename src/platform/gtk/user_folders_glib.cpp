/*
 * Finds a user folder by translating the app's enum to GLib's and asking GLib for the directory; a
 * folder GLib has no path for becomes an empty optional.
 */
#include "platform/gtk/user_folders_glib.h"

#include <glib.h>

namespace gw::platform::gtk {

namespace {

GUserDirectory glib_folder(UserFolder folder) {
  switch (folder) {
    case UserFolder::Desktop:
      return G_USER_DIRECTORY_DESKTOP;
    case UserFolder::Documents:
      return G_USER_DIRECTORY_DOCUMENTS;
    case UserFolder::Pictures:
      return G_USER_DIRECTORY_PICTURES;
    case UserFolder::Videos:
      return G_USER_DIRECTORY_VIDEOS;
    case UserFolder::Music:
      return G_USER_DIRECTORY_MUSIC;
    case UserFolder::PublicShare:
      return G_USER_DIRECTORY_PUBLIC_SHARE;
    case UserFolder::Templates:
      return G_USER_DIRECTORY_TEMPLATES;
  }
  // Reached only by a value outside the enumerators, since each enumerator returns above.
  return G_USER_DIRECTORY_DESKTOP;
}

}  // namespace

std::optional<std::filesystem::path> UserFoldersGlib::find(UserFolder folder) const {
  const char* dir = g_get_user_special_dir(glib_folder(folder));
  if (dir == nullptr) return std::nullopt;
  // GLib owns the string, so the path copies it and nothing is freed here.
  return std::filesystem::path(dir);
}

}  // namespace gw::platform::gtk
