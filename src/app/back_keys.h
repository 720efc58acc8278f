#pragma once

class QKeyEvent;

// Escape (with any modifiers) or Alt+Left: the keys that go one step back.
bool isBackKey(const QKeyEvent &event);

// Whether the focus sits in a field whose text the keys edit; such a field keeps
// Escape and Alt+Left for itself.
bool focusInEditableText();

// Whether a modal dialog or a pop-up is open; it closes itself on Escape.
bool modalLayerOpen();
