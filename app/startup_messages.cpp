// The composed text of the box that reports a failed start-up step.
#include "app/startup_messages.h"

std::string initializationFailureText(const char* what) {
    std::string text = "Application initialization failed!\n\n";
    text += what ? what : "";
    return text;
}
