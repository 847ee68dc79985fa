/*
 * Supplies the closing sections of the help for Windows, where a run may have no console and
 * dialog boxes take its place; helpText appends them last. It defines the same function as the
 * POSIX text, so only one of them can be linked.
 */
#include "app/help_text.h"

// The mask in the last example has one bit per processor, counted from 0: hexadecimal 3C is binary
// 111100, so bits 2 to 5 are set. Change the mask and the processor numbers together.
std::string targetHelpText() {
    return R"(Ending a run: ESC, the window's close button, Ctrl+C or Ctrl+Break in the
console the program was started from, or closing that console close the
window; a recording is then written whole.

Console: started from a console (Command Prompt, PowerShell), the program
writes --help, --version, its messages and its statistics there, in UTF-8;
the prompt may come back before the program ends ("start /wait vantorel.exe
--help" waits for it). Started without one (Explorer, the Start menu, a
shortcut), --help, --version and a bad command line are shown in a dialog box.

Controls: press H in the program to show or hide the help page, which lists
every key and what the mouse does in each behaviour; ESC quits. The same
list is in README.txt beside vantorel.exe.

Environment:
  VANTOREL_NO_MESSAGE_BOX=1  start-up errors go to the console only, without
                             a dialog box

Files: the model, effect and texture files are read from a folder named
Content, found in the working folder, or beside vantorel.exe or in one of the
folders above it. Names of files and folders may be in any script.

Errors: a start-up error is shown in a dialog box and written to the console,
and the program ends with exit code 1.

Processors: the main thread runs on the lowest-numbered processor the program
may use, the graphics driver's threads on all of them; choose them with
"start /affinity" and a hexadecimal mask of processors, for example
"start /affinity 3C vantorel.exe" for processors 2 to 5.
)";
}
