#pragma once
// Posted messages for widgets: a window handle by which any thread can post to a widget, and
// handlers that take a widget's messages without deriving from it.
//
// Delivery is the queue's: in posting order, also inside modal loops. A message whose widget
// has gone is dropped and what it carries is released; so is one that no handler takes.

#include "Platform/Rtl/Messages.h"

#include <functional>

class QObject;
class QWidget;

// The widget's handle, registered on first use; it stays the widget's until the widget is
// destroyed. GUI thread.
TWindowHandle WindowHandleOf(QWidget* widget);

// A handler takes the message and what it carries.
using TMessageHandler = std::function<void(TMessage& message)>;

// Routes the messages numbered `msg` (WM_TIMER ticks included) that reach `receiver` to the
// handler; a later handler for the number replaces it, an empty one removes it. Once a
// receiver has a handler, a message of a number without one is released on arrival. GUI
// thread.
void SetMessageHandler(QObject* receiver, uint32_t msg, const TMessageHandler& handler);
