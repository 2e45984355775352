# The large-page benchmark: a real view reading and extracting large pages.
# Not part of the test suite (bench/webview/run.sh builds and runs it).
add_executable(webview_large_page_bench EXCLUDE_FROM_ALL
  ${CMAKE_SOURCE_DIR}/bench/webview/large_page_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/webview/gtk_fixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/webview/page_server.cpp)
target_include_directories(webview_large_page_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/webview)
target_link_libraries(webview_large_page_bench PRIVATE gw_webview gw_browser_views_gtk gw_test_support GTest::gtest GTest::gtest_main)
