#pragma once
// The key bindings, evaluated in a fixed order every frame.

// What the bindings ask of the window, which the shell owns. The shell carries
// the requests out right after the bindings ran, close first.
struct KeyRequests {
    bool close = false;            // Escape
    bool toggleFullScreen = false; // Alt+Enter
};

// Acts on the keys pressed this frame, in a fixed order; several can act in one
// frame, each seeing what the ones before it did.
KeyRequests processKeyBindings();
