# Usage analytics: the events, the cache and the address rule on QtCore; the component with
# its hooks into the application and the HTTP transport on Qt Widgets and Qt Network.
add_library(VornAnalyticsModel STATIC VornAnalytics.cpp VornAnalytics.h)
target_include_directories(VornAnalyticsModel PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(VornAnalyticsModel PUBLIC Base Rtl Qt6::Core)

add_library(VornAnalytics STATIC VornAnalyticsComponent.cpp VornAnalyticsComponent.h)
target_include_directories(VornAnalytics PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(VornAnalytics PUBLIC VornAnalyticsModel Ui Base Qt6::Widgets Qt6::Network)
