#pragma once
// The main block's steps, callable from the tests too.

// Initialises the units in order (widget set, engine, the window units with
// their descriptions), registers the application icon, initialises the
// application and creates the seven windows, all hidden. Raises
// rtl::Exception naming the window when a description is missing or names
// an unknown handler.
void StartUp();
// Finalises in reverse: the engine first, then the application with its
// windows and the widget set. Safe after a start-up that failed part way.
void ShutDown();
