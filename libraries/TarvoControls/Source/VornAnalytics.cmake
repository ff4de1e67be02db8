# Usage analytics: the events, the cache, the address rule and the settings interface on
# QtCore (in every build: Base implements the settings over its own); the component with its
# hooks into the application and the HTTP transport on Qt Widgets and Qt Network, not in the
# ThreadSanitizer build, which has no windows.
add_library(VornAnalyticsModel STATIC VornAnalytics.cpp VornAnalytics.h)
target_include_directories(VornAnalyticsModel PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(VornAnalyticsModel PUBLIC Rtl Qt6::Core)

if(NOT TT_TSAN)
  add_library(VornAnalytics STATIC VornAnalyticsComponent.cpp VornAnalyticsComponent.h)
  target_include_directories(VornAnalytics PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(VornAnalytics PUBLIC VornAnalyticsModel Ui Rtl Qt6::Widgets Qt6::Network)
endif()
