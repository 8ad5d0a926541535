#pragma once

class QWidget;

namespace VTWindowState {

// Keeps a window laid out for one size out of the maximised state, whoever asks for it: the window
// area when the window active before was maximised, a double click on the title bar, the window
// manager. The window also loses its maximise button. For frame windows and top-level dialogs alike.
void keepNormal(QWidget *window);

// Closes the window-area frame holding the window, and its window-menu entry with it, after taking
// the window out of it: the window lives on, hidden, for a later frame (an editor kept for reuse).
void leaveFrame(QWidget *window);

} // namespace VTWindowState
