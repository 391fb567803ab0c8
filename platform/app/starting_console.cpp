/*
 * Does nothing: the standard streams stay as the process received them.
 */
#include "platform/app/starting_console.h"

void UseStartingConsole()
{
}
