# Browser views on WebKitGTK, as a library of their own so that the commands
# (gw_webview) and their tests can use them without the rest of the desktop.
if(NOT TARGET gw_browser_views_gtk)
  if(NOT TARGET PkgConfig::GTK4)
    pkg_check_modules(GTK4 REQUIRED IMPORTED_TARGET gtk4 gtk4-x11)
  endif()
  if(NOT TARGET PkgConfig::WEBKIT)
    pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkitgtk-6.0)
  endif()
  if(NOT TARGET PkgConfig::X11)
    pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  endif()
  add_library(gw_browser_views_gtk STATIC
    ${CMAKE_CURRENT_LIST_DIR}/browser_views_gtk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bridge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_thread.cpp)
  target_include_directories(gw_browser_views_gtk PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
  target_link_libraries(gw_browser_views_gtk PUBLIC gw_core PkgConfig::GTK4 PkgConfig::WEBKIT PkgConfig::X11)
endif()
