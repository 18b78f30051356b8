#pragma once

class Help;

// Shows the help window, created and styled when none is open, and brings it to the front.
Help* showHelpWindow();

// Prints the text of the help window (opened for the purpose when none is open) and closes the window
// at the end, whether it printed or the print dialog was cancelled.
void PrintHelpText();
