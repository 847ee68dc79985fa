#pragma once
// The part of --help that differs between targets: how a run is ended, the
// console, where the controls are described, the environment variables read,
// where the content is found, how errors are shown and how to choose the
// processors. Each target's text is in its own file (help_text_<target>.cpp).
#include <string>

// The sections that close the help, each ending in a newline.
std::string targetHelpText();
