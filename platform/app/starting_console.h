#pragma once
// The console the program was started from: per system (starting_console.cpp on Linux,
// starting_console_win.cpp on Windows).

// Windows builds Tubrix-app as a windowed program, so that started from Explorer or the Start menu it opens
// no console of its own; but then a console it is started from is not its own either. For standard output
// and standard error that lead nowhere (no file or pipe was handed over), this attaches to the console of
// the program that started it, when there is one, and sends those streams there; streams handed over stay
// as they are. On Linux the streams are always the ones the program was given: nothing to do. Called once,
// first thing in main.
void UseStartingConsole();
